/*
 * Builds risk assessment meeting records as PDF and examines them from outside, through page
 * counts, extracted text, word positions and rendered pages. The form tests use a log with neither
 * id nor date and compare pairs of documents that differ in one input, so a shift or a changed
 * pixel can be traced to that input. The photo test first stores images and their rows in the
 * embedded backend, because buildBytes finds them through the log's id.
 */
#include <gtest/gtest.h>

#include "platform/pdf/pdf_rasterizer.h"
#include "services/risk/ra_meeting_pdf.h"
#include "support/pdf_tools.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QRegularExpression>

namespace veltaro {
namespace {

// Draws a horizontal line four pixels thick across the middle of a transparent image. It serves as
// a signature and, in a larger size, as a photo.
QByteArray png(const QColor& color, QSize size = {60, 40})
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(color, 4));
    p.drawLine(0, size.height() / 2, size.width(), size.height() / 2);
    // Ends painting before the image is encoded, so the line is complete in the saved bytes.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Returning false from the callback stops the rasterizer after page 1. The result stays a null
// image if no page is delivered.
QImage firstPage(const QByteArray& pdf)
{
    QImage out;
    pdf::PdfRasterizer::rasterize(pdf, 50, [&](int, int, const QImage& page) {
        out = page;
        return false;
    });
    return out;
}

// The top of the first word equal to `word` on page 1, in points; -1 when absent.
double wordTop(const QString& path, const QString& word)
{
    // With -bbox, pdftotext writes XHTML in which each word carries its box, with y growing
    // downwards from the top of the page.
    const QString xhtml = test::popplerOutput("pdftotext", {"-bbox", "-f", "1", "-l", "1", path, "-"});
    // The word has to fill the whole element, so looking for "1" does not find "10". Escaping
    // makes the dot in "3." match a dot only.
    const QRegularExpression re(QStringLiteral("<word xMin=\"[\\d.]+\" yMin=\"([\\d.]+)\"[^>]*>%1</word>")
                                    .arg(QRegularExpression::escape(word)));
    const QRegularExpressionMatch m = re.match(xhtml);
    return m.hasMatch() ? m.captured(1).toDouble() : -1;
}

// The divisions are numbered from 1, which puts digits into the hazard rows.
QList<RaMeetingRow> hazards(int count)
{
    QList<RaMeetingRow> rows;
    for (int i = 0; i < count; ++i)
        rows << RaMeetingRow{.division = QString::number(i + 1), .hazard = QStringLiteral("추락")};
    return rows;
}

QList<RaMeetingAttendee> attendees(int count)
{
    QList<RaMeetingAttendee> out;
    for (int i = 0; i < count; ++i)
        out << RaMeetingAttendee{.workType = QStringLiteral("철근"), .name = QStringLiteral("근로자")};
    return out;
}

// With no id, this log has no stored photos to look up, so the form tests need no backend.
const RaMeetingLog kUndated{.workType = QStringLiteral("철근콘크리트"), .place = QStringLiteral("안전관리사무실")};

TEST(RaMeetingPdfForm, TablesKeepTheirMinimumRowsAndGrowBeyondThem)
{
    // The hazard table stands above section 3, so the top of that heading moves down by whatever
    // height the table gains.
    auto sectionThreeTop = [](const QList<RaMeetingRow>& rows, const QString& name) {
        const QString path = test::writeTestPdf(name, RaMeetingPdf::buildBytes(kUndated, {}, rows));
        return wordTop(path, QStringLiteral("3."));
    };
    const double none = sectionThreeTop({}, "ra_meeting_rows0.pdf");
    // wordTop gives -1 for a missing word. Without this check, two documents that both lack the
    // heading would compare as equal.
    ASSERT_GT(none, 0);
    EXPECT_NEAR(sectionThreeTop(hazards(6), "ra_meeting_rows6.pdf"), none, 0.5) << "no rows print 6 empty ones";
    // The seventh row is the first beyond the minimum of six and pushes the heading down by one
    // row height, 26 points.
    EXPECT_NEAR(sectionThreeTop(hazards(7), "ra_meeting_rows7.pdf"), none + 26, 0.5) << "7 rows print 7";

    // No hazards are passed here, since their division numbers could be mistaken for the attendee
    // numbers searched for below.
    const QString eight = test::writeTestPdf("ra_meeting_att0.pdf", RaMeetingPdf::buildBytes(kUndated, {}, {}));
    const QString text = test::pdfText(eight);
    for (int n = 1; n <= 8; ++n)
        EXPECT_GT(wordTop(eight, QString::number(n)), 0) << "row number " << n << " printed on a row without attendee";
    EXPECT_LT(wordTop(eight, "9"), 0);
    const QString nine =
        test::writeTestPdf("ra_meeting_att9.pdf", RaMeetingPdf::buildBytes(kUndated, attendees(9), {}));
    // The ninth attendee gets a row below the eighth, and no tenth row follows: beyond the minimum
    // of eight the table grows by just what it needs.
    EXPECT_GT(wordTop(nine, "9"), wordTop(nine, "8"));
    EXPECT_LT(wordTop(nine, "10"), 0);

    for (const char* label : {"1. 회의 정보", "2. 위험요인 · 개선대책", "4. 참석자", "개최일자", "참석인원",
                              "지난 FEED-BACK", "근거: 산업안전보건법 제36조", "철근콘크리트", "안전관리사무실"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(label))) << label;
}

TEST(RaMeetingPdfForm, AnUnreadableSignatureLeavesItsCellEmpty)
{
    // The attendee is the same in every call, so two equal pages mean that the signature cell
    // looks the same as well.
    auto withSignature = [](const std::optional<QString>& signature) {
        return firstPage(
            RaMeetingPdf::buildBytes(kUndated, {{.name = QStringLiteral("홍길동"), .signature = signature}}, {}));
    };
    const QImage none = withSignature(std::nullopt);
    EXPECT_EQ(withSignature(QStringLiteral("이건 base64가 아님!")), none);
    // This one decodes from base64 but is no image, the second way in which a signature can be
    // unreadable.
    EXPECT_EQ(withSignature(QString::fromLatin1(QByteArray("not a png").toBase64())), none);
    EXPECT_EQ(withSignature(QString()), none);
    // Proves that the comparison can tell a drawn signature from an empty cell at this resolution;
    // otherwise the equal results above would mean little.
    EXPECT_NE(withSignature(QString::fromLatin1(png(Qt::black).toBase64())), none) << "a readable one is drawn";
}

TEST(RaMeetingPdfNames, DateLabelAndFileName)
{
    // The file name writes month and day without leading zeros, whereas fmt pads both to two
    // digits. Without a date the word "회의록" takes its place.
    EXPECT_EQ(RaMeetingPdf::fileName({.meetDate = QDate(2025, 5, 3)}), QStringLiteral("5월 3일 위험성평가 회의록.pdf"));
    EXPECT_EQ(RaMeetingPdf::fileName({}), QStringLiteral("회의록 위험성평가 회의록.pdf"));
    EXPECT_EQ(RaMeetingPdf::fmt(QDate(2025, 3, 7)), "2025-03-07");
    EXPECT_EQ(RaMeetingPdf::fmt(std::nullopt), "");
}

struct RaMeetingPdfPhotos : ::testing::Test {
    test::SampleSites sample;
    // A reference into sample, so it has to be declared after it.
    test::EmbeddedBackend& backend = sample.backend;

