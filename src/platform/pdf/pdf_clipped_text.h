#pragma once

#include "platform/pdf/pdf_layout.h"

namespace veltaro::pdf {

// Wrapped text of at most `maxLines` lines: what does not fit is cut, the last line ending
// in "…", so a box never grows past the room it was given. No letter spacing.
Node clippedText(const QString& text, const TextStyle& style, int maxLines);

} // namespace veltaro::pdf
