/*
 * Compares PDFs made with the prepared faces against PDFs in which Qt subsets the document faces.
 * The first test writes the same blocks under both FontEmbedding settings and compares the text,
 * word places, page image and font list that PDF tools report. The second goes below the document
 * level and holds the output of preparedFace and documentSubset against the original font, glyph
 * by glyph. The third draws glyph runs by hand through DocumentGlyphs and passes the finished
 * bytes to withFaces, which adds the faces or refuses.
 */
#include "platform/pdf/pdf_document.h"
#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_fonts.h"
#include "platform/pdf/pdf_prepared_faces.h"
#include "support/pdf_tools.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QFile>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QResource>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace veltaro;
using namespace veltaro::pdf;

namespace {

// Gives the plain font file as the original to measure against; uncompressedData unpacks it if the
// resource is stored compressed.
QByteArray documentFaceBytes(bool bold)
{
    documentFontFamily(); // initialises the resource
    const QResource resource(bold ? QStringLiteral(":/fonts/NanumGothicBold.ttf")
                                  : QStringLiteral(":/fonts/NanumGothic.ttf"));
    return resource.uncompressedData();
}

// The embedding choice is a setting outside the document, so it is set before the document is
// built, held through toPdf and then put back. Without the last step the next build or test would
// start from this one's choice.
QByteArray build(const QList<Node>& blocks, FontEmbedding embedding)
{
    const FontEmbedding before = fontEmbedding();
    setFontEmbedding(embedding);
    PdfDocument doc;
    doc.addFlow(blocks);
    QByteArray bytes = doc.toPdf();
    setFontEmbedding(before);
    return bytes;
}

// The largest distance between corresponding points of two outlines (pixels); infinite when
// they are not drawn the same way. FreeType rounds a point to 1/64 pixel, from either file.
double outlineDistance(const QPainterPath& a, const QPainterPath& b)
{
    // Checked first because the loop reads both outlines by the same index. Two empty outlines,
    // such as those of a space, pass and give a distance of 0.
    if (a.elementCount() != b.elementCount())
        return std::numeric_limits<double>::infinity();
    double worst = 0;
    for (int k = 0; k < a.elementCount(); ++k) {
        if (a.elementAt(k).type != b.elementAt(k).type)
            return std::numeric_limits<double>::infinity();
        // Keeps the worst single point, not a sum: points 0.01 and 0.02 pixels off give 0.02, so
        // the result does not grow with the number of points in a glyph.
        worst = std::max(worst, std::hypot(a.elementAt(k).x - b.elementAt(k).x, a.elementAt(k).y - b.elementAt(k).y));
    }
    return worst;
}

QString fontList(const QString& path) { return test::popplerOutput(QStringLiteral("pdffonts"), {path}); }

// 300 different syllables: more than one block of the Unicode map.
QString manySyllables()
{
    QString out;
    for (int i = 0; i < 300; ++i) {
        // The step of 37 spreads the syllables over the Hangul range and repeats none. The last,
        // 0xAC00 + 299 * 37 = 0xD737, is still below the end of the range at 0xD7A3.
        out += QChar(0xAC00 + i * 37);
        // A space after every twentieth syllable gives the text places to wrap. It also means that
        // the first 20 characters are one unbroken group, which the test below looks for with
        // left(20).
        if (i % 20 == 19)
            out += QLatin1Char(' ');
    }
    return out;
}

} // namespace

