/*
 * Finds out whether a form was changed and holds back leaving it until the person has decided. An
 * event filter on the application notices the first input inside the form, and FormChanges then
 * keeps the values read by collectFormState(). requestLeave() compares them with the present ones
 * and asks if they differ. When the answer is to save, the leave waits in leaveAfterSave_ until
 * the form calls saved() or saveFailed(), or until new input drops it.
 */
#include "desktop/widgets/kit/form_guard.h"

#include "desktop/widgets/kit/unsaved_question.h"
#include "widgets/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <utility>

namespace veltaro {

void collectFormState(const QWidget* widget, QStringList& state)
{
    for (QObject* child : widget->children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (!w || w->isWindow())
            continue;
        // A part that stores at once (formStateSkip) may still hold what it failed to store.
        if (const QVariant value = w->property("formValue"); value.isValid())
            state << value.toString();
        if (w->property("formStateSkip").toBool())
            continue;
        // A combo box gives index and text, such as "2:Seoul", so text edited under the same index
        // counts too. A button that cannot be checked gives its label, so a new label is a change.
        if (auto* line = qobject_cast<QLineEdit*>(w))
            state << line->text();
        else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
            state << plain->toPlainText();
        else if (auto* rich = qobject_cast<QTextEdit*>(w); rich && !rich->isReadOnly())
            state << rich->toPlainText();
        else if (auto* combo = qobject_cast<QComboBox*>(w))
            state << QString::number(combo->currentIndex()) + QLatin1Char(':') + combo->currentText();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            state << (button->isCheckable() ? QString::number(int(button->isChecked())) : button->text());
        collectFormState(w, state);
    }
}

namespace {
bool changesFormInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::KeyPress:
    case QEvent::InputMethod:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::Drop: return true;
    default: return false;
    }
}
} // namespace

bool isInputInside(const QWidget* form, QObject* watched, const QEvent* event)
{
    if (!changesFormInput(event->type()))
        return false;
    // A filter on the application also sees events for objects that are not widgets, which drop
    // out here.
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == form || form->isAncestorOf(widget)) && widget->window() == form->window();
}

void FormChanges::noteInput(bool watching)
{
    // Counted even when not watching, because savedAs() compares this number. The baseline is
    // taken once: "A" typed on to "AB" and back to "A" is no change.
    ++inputs_;
    if (watching && !baseline_)
        baseline_ = state_();
}

bool FormChanges::changed() const { return !discarded_ && baseline_ && state_() != *baseline_; }

void FormChanges::forget()
{
    baseline_.reset();
    discarded_ = false;
}

void FormChanges::savedAs(const QStringList& saved, quint64 inputsAtStart)
{
    if (inputs_ == inputsAtStart) {
        forget();
        return;
    }
    // Example: a save starts at 5 inputs with "AB", and a "C" typed meanwhile makes it 6. "AB"
    // becomes the baseline, so "ABC" still counts as unsaved.
    baseline_ = saved;
    discarded_ = false;
}

FormGuard::FormGuard(QWidget* form, std::function<void()> save, std::function<void()> close)
    : QObject(form), form_(form), save_(std::move(save)), close_(std::move(close)), changes_([form] {
          QStringList state;
          collectFormState(form, state);
          return state;
      })
{
    // Keys and presses go to the inputs inside the form, so a filter on the form alone would miss
    // them.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool FormGuard::hasUnsavedChanges() const { return changes_.changed(); }

void FormGuard::requestLeave(std::function<void()> proceed)
{
    if (!proceed)
        proceed = close_;
    // A syllable half composed is committed before the form is compared.
    if (QWidget* focused = QApplication::focusWidget(); focused && form_->isAncestorOf(focused))
        focused->clearFocus();
    if (!hasUnsavedChanges()) {
        proceed();
        return;
    }
    switch (UnsavedQuestion::instance().ask(form_)) {
    case UnsavedChoice::cancel: return;
    case UnsavedChoice::discard:
        // Marked before proceed(), so that a further check on the way out finds nothing to ask.
        changes_.discard();
        proceed();
        return;
    case UnsavedChoice::save:
        // Stored before save_() runs, so a save that ends within the call already finds it.
        leaveAfterSave_ = std::move(proceed);
        save_();
        return;
    }
}

void FormGuard::saved(const QString& message, const std::function<void(const QString&)>& back)
{
    changes_.forget();
    // Taken out of the member first: running it may destroy this guard, so nothing after it
    // touches a member.
    const std::optional<std::function<void()>> elsewhere = std::exchange(leaveAfterSave_, std::nullopt);
    if (!elsewhere) {
        back(message);
        return;
    }
    // The form is usually gone once the person is where they asked to go.
    QPointer<QWidget> window(form_->window());
    (*elsewhere)();
    if (window)
        Toast::show(window, message);
}

void FormGuard::saveFailed() { leaveAfterSave_.reset(); }

bool FormGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!isInputInside(form_, watched, event))
        return false;
    changes_.noteInput(true);
    // A question answered "저장" whose save was refused before it started (a field to fill
    // first): the person goes on here.
    leaveAfterSave_.reset();
    // The event is only observed and goes on to its widget. The filter runs before the widget
    // does, so the baseline holds the values from before this input.
    return false;
}

} // namespace veltaro

#include "moc_form_guard.cpp"
