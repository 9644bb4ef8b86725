#pragma once

#include <QDialog>

class QPushButton;

namespace veltaro {

// A confirmation with "취소" and an action word (default "삭제"): red for what destroys
// (filled red where the step cannot be undone and deserves the weight), filled blue for an
// action that only runs.
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    enum class Action { destructive, destructiveFilled, primary };

    ConfirmDialog(QWidget* parent, const QString& title, const QString& message,
                  const QString& actionWord = QStringLiteral("삭제"), Action action = Action::destructive);

    // A role for the question (a quoted name in bold, say).
    void setMessageRole(const char* role);
    // A further line below the question, in its own role (a warning in red).
    void addNote(const QString& text, const char* role);
    // A third answer, an outlined button between "취소" and the action word, that closes the
    // dialog with `result` (neither Accepted nor Rejected).
    QPushButton* addAlternative(const QString& word, int result);

    // Shows the dialog modally; true only when the action word was pressed.
    static bool ask(QWidget* parent, const QString& title, const QString& message,
                    const QString& actionWord = QStringLiteral("삭제"), Action action = Action::destructive);
};

} // namespace veltaro
