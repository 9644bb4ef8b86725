#pragma once

#include "constants/kit/numbering.h"
#include "platform/pdf/pdf_layout.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro::formpdf {

// The cell kinds of the printed forms (TBM log, safety council minutes, the daily logs and
// ledgers): shaded labels, one-line values that shrink to their cell, wrapping body text,
// signatures 22 pt high, seals, section bars and the framed title block, all on a 0.7 pt grid.
inline const QColor lineColor{0x8F, 0xA9, 0xC4};
inline const QColor labelFill{0xDD, 0xE7, 0xF3};
inline const QColor barFill{0xC9, 0xD8, 0xEC};
inline const QColor inkColor{0x12, 0x23, 0x3A};
// The value text of the daily forms, a shade softer than black.
inline const QColor valueInk{0x14, 0x14, 0x14};
inline constexpr double gridWidth = 0.7;
inline constexpr double pageMargin = 28;

// A stored text as printed: blank when absent.
QString shown(const std::optional<QString>& text);
// The same, but blank also when only white space, so a cell never carries stray spaces;
// other text prints as stored.
QString shownOrBlank(const std::optional<QString>& text);

// Label or column header: 9 pt bold on the shade, one line, at least 18 pt high.
pdf::Node labelCell(const QString& text);
// The same in `size`, at least `minHeight` high.
pdf::Node labelCell(const QString& text, double size, double minHeight);
// A stored value: 9 pt, one line scaled down to fit, at least 18 pt high.
pdf::Node valueCell(const QString& text);
// A stored value of the daily forms in valueInk: one line per line break of the text, the
// lines centred on each other and scaled down together to fit; never wrapped.
pdf::Node fittedCell(const QString& text, double size = 9, double minHeight = 18);
// A row number: 9 pt, one line, at least 26 pt high.
pdf::Node numberCell(const QString& text);
// Body text (hazards, names): 13 pt, centred, wrapping, at least 24 pt high.
pdf::Node itemCell(const QString& text);
// Wrapping text in `style` on the form's cell padding, at least `minHeight` high.
pdf::Node textCell(const QString& text, const pdf::TextStyle& style, double minHeight);
// A base64 PNG drawn 22 pt high; blank when missing or unreadable.
pdf::Node imageCell(const std::optional<QString>& base64);
// A one-line text in its own framed box (the notice): 9 pt, at least 38 pt high.
pdf::Node singleCell(const QString& text);
// A full-width framed box of the daily forms: fittedCell's text on padding 6.
pdf::Node fittedBox(const QString& text, double minHeight = 26);
// A base64 seal image fitted to `height` (proportions kept) on padding 3; blank when
// missing, empty or unreadable.
pdf::Node sealCell(const std::optional<QString>& base64, double height = 38, double minHeight = 40);
// Full-width shaded bar with the section title at its left in 10 pt bold.
pdf::Node sectionBar(const QString& title);
// Full-width framed title, centred, bold.
pdf::Node titleBlock(const QString& title, double size, double letterSpacing);
// A frame of the form grid's rule on all four sides.
inline pdf::Border gridBorder() { return pdf::Border::all(gridWidth, lineColor); }
// A table on the form grid; `headerRows` repeat on continuation pages.
pdf::Table gridTable(QList<pdf::Col> columns, int headerRows = 0);

} // namespace veltaro::formpdf
