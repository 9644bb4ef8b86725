#include "widgets/date_picker.h"

#include "support/photo_test_files.h"
#include "support/pinned_clock.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

using namespace veltaro;

// The themed calendar: its days of other months are grey, Sundays red, the chosen day on a
// blue disc; the day the person picks is what the picker answers.
TEST(DatePicker, TheThemedCalendarAnswersThePickedDay)
{
    test::pinClock(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        auto* calendar = dialog->findChild<QCalendarWidget*>();
        ASSERT_TRUE(calendar);
        seen = true;
        EXPECT_EQ(calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader) << "no week numbers";
        EXPECT_EQ(calendar->firstDayOfWeek(), Qt::Sunday);
        // The header names the month as the rest of the program does, year first.
        const auto* year = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        const auto* month = calendar->findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        ASSERT_TRUE(year && month);
        EXPECT_EQ(year->text() + QLatin1Char(' ') + month->text(), QStringLiteral("2026년 3월"));
        EXPECT_LT(year->x(), month->x());
        calendar->setCurrentPage(2026, 12);
        EXPECT_EQ(year->text() + QLatin1Char(' ') + month->text(), QStringLiteral("2026년 12월"));
        calendar->showNextMonth();
        EXPECT_EQ(year->text() + QLatin1Char(' ') + month->text(), QStringLiteral("2027년 1월"));
        test::saveShot(dialog, "date_picker.png");
        calendar->setSelectedDate(QDate(2026, 3, 12));
        dialog->accept();
    });
    EXPECT_EQ(pickDate(nullptr, QDate(2026, 3, 5), QDate(2020, 1, 1), QDate(2030, 12, 31)), QDate(2026, 3, 12));
    EXPECT_TRUE(seen);
    test::unpinClock();
}
