#pragma once

#include <QPlainTextEdit>

namespace veltaro {

// Stored text of any length, shown whole and read-only. Short text reads as a label; text
// longer than `paragraphChars` scrolls inside at most `maxHeight` pixels and is laid out in
// pieces (its lines broken every `paragraphChars` characters at a space where there is one),
// so only the pieces on screen are ever measured however long it is.
class LongTextView : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int paragraphChars = 600;

    explicit LongTextView(const QString& text = {}, int maxHeight = 320, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    QString fullText() const { return fullText_; }

    // `text` as the pieces it is shown in: lines no longer than `paragraphChars`.
    static QString inPieces(const QString& text);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitHeight();

    QString fullText_;
    int maxHeight_;
};

} // namespace veltaro
