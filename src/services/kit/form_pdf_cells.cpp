/*
 * Builds the cells of the printed forms as nodes of the pdf layout. The helpers share one pattern:
 * a text or a base64 picture is made into a node, and box adds padding and, where wanted, a
 * minimum height, fill or border. The helpers named as cells leave their lines to the grid that
 * gridTable sets, except singleCell, which frames itself as the boxes, bars and titles do.
 */
#include "services/kit/form_pdf_cells.h"

namespace veltaro::formpdf {

using namespace pdf;

namespace {
// Shared by the label, value, number and text cells, so a change here moves their text together.
const Edges kCellPadding = Edges::symmetric(5, 4);
} // namespace

QString shown(const std::optional<QString>& text) { return text.value_or(QString()); }

QString shownOrBlank(const std::optional<QString>& text)
{
    // The trimmed copy only decides: " a " comes back with its spaces, while "  " comes back
    // blank.
    return text && !text->trimmed().isEmpty() ? *text : QString();
}

Node labelCell(const QString& text)
{
    return box(fitText(text, {.size = 9, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .fill = labelFill, .minHeight = 18});
}

Node labelCell(const QString& text, double size, double minHeight)
{
    return box(fitText(text, {.size = size, .bold = true, .color = inkColor, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .fill = labelFill, .minHeight = minHeight});
}

Node fittedCell(const QString& text, double size, double minHeight)
{
    return box(fitText(text, {.size = size, .color = valueInk, .align = Qt::AlignCenter}),
               {.padding = kCellPadding, .minHeight = minHeight});
}

Node fittedBox(const QString& text, double minHeight)
{
    return box(fitText(text, {.size = 9, .color = valueInk, .align = Qt::AlignCenter}),
               {.padding = Edges::all(6), .border = Border::all(gridWidth, lineColor), .minHeight = minHeight});
}

Node sealCell(const std::optional<QString>& base64, double height, double minHeight)
{
    // A missing seal gives an empty node, but the box is still made, so minHeight holds the row
    // open. At the defaults a picture with its padding takes 38 + 3 + 3 = 44 pt.
    const Node picture = base64 && !base64->isEmpty() ? imageBase64(*base64, {.height = height}) : Node();
    return box(picture, {.padding = Edges::all(3), .minHeight = minHeight});
}

Node valueCell(const QString& text)
{
    // No color is given, so the text style's own default applies; fittedCell is the variant in
    // valueInk.
    return box(fitText(text, {.size = 9, .align = Qt::AlignCenter}), {.padding = kCellPadding, .minHeight = 18});
}

Node numberCell(const QString& text)
{
    return box(fitText(text, {.size = 9, .align = Qt::AlignCenter}), {.padding = kCellPadding, .minHeight = 26});
}

Node itemCell(const QString& text) { return textCell(text, {.size = 13, .align = Qt::AlignCenter}, 24); }

Node textCell(const QString& text, const TextStyle& style, double minHeight)
{
    // The parameter `text` hides the function of that name, so the call needs its namespace;
    // sectionBar, whose parameter is `title`, does without.
    return box(pdf::text(text, style), {.padding = kCellPadding, .minHeight = minHeight});
}

Node imageCell(const std::optional<QString>& base64)
{
    const Node picture = base64 && !base64->isEmpty() ? imageBase64(*base64, {.height = 22}) : Node();
    return box(picture, {.padding = Edges::symmetric(3, 1), .minHeight = 24});
}

Node singleCell(const QString& text)
{
    return box(fitText(text, {.size = 9, .align = Qt::AlignCenter}),
               {.padding = Edges::all(6), .border = Border::all(gridWidth, lineColor), .minHeight = 38});
}

Node sectionBar(const QString& title)
{
    return box(text(title, {.size = 10, .bold = true, .color = inkColor}),
               {.padding = Edges::symmetric(9, 4), .border = Border::all(gridWidth, lineColor), .fill = barFill});
}

Node titleBlock(const QString& title, double size, double letterSpacing)
{
    return box(
        fitText(
            title,
            {.size = size, .bold = true, .color = inkColor, .letterSpacing = letterSpacing, .align = Qt::AlignCenter}),
        {.padding = Edges::symmetric(6, 8), .border = Border::all(gridWidth, lineColor)});
}

Table gridTable(QList<Col> columns, int headerRows)
{
    // Sets just the columns, grid and header count; whatever else Table holds keeps its default.
    Table t;
    t.columns = std::move(columns);
    t.grid = Border::all(gridWidth, lineColor);
    t.headerRows = headerRows;
    return t;
}

} // namespace veltaro::formpdf