// The text a reader copies out of a PDF, and where each word stands, are what they were when
// Qt subset the document faces itself; only the faces' names differ.
TEST(PdfPreparedFaces, TextReadsBackAsWrittenAndStandsWhereItStood)
{
    const struct {
        const char* name;
        QList<Node> blocks;
        QStringList expected;
    } cases[] = {
        {"wrapped Korean, Latin and digits",
         {text(QStringLiteral("거푸집 설치 및 철근 배근 (B2, 7.5 m) — 개구부 추락·자재 낙하 위험. ").repeated(6),
               {.size = 10})},
         {QStringLiteral("거푸집"), QStringLiteral("(B2,"), QStringLiteral("추락·자재")}},
        {"bold heading with letter spacing, fitted and number texts",
         {fitText(QStringLiteral("T B M 일 지"), {.size = 18, .bold = true, .letterSpacing = 4}),
          fitText(QStringLiteral("현장명: 한빛 신축공사 1공구"), {.size = 9}),
          numberText(QStringLiteral("1,234,567,890원"), {.size = 9, .bold = true})},
         {QStringLiteral("현장명:"), QStringLiteral("1,234,567,890원")}},
        {"a character the document faces lack, between others",
         {text(QStringLiteral("안전 😀 점검 완료"), {.size = 11})},
         {QStringLiteral("안전"), QStringLiteral("점검")}},
        {"blanks that are not spaces and a tab",
         {text(QStringLiteral("가\u00A0나\t다 라"), {.size = 11})},
         {QStringLiteral("라")}},
        {"three hundred different syllables", {text(manySyllables(), {.size = 8})}, {manySyllables().left(20)}},
    };
    // Each case builds the same blocks twice, first with per-document subsetting as the reference
    // and then with the prepared faces, so a difference can only come from the embedding.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString before =
            test::writeTestPdf(QStringLiteral("faces-per-document.pdf"), build(c.blocks, FontEmbedding::perDocument));
        const QList<test::PdfWord> expected = test::pdfWords(before);
        const QString beforeText = test::pdfText(before);
        const QString after =
            test::writeTestPdf(QStringLiteral("faces-prepared.pdf"), build(c.blocks, FontEmbedding::preparedFaces));
        const QList<test::PdfWord> words = test::pdfWords(after);

        EXPECT_EQ(test::pdfText(after), beforeText);
        // Equal text alone would also pass if both files had lost the same words, so some words
        // are looked for by name.
        for (const QString& part : c.expected)
            EXPECT_TRUE(test::pdfText(after).contains(part)) << part.toStdString();
        // Glyph places may differ by rounding (1/64 pt), which can make a reader cut a word in two.
        QString joined, expectedJoined;
        for (const test::PdfWord& w : expected)
            expectedJoined += w.text;
        for (const test::PdfWord& w : words) {
            joined += w.text;
            // A word has to lie inside a reference word on the same page and line, not match its
            // edges. If the reference spans 50 to 90, the pieces 50 to 70 and 70 to 90 both pass,
            // while a word reaching to 95 fails.
            const bool placed = std::any_of(expected.begin(), expected.end(), [&w](const test::PdfWord& e) {
                return e.page == w.page && std::abs(e.top - w.top) < 0.05 && w.left > e.left - 0.05
                       && w.right < e.right + 0.05;
            });
            EXPECT_TRUE(placed) << w.text.toStdString() << " at " << w.left << ", " << w.top;
        }
        // The joined text ignores where words were cut but still catches a lost, doubled or
        // reordered piece, which the placement check alone would let through.
        EXPECT_EQ(joined, expectedJoined);
        // The glyphs are the document faces' own outlines where Qt embedded its redrawing of
        // them: the pages look the same, edges aside.
        const QImage was = test::pdfPageImage(before, 1, 100).convertToFormat(QImage::Format_Grayscale8);
        const QImage is = test::pdfPageImage(after, 1, 100).convertToFormat(QImage::Format_Grayscale8);
        // The loop below reads both images at the same coordinates, so a size mismatch has to end
        // the test here.
        ASSERT_EQ(is.size(), was.size());
        // Counts pixels whose grey levels differ by more than 64 of 255: 200 against 140 is taken
        // as edge smoothing, 200 against 130 counts. One such pixel is enough to fail.
        int differing = 0;
        for (int y = 0; y < is.height(); ++y)
            for (int x = 0; x < is.width(); ++x)
                differing += std::abs(is.pixelColor(x, y).value() - was.pixelColor(x, y).value()) > 64;
        EXPECT_EQ(differing, 0);
        const QString fonts = fontList(after);
        EXPECT_TRUE(fonts.contains(QStringLiteral("NanumGothicPDF"))) << fonts.toStdString();
        // The pattern wants white space right after the family name or its Bold form, so
        // NanumGothicPDF does not match, while a name with a subset tag and a plus sign in front
        // does.
        EXPECT_FALSE(fonts.contains(QRegularExpression(QStringLiteral("\\bNanumGothic(Bold)?\\s"))))
            << "the document faces were subset again:\n"
            << fonts.toStdString();
        // After the encoding, pdffonts prints whether a font is embedded, is a subset and has a
        // Unicode map. The first and last must be yes; the middle one is left open.
        for (const QString& line : fonts.split(QLatin1Char('\n')).filter(QStringLiteral("NanumGothicPDF")))
            EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("Identity-H\\s+yes\\s+(yes|no)\\s+yes"))))
                << "embedded with a Unicode map: " << line.toStdString();
    }
}