    // Stores one image and one row per caption. The row points to the image by its key, and
    // sort_order follows the list, which decides the page a photo lands on.
    static void addPhotos(const QString& ownerId, const QStringList& captions)
    {
        for (int i = 0; i < captions.size(); ++i) {
            const QString key = QStringLiteral("meeting/%1/%2.png").arg(ownerId).arg(i);
            test::putObject("photo-sheets", key, png(Qt::blue, {120, 80}));
            test::insertRow("photo_sheet_items", {{"owner_type", "meeting"},
                                                  {"owner_id", ownerId},
                                                  {"sort_order", i},
                                                  {"storage_path", key},
                                                  {"file_url", test::publicUrl("photo-sheets", key)},
                                                  {"caption", captions[i]}});
        }
    }
};

TEST_F(RaMeetingPdfPhotos, ThreePhotosAddTwoCaptionedPhotoPages)
{
    // A caption is split at its first bar into date and text: "2025-03-07|" has a date alone,
    // "|a|b " has no date and the text "a|b", and " x " has no bar and prints as text. Two photos
    // fit on a page, so three need two pages after the form.
    addPhotos("m1", {"2025-03-07|", "|a|b ", " x "});
    RaMeetingLog log = kUndated;
    // Must equal the owner id given to addPhotos, or no photo is found.
    log.id = "m1";
    log.meetDate = QDate(2025, 3, 7);
    const QByteArray bytes = RaMeetingPdf::buildBytes(log, attendees(2), hazards(2));
    const QString path = test::writeTestPdf("ra_meeting_photos.pdf", bytes);
    ASSERT_EQ(test::pdfPageCount(path), 3);
    const QString second = test::pdfText(path, 2);
    const QString third = test::pdfText(path, 3);
    // The title is letter-spaced, so its words come out with blanks between the letters.
    EXPECT_TRUE(QString(second).remove(QLatin1Char(' ')).contains(QStringLiteral("위험성평가회의록사진대지")))
        << second.toStdString();
    EXPECT_TRUE(second.contains(QStringLiteral("2025-03-07")));
    EXPECT_TRUE(second.contains(QStringLiteral("a|b")));
    EXPECT_FALSE(second.contains(QStringLiteral("|a")));
    EXPECT_TRUE(third.contains(QStringLiteral("x")));

    // Saves a picture of the form for viewing when VELTARO_SHOTS names a directory; the test
    // result does not depend on it.
    if (const QString dir = qEnvironmentVariable("VELTARO_SHOTS"); !dir.isEmpty())
        firstPage(bytes).save(QDir(dir).filePath("ra_meeting_pdf.png"));

    log.id.clear();
    // Comes after the build with photos, which needs the backend to answer.
    backend.refuseWhen([](const HttpRequest&) { return true; });
    EXPECT_EQ(test::pdfPageCount(test::writeTestPdf("ra_meeting_unsaved.pdf", RaMeetingPdf::buildBytes(log, {}, {}))),
              1)
        << "a meeting never stored makes no photo request and gets no photo page";
}

} // namespace
} // namespace veltaro
