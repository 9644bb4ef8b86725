#pragma once

class QApplication;

namespace veltaro {

// Stored or typed text is never markup. A QLabel left at Qt::AutoText guesses "rich text"
// from a tag anywhere in its first line, so a title "<b>x</b>" would show bold and
// "<img src='file:///...'>" would read the reader's own disk. From install() on, every label
// (tooltips too) that has not chosen a format shows its text as it is; a label showing our
// own markup says so with setTextFormat(Qt::RichText).
void installPlainTextLabels(QApplication& app);

} // namespace veltaro