// The face Qt draws with has the document face's advances and nothing else; the face a PDF
// embeds has the document face's outlines under the numbers the PDF uses.
TEST(PdfPreparedFaces, ThePreparedFaceHasTheAdvancesAndTheSubsetTheOutlines)
{
    const QString sample = QStringLiteral("안전점검 TBM 2025-03-07 (B2) 뷁똠");
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const QByteArray original = documentFaceBytes(bold);
        ASSERT_FALSE(original.isEmpty());
        const QRawFont document(original, 20, QFont::PreferNoHinting);
        const QList<quint32> glyphs = document.glyphIndexesForString(sample);

        const QRawFont prepared(preparedFace(original, {QStringLiteral("Test Faces"),
                                                        bold ? QStringLiteral("Bold") : QStringLiteral("Regular"),
                                                        QStringLiteral("TestFaces")}),
                                20, QFont::PreferNoHinting);
        ASSERT_TRUE(prepared.isValid());
        EXPECT_EQ(prepared.familyName(), QStringLiteral("Test Faces"));
        EXPECT_EQ(prepared.weight() > QFont::Medium, bold);
        // Every character maps to glyph 0, so this face cannot turn text into glyphs. The numbers
        // have to come from the document face, and the next check shows that they give the same
        // advances here.
        EXPECT_EQ(prepared.glyphIndexesForString(sample), QList<quint32>(glyphs.size(), 0));
        EXPECT_EQ(prepared.advancesForGlyphIndexes(glyphs), document.advancesForGlyphIndexes(glyphs));
        EXPECT_TRUE(prepared.pathForGlyph(glyphs.front()).isEmpty());

        QList<quint32> numbered{0}; // as a PDF numbers them: .notdef, then in first use
        // A glyph's position in this list is its number in the subset. Glyphs 5, 9, 5 give {0, 5,
        // 9}, so subset glyph 2 is compared with document glyph 9.
        for (const quint32 g : glyphs)
            if (!numbered.contains(g))
                numbered.append(g);
        const QRawFont subset(documentSubset(original, numbered), 20, QFont::PreferNoHinting);
        ASSERT_TRUE(subset.isValid());
        for (qsizetype i = 1; i < numbered.size(); ++i) {
            // The tolerance of 1/32 pixel leaves room for one rounding step of 1/64 on each side.
            EXPECT_LE(outlineDistance(subset.pathForGlyph(quint32(i)), document.pathForGlyph(numbered[i])), 1.0 / 32)
                << "glyph " << numbered[i];
            EXPECT_EQ(subset.advancesForGlyphIndexes({quint32(i)}), document.advancesForGlyphIndexes({numbered[i]}));
        }
    }
    // Empty input, another format and twelve bytes that begin like a TrueType file must each give
    // an empty result from both functions, not a face that fails later.
    for (const QByteArray& notAFont :
         {QByteArray(), QByteArray("%PDF-1.4"), QByteArray::fromHex("00010000ff00000000000000")}) {
        EXPECT_TRUE(
            preparedFace(notAFont, {QStringLiteral("X"), QStringLiteral("Regular"), QStringLiteral("X")}).isEmpty());
        EXPECT_TRUE(documentSubset(notAFont, {0, 1}).isEmpty());
    }
}

// Refusal and nothing to do are different answers: withFaces gives nullopt for bytes it cannot
// complete, but hands the input back unchanged when no prepared face was drawn.
TEST(PdfPreparedFaces, APdfWhoseFontsOrTrailerAreNotTheWritersIsNotCompleted)
{
    ASSERT_FALSE(preparedFamily().isEmpty());
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // Declared outside the block because it must outlive the writer: withFaces needs what was
    // gathered while drawing, together with the finished bytes.
    DocumentGlyphs glyphs;
    {
        // The painter is destroyed before the writer at the end of this block, and only then is
        // the PDF complete in the buffer, with its trailer. Reading the buffer earlier would give
        // a partial file.
        QPdfWriter writer(&buffer);
        QPainter painter(&writer);
        QFont font(documentFontFamily());
        font.setPointSize(12);
        QTextLayout layout(QStringLiteral("안전 점검"), font, &writer);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        painter.setPen(Qt::black);
        for (const QGlyphRun& run : layout.glyphRuns())
            glyphs.draw(painter, run, QPointF(20, 20), layout.text());
    }
    const QByteArray written = buffer.data();
    const std::optional<QByteArray> completed = glyphs.withFaces(written);
    ASSERT_TRUE(completed);
    // The written bytes stay as they are at the front and the faces come after them, so byte
    // offsets already in the file still hold.
    EXPECT_TRUE(completed->startsWith(written));
    EXPECT_GT(completed->size(), written.size());
    EXPECT_TRUE(test::pdfText(test::writeTestPdf(QStringLiteral("faces-drawn.pdf"), *completed))
                    .contains(QStringLiteral("안전 점검")));

    // Cuts the file just before its last trailer, leaving nothing for an addition to follow on
    // from.
    EXPECT_EQ(glyphs.withFaces(written.left(written.lastIndexOf("trailer"))), std::nullopt);
    QByteArray renamed = written;
    renamed.replace("+NanumGothicPDF\n", "+SomeOtherFont\n");
    EXPECT_EQ(glyphs.withFaces(renamed), std::nullopt);
    EXPECT_EQ(DocumentGlyphs().withFaces(written), written); // no prepared face drawn
}
