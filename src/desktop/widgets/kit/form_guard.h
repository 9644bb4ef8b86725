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
// seal, a signature). Widgets marked "formStateSkip" are left out with what they hold, but
// for their own "formValue" (what such a part has not managed to store).
void collectFormState(const QWidget* widget, QStringList& state);
// Whether `event` is a press, key or typed syllable on `form` or a widget inside it, in its
// window: what may change the form.
bool isInputInside(const QWidget* form, QObject* watched, const QEvent* event);

// Whether a form differs from what it held at the person's first press or key since it was
// last loaded or saved. The one record of unsaved changes, for editors and plain forms alike.
class FormChanges {
public:
    explicit FormChanges(std::function<QStringList()> state) : state_(std::move(state)) {}

    // A press or key inside the form; `watching` is false while the form is not yet the
    // person's (still being prepared, or left).
    void noteInput(bool watching);
    bool changed() const;
    // "저장 안 함": nothing is asked about any more.
    void discard() { discarded_ = true; }
    // As loaded or stored: nothing to ask about.
    void forget();
    // What a save sends, and the inputs so far, taken when it starts.
    QStringList state() const { return state_(); }
    quint64 inputs() const { return inputs_; }
    // A save of `saved`, started at `inputsAtStart`, succeeded: what was typed while it ran
    // is still to be saved; otherwise the form is as stored.
    void savedAs(const QStringList& saved, quint64 inputsAtStart);

private:
    std::function<QStringList()> state_;
    std::optional<QStringList> baseline_;
    quint64 inputs_ = 0;
    bool discarded_ = false;
};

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
    QWidget* form_;
    std::function<void()> save_;
    std::function<void()> close_;
    FormChanges changes_;
    std::optional<std::function<void()>> leaveAfterSave_;
};

} // namespace veltaro
