#pragma once

#include <QDialog>

namespace veltaro {

// A confirmation with "취소" and a red action word (default "삭제").
class ConfirmDialog : public QDialog {
    Q_OBJECT
public:
    ConfirmDialog(QWidget* parent, const QString& title, const QString& message,
                  const QString& actionWord = QStringLiteral("삭제"));

    // Shows the dialog modally; true only when the action word was pressed.
    static bool ask(QWidget* parent, const QString& title, const QString& message,
                    const QString& actionWord = QStringLiteral("삭제"));
};

} // namespace veltaro
