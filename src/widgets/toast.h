#pragma once

#include <QFrame>
#include <QPointer>

#include <exception>
#include <functional>

class QLabel;
class QTimer;

namespace veltaro {

// "저장" + error text -> "저장 실패: <text>", without an "Exception: " prefix.
QString failureMessage(const QString& action, const QString& errorText);
QString failureMessage(const QString& action, const std::exception_ptr& error);

// A snack bar at the foot of the window. It lives only while the page that raised
// it is open, and a newer toast in the same window replaces it.
class Toast : public QFrame {
    Q_OBJECT
public:
    static constexpr int defaultDurationMs = 4000;
    // A duration that keeps the toast until it is acted on or replaced (an undo offer).
    static constexpr int untilReplaced = 0;

    // A bar that stays until its action runs, its close button is pressed, a newer toast
    // replaces it, or its page is hidden or gone.
    struct Persistent {
        QString actionLabel;
        std::function<void()> action;
        // Runs once when the bar closes without its action, while the page still lives (not
        // when the page itself is destroyed).
        std::function<void()> onDismissed;
    };

    static Toast* show(QWidget* page, const QString& text, int durationMs = defaultDurationMs,
                       const QString& actionLabel = {}, std::function<void()> action = {});
    static Toast* showPersistent(QWidget* page, const QString& text, Persistent options);
    // "<action> 실패: <error>" on a bar that stays until it is closed or replaced: a failure
    // is never gone before the person has read it.
    static Toast* showFailure(QWidget* page, const QString& action, const std::exception_ptr& error);
    static Toast* showFailure(QWidget* page, const QString& text);

    // Whether a toast shown for a time closes when the time is up (the default). Tests turn
    // it off, so what a screen said is still there however long a loaded machine took to
    // reach the point where the test reads it.
    static void setTimedToastsClose(bool close);

    // Toasts stand above `bar` (an editor's page bar at the window's foot) while it is shown.
    static void keepClearOf(QWidget* bar);

    // The toast currently shown in `window`, if any (for tests and for replacing).
    static Toast* current(QWidget* window);
    QString text() const;
    // Closes the bar as if its close button was pressed.
    void dismiss();
    // Whether a newer toast took this one's place (rather than the person or its timer).
    bool wasReplaced() const { return replaced_; }
    // A bar that stays until it is closed (a failure the person has not read yet).
    bool staysUntilClosed() const { return staysUntilClosed_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Toast(QWidget* window, const QString& text, const QString& actionLabel, std::function<void()> action);
    static Toast* raise(QWidget* page, const QString& text, const QString& actionLabel, std::function<void()> action);
    void place();
    void addCloseButton();
    void closeWithout();

    QLabel* label_ = nullptr;
    QTimer* timer_ = nullptr;
    QPointer<QWidget> page_;
    std::function<void()> onDismissed_;
    bool closed_ = false;
    bool replaced_ = false;
    bool staysUntilClosed_ = false;
};

} // namespace veltaro
