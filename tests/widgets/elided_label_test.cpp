/*
 * Checks that a label fits its text to the width and font it really has. One test puts it in a
 * row, one lets it wrap over many lines, and one changes its font at a fixed width. Each reads
 * shownText(), the text after fitting, and compares it with the full text or measures it with the
 * label's own fontMetrics(), so no test depends on which font is installed. Fitting follows show()
 * and layout, so the first reading after show() goes through waitUntil.
 */
#include "widgets/elided_label.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QHBoxLayout>

#include <memory>

using namespace veltaro;

namespace {
constexpr QChar ellipsis(0x2026);

// A card row as lists build them: an icon, the label without a stretch of its own, then
// free space.
struct Row {
    // Owns the whole row: the layout is built on the host, so the icon and the label become its
    // children and `label` is valid only as long as the Row.
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    ElidedLabel* label = nullptr;

    explicit Row(const QString& text, int width)
    {
        auto* line = new QHBoxLayout(host.get());
        auto* icon = new QWidget;
        icon->setFixedSize(24, 24);
        line->addWidget(icon);
        label = new ElidedLabel(text);
        line->addWidget(label);
        line->addStretch(1);
        host->resize(width, 60);
        host->show();
    }
};
} // namespace

TEST(ElidedLabel, ARowWithoutAStretchForTheLabelStillShowsItsText)
{
    const QString title = QStringLiteral("3월 안전교육 자료");
    Row wide(title, 500);
    // The layout gives the label its width only once events run, so the whole title is waited for,
    // not expected at once.
    ASSERT_TRUE(test::waitUntil([&] { return wide.label->shownText() == title; }))
        << "shown: \"" << wide.label->shownText().toStdString() << "\" in " << wide.label->width() << " px, hint "
        << wide.label->sizeHint().width() << ", text " << wide.label->fontMetrics().horizontalAdvance(title)
        << ", font " << wide.label->font().toString().toStdString();
    EXPECT_GE(wide.label->width(), wide.label->fontMetrics().horizontalAdvance(title));

    // Narrow: cut with an ellipsis, and the row does not grow for it.
    const QString longTitle = title.repeated(10);
    // Ten titles cannot fit beside the 24 pixel icon in 220 pixels, so the text must be cut.
    Row narrow(longTitle, 220);
    ASSERT_TRUE(test::waitUntil([&] { return narrow.label->shownText().endsWith(ellipsis); }));
    EXPECT_GT(narrow.label->width(), 40);
    EXPECT_LE(narrow.host->minimumSizeHint().width(), 100) << "the label asks for no minimum width";
    EXPECT_EQ(narrow.label->fullText(), longTitle);
}

TEST(ElidedLabel, AllLinesWrapsAnUnbrokenTextInsideItsWidthAndCutsNothing)
{
    // 500 characters without a space, half wide and half narrow, so lines can break only between
    // characters and hold differing numbers of them.
    const QString hazard = QStringLiteral("가").repeated(250) + QStringLiteral("A").repeated(250);
    QWidget host;
    auto* column = new QHBoxLayout(&host);
    // Without margins the cell gets the host's full 200 pixels, the width heightForWidth(200) is
    // asked about below.
    column->setContentsMargins(0, 0, 0, 0);
    auto* cell = new ElidedLabel(hazard);
    cell->setMaxLines(ElidedLabel::allLines);
    column->addWidget(cell);
    host.resize(200, 40);
    host.show();
    ASSERT_TRUE(test::waitUntil([&] { return cell->shownText().contains(QLatin1Char('\n')); }));

    const QStringList lines = cell->shownText().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 10);
    EXPECT_EQ(lines.join(QString()), hazard) << "every character is shown, none cut";
    for (const QString& line : lines)
        EXPECT_LE(cell->fontMetrics().horizontalAdvance(line), cell->width());
    EXPECT_TRUE(cell->hasHeightForWidth());
    EXPECT_GE(cell->heightForWidth(200), cell->fontMetrics().lineSpacing() * int(lines.size()));
    EXPECT_LT(cell->heightForWidth(400), cell->heightForWidth(200));
}

// The text is fitted in the font the label shows: one a style sheet gives it at its polish,
// and another one given later at the same width.
TEST(ElidedLabel, TheTextIsFittedInTheFontItShows)
{
    const QString name = QStringLiteral("서울특별시 강남구 테헤란로 공동주택 신축공사 현장");
    QWidget host;
    host.setStyleSheet(QStringLiteral("QLabel { font-size: 11px; }"));
    // No layout is involved: the geometry is set by hand, so later only the font can change what
    // fits.
    auto* label = new ElidedLabel(name, &host);
    label->setGeometry(0, 0, 160, 40);
    EXPECT_TRUE(label->shownText().isEmpty()) << "nothing is fitted before the label has its font";
    host.show();
    ASSERT_TRUE(test::waitUntil([&] { return !label->shownText().isEmpty(); }));
    EXPECT_EQ(label->font().pixelSize(), 11);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), 160);
    const qsizetype small = label->shownText().size();

    host.setStyleSheet(QStringLiteral("QLabel { font-size: 22px; }"));
    // Nothing is waited for here: the new sheet must have changed both the font and the fitted
    // text by the time setStyleSheet returns.
    EXPECT_EQ(label->font().pixelSize(), 22);
    EXPECT_EQ(label->width(), 160);
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->shownText()), 160) << label->shownText().toStdString();
    EXPECT_LT(label->shownText().size(), small) << "fewer characters fit in the larger font";
    EXPECT_TRUE(label->shownText().endsWith(ellipsis));
}
