#pragma once

#include <QEvent>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class QWidget;

namespace veltaro {

// A form that may hold typed work: a document editor (DocEditor) or a plain form watched by a
// FormGuard. Leaving a page (its back arrow, the sidebar, signing out, closing the window)
// asks each one first.
class UnsavedForm {
public:
    virtual ~UnsavedForm() = default;

    virtual bool hasUnsavedChanges() const = 0;
    // Runs `proceed` once the form lets go: at once without changes, otherwise after the
    // question (저장 goes on once that save succeeded, 취소 runs nothing). No `proceed`: the
    // form's own close.
    virtual void requestLeave(std::function<void()> proceed) = 0;
};

// The values of the inputs under `widget`, in the order of the widget tree: text fields,
// choices, ticks, and the "formValue" property of a widget that keeps a value of its own (a
// seal, a signature). Widgets marked "formStateSkip" are left out with what they hold.
void collectFormState(const QWidget* widget, QStringList& state);
// A press, key or typed syllable: what may change a form.
bool changesFormInput(QEvent::Type type);

// Unsaved changes of a form that is not a document editor (a site, an account, a notice):
// what its inputs held at the person's first press or key is compared with what they hold now.
// The form tells the guard how its saves end.
class FormGuard : public QObject, public UnsavedForm {
    Q_OBJECT
public:
    // `save` starts the form's save, as its "저장" does; `close` is the form's own way back.
    FormGuard(QWidget* form, std::function<void()> save, std::function<void()> close);

    bool hasUnsavedChanges() const override;
    void requestLeave(std::function<void()> proceed) override;

    // A save succeeded and the form is as stored: goes where a leave that waited for this save
    // asked, saying `message` on the window; otherwise the form's own `back(message)`.
    void saved(const QString& message, const std::function<void(const QString&)>& back);
    // A save failed: the person stays and a waiting leave is dropped.
    void saveFailed();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList state() const;

    QWidget* form_;
    std::function<void()> save_;
    std::function<void()> close_;
    std::optional<QStringList> baseline_;
    bool discarded_ = false;
    std::optional<std::function<void()>> leaveAfterSave_;
};

} // namespace veltaro
