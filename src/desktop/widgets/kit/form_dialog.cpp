/*
 * Puts a FormGuard between a dialog and its closing: reject() asks the guard, which calls
 * QDialog::reject() once the person may leave, and that ends in done(), where the guard is
 * cleared.
 */
#include "desktop/widgets/kit/form_dialog.h"

#include "desktop/widgets/kit/form_guard.h"

#include <QShowEvent>

namespace veltaro {

// The guard closes through QDialog::reject() by name: the overridden reject() would lead straight
// back to the guard.
FormDialog::FormDialog(QWidget* parent)
    : QDialog(parent), guard_(new FormGuard(this, {}, [this] { QDialog::reject(); }))
{
}

void FormDialog::reject() { guard_->requestLeave({}); }

void FormDialog::done(int result)
{
    guard_->forget();
    QDialog::done(result);
}

void FormDialog::showEvent(QShowEvent* event)
{
    // Shown again, it starts afresh: what it held when last closed is not asked about.
    if (!event->spontaneous())
        guard_->forget();
    QDialog::showEvent(event);
}

void FormDialog::guardPicks(QWidget* list, std::function<QStringList()> picked)
{
    list->setProperty("formStateSkip", true);
    guard_->setExtraState([picked = std::move(picked)] {
        QStringList ids = picked();
        // Ticking b then a must equal ticking a then b.
        ids.sort();
        return ids;
    });
}

void FormDialog::saveFromQuestion(std::function<void()> save) { guard_->setSave(std::move(save)); }

} // namespace veltaro

#include "moc_form_dialog.cpp"
