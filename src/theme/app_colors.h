#pragma once

#include <QColor>

namespace veltaro {

// The program's fixed colours, shared by the style sheet and custom painting.
namespace AppColors {
inline const QColor primary{0x30, 0x68, 0xF0};
inline const QColor error{0xE0, 0x31, 0x31};
inline const QColor pageBackground{0xF7, 0xF8, 0xFA};
inline const QColor text{0x17, 0x1A, 0x20};
inline const QColor secondaryText{0x7B, 0x84, 0x94};
inline const QColor hint{0x9A, 0xA1, 0xAE};
inline const QColor border{0xE4, 0xE7, 0xEC};
inline const QColor disabledBackground{0xE5, 0xE7, 0xEB};
inline const QColor documentAccent{0x0F, 0x6E, 0x56};
inline const QColor sidebarTop{0x28, 0x57, 0xCC};
inline const QColor sidebarBottom{0x1D, 0x3F, 0x94};
inline const QColor errorBackground{0xFD, 0xEB, 0xEC};
inline const QColor shadow{0, 0, 0, 0x11};
// Risk grades "상", "중", "하" (chips, grids, the grade column of assessments).
inline const QColor gradeHigh{0xE0, 0x31, 0x31};
inline const QColor gradeMedium{0xC7, 0x77, 0x00};
inline const QColor gradeLow{0x0C, 0x8A, 0x66};
// Kept-as-is files and other neutral records.
inline const QColor blueGrey{0x60, 0x7D, 0x8B};
// Bold labels and values on white that carry the primary hue one step darker.
inline const QColor primaryStrong{0x28, 0x57, 0xCC};
// The background of a chosen row or chip.
inline const QColor primaryTint{0xF4, 0xF7, 0xFE};
// The outline of a red outlined button.
inline const QColor errorBorder{0xE3, 0xB7, 0xB0};
} // namespace AppColors

// Corner radii shared by screens.
struct AppRadius {
    static constexpr int lgAll = 14;
    static constexpr int mdAll = 10;
};

} // namespace veltaro
