#pragma once

class QWidget;

namespace veltaro {

// Text styles of the theme, by their role.
enum class TextStyle {
    headlineLarge,
    headlineMedium,
    titleLarge,
    titleMedium,
    bodyLarge,
    bodyMedium,
    bodySmall,
    labelLarge,
    labelMedium,
    labelSmall,
};

// The role of a theme text style ("titleLarge", "bodySmall", ...), as the style sheet matches it.
const char* textStyleRole(TextStyle style);
void setTextStyle(QWidget* widget, TextStyle style);

} // namespace veltaro
