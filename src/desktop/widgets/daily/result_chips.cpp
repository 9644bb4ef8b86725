/*
 * Holds an optional check result and shows it on two chips. A tap goes through tap(), which
 * changes the result, redraws and emits changed; setResult redraws without the signal, so loading
 * a value does not count as a user's change.
 */
#include "desktop/widgets/daily/result_chips.h"

#include "models/daily/daily_check.h"
#include "theme/theme_roles.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace veltaro {

ResultChips::ResultChips(std::optional<QString> result, QWidget* parent) : QFrame(parent), result_(std::move(result))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    row->addStretch(1);
    const auto chip = [this, row](const QString& text, const char* role) {
        auto* button = new QPushButton(text);
        setRole(button, role);
        button->setCursor(Qt::PointingHandCursor);
        connect(button, &QPushButton::clicked, this, [this, text] { tap(text); });
        row->addWidget(button);
        return button;
    };
    good_ = chip(DailyCheck::good, "dailyCheckGood");
    bad_ = chip(DailyCheck::faulty, "dailyCheckBad");
    row->addStretch(1);
    redraw();
}

void ResultChips::setResult(const std::optional<QString>& result)
{
    result_ = result;
    redraw();
}

void ResultChips::tap(const QString& text)
{
    // An empty result equals no text, so the first tap always picks.
    if (result_ == text)
        result_.reset();
    else
        result_ = text;
    redraw();
    emit changed();
}

// A result that matches neither chip's text leaves both plain, though result() still returns it.
void ResultChips::redraw()
{
    setProperty("formValue", result_.value_or(QString())); // what an editor compares for unsaved changes
    setRoleFlag(good_, "selected", result_ == DailyCheck::good);
    setRoleFlag(bad_, "selected", result_ == DailyCheck::faulty);
}

} // namespace veltaro

#include "moc_result_chips.cpp"
