#include "platform/pdf/pdf_fonts.h"

#include <gtest/gtest.h>

#include <QFont>
#include <QRawFont>
#include <QResource>

using namespace veltaro;

namespace {
// The table of a TrueType font's bytes that names its version and whole-file checksum.
QByteArray headTable(const QByteArray& font)
{
    const auto word = [&font](qsizetype at) {
        return quint32(uchar(font[at])) << 24 | quint32(uchar(font[at + 1])) << 16 | quint32(uchar(font[at + 2])) << 8
               | uchar(font[at + 3]);
    };
    const int tables = (uchar(font[4]) << 8) | uchar(font[5]);
    for (int i = 0; i < tables; ++i) {
        const qsizetype record = 12 + i * 16;
        if (font.mid(record, 4) == "head")
            return font.mid(word(record + 8), word(record + 12));
    }
    return {};
}
} // namespace

// Whether the faces come from the system's installed files or from the resources, text in
// the document family is set in the very files the program bundles, in both weights.
TEST(DocumentFonts, TheFamilyIsTheBundledFacesWhereverTheyAreLoadedFrom)
{
    const QString family = pdf::documentFontFamily();
    ASSERT_EQ(family, pdf::documentFontFamilyName());
    for (const bool bold : {false, true}) {
        SCOPED_TRACE(bold ? "bold" : "regular");
        const QResource resource(bold ? QStringLiteral(":/fonts/NanumGothicBold.ttf")
                                      : QStringLiteral(":/fonts/NanumGothic.ttf"));
        const QByteArray bundled = resource.uncompressedData();
        ASSERT_FALSE(headTable(bundled).isEmpty());
        QFont font(family);
        font.setPixelSize(15);
        font.setWeight(bold ? QFont::Bold : QFont::Normal);
        const QRawFont raw = QRawFont::fromFont(font);
        ASSERT_TRUE(raw.isValid());
        EXPECT_EQ(raw.familyName(), family);
        EXPECT_EQ(raw.weight() > QFont::Medium, bold);
        EXPECT_TRUE(raw.supportsCharacter(QChar(0xD55C))); // 한
        EXPECT_EQ(raw.fontTable("head"), headTable(bundled));
    }
}
