#include "desktop/widgets/kit/form_guard.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/unsaved_question.h"
#include "theme/app_colors.h"
#include "widgets/toast.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextEdit>
#include <QWidget>

#include <algorithm>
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

void markSearchField(QLineEdit* field, int iconSize)
{
    field->addAction(kitIcon(KitIcon::search, AppColors::secondaryText, iconSize), QLineEdit::LeadingPosition);
    field->setProperty("formStateSkip", true);
}

FormGuard* guardAddRow(QWidget* row, std::function<void()> add) { return new FormGuard(row, std::move(add), {}); }

void rowAdded(QLineEdit* field)
{
    if (!field)
        return;
    field->clear();
    for (QWidget* at = field->parentWidget(); at; at = at->parentWidget())
        if (auto* guard = at->findChild<FormGuard*>(QString(), Qt::FindDirectChildrenOnly)) {
            guard->saved(QStringLiteral("저장 완료"), [](const QString&) {});
            return;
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
    auto* widget = qobject_cast<QWidget*>(watched);
    return widget && (widget == form || form->isAncestorOf(widget)) && widget->window() == form->window();
}

namespace {
// The forms of `scope` that may hold typed work, `scope` itself first.
QList<UnsavedForm*> formsIn(QWidget* scope)
{
    QList<UnsavedForm*> forms;
    if (!scope)
        return forms;
    if (auto* self = dynamic_cast<UnsavedForm*>(scope))
        forms << self;
    for (QObject* child : scope->findChildren<QObject*>())
        if (auto* form = dynamic_cast<UnsavedForm*>(child))
            forms << form;
    return forms;
}
} // namespace

void leaveFormsIn(const QList<QWidget*>& scopes, std::function<void()> proceed)
{
    for (QWidget* scope : scopes)
        for (UnsavedForm* form : formsIn(scope))
            if (form->hasUnsavedChanges()) {
                // Asked again once this one is settled: another form may hold changes too.
                QList<QPointer<QWidget>> kept;
                for (QWidget* s : scopes)
                    kept << s;
                form->requestLeave([kept, proceed] {
                    QList<QWidget*> left;
                    for (const QPointer<QWidget>& s : kept)
                        if (s)
                            left << s.data();
                    leaveFormsIn(left, proceed);
                });
                return;
            }
    proceed();
}

void leaveFormsIn(QWidget* scope, std::function<void()> proceed)
{
    leaveFormsIn(QList<QWidget*>{scope}, std::move(proceed));
}

bool unsavedFormsIn(const QWidget* scope)
{
    const QList<UnsavedForm*> forms = formsIn(const_cast<QWidget*>(scope));
    return std::any_of(forms.cbegin(), forms.cend(), [](const UnsavedForm* f) { return f->hasUnsavedChanges(); });
}

void FormChanges::noteInput(bool watching)
{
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
    baseline_ = saved;
    discarded_ = false;
}

FormGuard::FormGuard(QWidget* form, std::function<void()> save, std::function<void()> close)
    : QObject(form), form_(form), save_(std::move(save)), close_(std::move(close)), changes_([this] {
          QStringList state;
          collectFormState(form_, state);
          if (extra_)
              state << extra_();
          return state;
      })
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
}

bool FormGuard::hasUnsavedChanges() const { return changes_.changed(); }

void FormGuard::requestLeave(std::function<void()> proceed)
{
    if (!proceed)
        proceed = close_ ? close_ : [] {};
    // A syllable half composed is committed before the form is compared.
    if (QWidget* focused = QApplication::focusWidget(); focused && form_->isAncestorOf(focused))
        focused->clearFocus();
    if (!hasUnsavedChanges()) {
        proceed();
        return;
    }
    switch (UnsavedQuestion::instance().ask(form_, save_ ? UnsavedOffer::saveOrDiscard : UnsavedOffer::discardOnly)) {
    case UnsavedChoice::cancel: return;
    case UnsavedChoice::discard:
        changes_.discard();
        proceed();
        return;
    case UnsavedChoice::save:
        if (!save_)
            return;
        leaveAfterSave_ = std::move(proceed);
        save_();
        return;
    }
}

void FormGuard::saved(const QString& message, const std::function<void(const QString&)>& back)
{
    changes_.forget();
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

void FormGuard::forget()
{
    changes_.forget();
    leaveAfterSave_.reset();
}

bool FormGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (!isInputInside(form_, watched, event))
        return false;
    changes_.noteInput(true);
    // A question answered "저장" whose save was refused before it started (a field to fill
    // first): the person goes on here.
    leaveAfterSave_.reset();
    return false;
}

} // namespace veltaro

#include "moc_form_guard.cpp"
