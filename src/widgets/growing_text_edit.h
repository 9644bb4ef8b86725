#pragma once

#include <QPlainTextEdit>

namespace veltaro {

// A plain text input that wraps and grows in height with its text (at least `minHeight`,
// at most `maxLines` lines when given), as the form cells of the meeting documents do.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(const QString& hint = {}, int minHeight = 40, int maxLines = 0, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    void setText(const QString& text) { setPlainText(text); }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    int minHeight_;
    int maxLines_;
};

} // namespace veltaro
