#pragma once

#include <QPlainTextEdit>

namespace veltaro {

// A wrapping text input that grows with its text instead of scrolling, so a row of a form
// grows with its tallest cell. Tab moves on to the next input.
class GrowingTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit GrowingTextEdit(const QString& text = {}, const QString& hint = {}, QWidget* parent = nullptr);

    QString text() const { return toPlainText(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return {40, sizeHint().height()}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();
};

} // namespace veltaro
