#include <gtest/gtest.h>

#include "desktop/screens/risk/ra_library_pick_dialog.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "services/risk/risk_assessment_service.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/wait.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QFrame>

namespace veltaro {
namespace {

// Left edge and width of a cell, in the dialog's coordinates.
std::pair<int, int> span(QWidget* cell, QWidget* dialog)
{
    return {cell->mapTo(dialog, QPoint(0, 0)).x(), cell->width()};
}

QWidget* headerCell(RaLibraryPickDialog& dialog, const QString& title)
{
    for (ElidedLabel* label : dialog.findChildren<ElidedLabel*>())
        if (label->fullText() == title)
            return label;
    return nullptr;
}

// The header and the rows share their columns, and a hazard of 500 characters without a
// break wraps inside its own column instead of pushing the others aside.
TEST(RaLibraryPickDialogTest, HeaderAndRowsShareColumnsAndALongHazardWrapsInsideItsColumn)
{
    test::SampleSites sample;
    const QString hazard = QStringLiteral("가").repeated(500);
    RiskAssessmentService::addLibraryItem({.hazard = hazard,
                                           .accidentType = QStringLiteral("떨어짐"),
                                           .frequency = 3,
                                           .severity = 2,
                                           .measure = QStringLiteral("안전대 체결")});
    RiskAssessmentService::addLibraryItem({.hazard = QStringLiteral("자재 걸림"), .frequency = 1, .severity = 1});
    RaLibraryPickDialog dialog(std::nullopt);
    dialog.show();
    ASSERT_TRUE(test::waitUntil([&] { return !dialog.isLoading(); }));
    QList<QFrame*> rows = dialog.findChildren<QFrame*>(QStringLiteral("libraryRow"));
    ASSERT_EQ(rows.size(), 2);
    // Both entries may be written in the same millisecond; the list then orders them by id.
    if (rows[0]->findChildren<ElidedLabel*>().value(0)->fullText() != hazard)
        rows.swapItemsAt(0, 1);
    const QList<ElidedLabel*> cells = rows[0]->findChildren<ElidedLabel*>();
    ASSERT_EQ(cells.size(), 4); // hazard, accident type, total, measure
    // The cell breaks its text once the row has its width, a pass or two after showing.
    ASSERT_TRUE(test::waitUntil([&] {
        return rows[0]->isVisible() && rows[0]->width() > 600 && cells[0]->shownText().count(QLatin1Char('\n')) >= 3;
    }));
    test::settle();
    const QList<std::pair<QString, QWidget*>> columns{
        {QStringLiteral("위험요인"), cells[0]}, {QStringLiteral("재해형태"), cells[1]},
        {QStringLiteral("계"), cells[2]},       {QStringLiteral("관리"), rows[0]->findChild<RaLevelChip*>()},
        {QStringLiteral("개선대책"), cells[3]},
    };
    for (const auto& [title, cell] : columns) {
        QWidget* head = headerCell(dialog, title);
        ASSERT_NE(head, nullptr) << title.toStdString();
        EXPECT_EQ(span(head, &dialog), span(cell, &dialog)) << title.toStdString();
    }
    EXPECT_EQ(span(dialog.selectAllBox(), &dialog), span(rows[0]->findChild<QCheckBox*>(), &dialog));
    EXPECT_EQ(cells[2]->width(), 40);
    EXPECT_EQ(span(cells[3], &dialog), span(rows[1]->findChildren<ElidedLabel*>().value(3), &dialog))
        << "every row has the same columns, whatever its texts";

    auto* hazardCell = cells[0];
    const QStringList lines = hazardCell->shownText().split(QLatin1Char('\n'));
    EXPECT_GT(lines.size(), 3);
    EXPECT_EQ(lines.join(QString()), hazard);
    for (const QString& line : lines)
        EXPECT_LE(hazardCell->fontMetrics().horizontalAdvance(line), hazardCell->width());
    EXPECT_GE(hazardCell->height(), hazardCell->fontMetrics().lineSpacing() * int(lines.size()))
        << "the row grows to hold every line";
    test::saveShot(&dialog, "ra_library_pick_long_hazard.png");
}

} // namespace
} // namespace veltaro
