#pragma once

#include <QColor>

namespace veltaro {

// The colours of an on-screen paper form (lines, bands, labels), matching its printed PDF.
namespace FormColors {
inline const QColor line{0x8F, 0xA9, 0xC4};
inline const QColor band{0xC9, 0xD8, 0xEC};
inline const QColor title{0x12, 0x23, 0x3A};
inline const QColor labelFill{0xDD, 0xE7, 0xF3};
inline const QColor cellText{20, 20, 20};
inline const QColor placeholder{0x7B, 0x84, 0x94};
inline const QColor faint{0, 0, 0, 0x66};         // black at 40 %
inline const QColor liftGround{0xEA, 0xF3, 0xDE}; // the lifting review's result line
inline const QColor liftPossible{0x3B, 0x6D, 0x11};
inline const QColor liftImpossible{0xA3, 0x2D, 0x2D};
inline const QColor tileScrim{0, 0, 0, 0x8C}; // black at 55 %: a button over a picture
} // namespace FormColors

} // namespace veltaro
