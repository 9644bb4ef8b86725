#include "widgets/date_picker.h"

#include "platform/clock/clock.h"
#include "theme/app_colors.h"

#include <QBoxLayout>
#include <QCalendarWidget>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPainter>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
DatePickerFunction& installedPicker()
{
    static DatePickerFunction picker;
    return picker;
}

// The theme's calendar: no week numbers, roomy cells, the chosen day on a primary disc,
// today ringed, Sundays red, and days of the neighbouring months and outside the range grey.
class ThemedCalendar final : public QCalendarWidget {
public:
    ThemedCalendar()
    {
        setLocale(QLocale(QLocale::Korean, QLocale::SouthKorea));
        setFirstDayOfWeek(Qt::Sunday);
        setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
        setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
        setGridVisible(false);
        setMinimumSize(340, 300);
        headYearFirst();
        connect(this, &QCalendarWidget::currentPageChanged, this,
                [this](int year, int month) { nameMonth(year, month); });
        // A year typed into the header's field names the page anew, also when it stays the same.
        if (auto* yearField = findChild<QSpinBox*>(QStringLiteral("qt_calendar_yearedit")))
            connect(yearField, &QSpinBox::editingFinished, this, [this] {
                QMetaObject::invokeMethod(
                    this, [this] { nameMonth(yearShown(), monthShown()); }, Qt::QueuedConnection);
            });
        nameMonth(yearShown(), monthShown());
    }

private:
    // The header reads "2026년 12월", as the program writes a month everywhere: the year's
    // button goes before the month's (both still open their pickers).
    void headYearFirst()
    {
        auto* month = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"));
        auto* year = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton"));
        auto* bar = month ? qobject_cast<QBoxLayout*>(month->parentWidget()->layout()) : nullptr;
        if (!bar || !year || bar->indexOf(year) < 0 || bar->indexOf(month) < 0)
            return;
        // [month, spacing, year] becomes [year, spacing, month].
        const int monthAt = bar->indexOf(month), yearAt = bar->indexOf(year);
        bar->removeWidget(year);
        bar->insertWidget(monthAt, year);
        bar->removeWidget(month);
        bar->insertWidget(yearAt, month);
        // Its menu's small arrow would stand after "12월" like a comma.
        month->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    }

    // After the calendar's own naming of the page, which says only "2026" and "12월".
    void nameMonth(int year, int month)
    {
        if (auto* button = findChild<QToolButton*>(QStringLiteral("qt_calendar_yearbutton")))
            button->setText(QStringLiteral("%1년").arg(year));
        if (auto* button = findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton")))
            button->setText(QStringLiteral("%1월").arg(month));
    }

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->fillRect(rect, Qt::white);
        const bool inMonth = date.month() == monthShown() && date.year() == yearShown();
        const bool inRange = date >= minimumDate() && date <= maximumDate();
        const bool chosen = date == selectedDate();
        const qreal side = std::min(rect.width(), rect.height()) - 6;
        const QRectF disc(rect.center().x() - side / 2 + 0.5, rect.center().y() - side / 2 + 0.5, side, side);
        if (chosen) {
            painter->setPen(Qt::NoPen);
            painter->setBrush(AppColors::primary);
            painter->drawEllipse(disc);
        } else if (date == Clock::instance().today()) {
            painter->setPen(QPen(AppColors::primary, 1.2));
            painter->setBrush(Qt::NoBrush);
            painter->drawEllipse(disc);
        }
        QColor ink = AppColors::text;
        if (chosen)
            ink = Qt::white;
        else if (!inMonth || !inRange)
            ink = AppColors::hint;
        else if (date.dayOfWeek() == Qt::Sunday)
            ink = AppColors::error;
        painter->setPen(ink);
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

std::optional<QDate> showCalendarDialog(QWidget* parent, QDate initial, QDate first, QDate last)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("날짜 선택"));
    auto* layout = new QVBoxLayout(&dialog);
    auto* calendar = new ThemedCalendar;
    calendar->setDateRange(first, last);
    calendar->setSelectedDate(initial);
    layout->addWidget(calendar);
    auto* buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("취소"), QDialogButtonBox::RejectRole);
    buttons->addButton(QStringLiteral("확인"), QDialogButtonBox::AcceptRole);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    QObject::connect(calendar, &QCalendarWidget::activated, &dialog, &QDialog::accept);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return calendar->selectedDate();
}
} // namespace

std::optional<QDate> pickDate(QWidget* parent, QDate initial, QDate first, QDate last)
{
    if (installedPicker())
        return installedPicker()(parent, initial, first, last);
    return showCalendarDialog(parent, initial, first, last);
}

void setDatePicker(DatePickerFunction picker) { installedPicker() = std::move(picker); }

} // namespace veltaro
