#pragma once

#include <QLabel>

namespace veltaro {

// A label of at most `maxLines` lines (one unless set) that wraps at word boundaries, or
// anywhere in a word too long for a line, and cuts the last line with "…" when the text
// does not fit. With `allLines` it never cuts and grows to as many lines as its width
// needs (a table cell). It asks for the width of its whole text, but never needs more
// than it is given.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    static constexpr int allLines = 0;

    explicit ElidedLabel(const QString& text = {}, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    void setMaxLines(int lines);
    QString fullText() const { return fullText_; }
    QString shownText() const { return text(); }
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    QStringList wrappedLines(int width, int lines) const;
    int fullTextWidth() const;
    QString fullText_;
    int maxLines_ = 1;
};

// The start of `text`, ended with "…" when it is longer than `maxChars`: what a line of rich
// or plain text lays out of a stored value (a name of 10,000 characters), never the whole.
QString cutToChars(const QString& text, int maxChars);

} // namespace veltaro
