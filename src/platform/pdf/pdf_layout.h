#pragma once

// PDF layout kit: builders describe a page as a tree of small immutable nodes;
// PdfDocument (pdf_document.h) measures, paginates and paints them.
// All lengths are PDF points (1/72 inch). Every node is safe to share between pages.
//
// Example, a framed form page and a flowing table:
//
//   using namespace veltaro::pdf;
//   PdfDocument doc;
//   const TextStyle label{.size = 9, .bold = true, .align = Qt::AlignCenter};
//   doc.addPage(box(column({
//       fitText("T B M 일 지", {.size = 18, .bold = true, .letterSpacing = 4, .align = Qt::AlignCenter}),
//       gap(8),
//       expanded(image(photoBytes)),                          // takes the height left on the page
//       box(text(caption, {.size = 10}), {.padding = Edges::all(8), .border = Border::all(0.8)}),
//   }), {.padding = Edges::all(7), .border = Border::all(1.2)}), PageFormat::a4Portrait(28));
//
//   Table t;
//   t.columns = {Col::fixed(34), Col::flex(1), Col::flex(1.1)};
//   t.grid = Border::all(0.7, QColor(0x8FA9C4));
//   t.headerRows = 1;                                       // repeated on every continuation page
//   t.rows.append({{fitText("No", label), fitText("위험요인", label), fitText("개선대책", label)}, 18});
//   for (...) t.rows.append({{...}, 26});
//   doc.addFlow({keepWithNext(sectionBar), table(t)}, PageFormat::a4Portrait(28));
//   QByteArray pdf = doc.toPdf();
//
// Nodes stretch to the space they are given: a box fills its cell, a column hands
// surplus height to its expanded() children, text places its lines by its alignment
// and images centre themselves. Nodes are immutable, so documents may be built on
// worker threads; undecodable images and blank texts never fail a build.

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace veltaro::pdf {

class Element;
using Node = std::shared_ptr<const Element>;

struct Edges {
    double left = 0, top = 0, right = 0, bottom = 0;

    static Edges all(double v) { return {v, v, v, v}; }
    static Edges symmetric(double horizontal, double vertical) { return {horizontal, vertical, horizontal, vertical}; }
    double width() const { return left + right; }
    double height() const { return top + bottom; }
};

struct BorderSide {
    double width = 0;
    QColor color = Qt::black;
    bool visible() const { return width > 0; }
};

struct Border {
    BorderSide left, top, right, bottom;

    static Border all(double width, const QColor& color = Qt::black)
    {
        const BorderSide s{width, color};
        return {s, s, s, s};
    }
    static Border none() { return {}; }
    bool any() const { return left.visible() || top.visible() || right.visible() || bottom.visible(); }
};

struct TextStyle {
    double size = 10;
    bool bold = false;
    QColor color = Qt::black;
    double letterSpacing = 0; // between characters; letter-spaced text keeps one line per line break
    double lineSpacing = 0;   // extra space between lines
    Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop; // horizontal and vertical placement in the given box
};

struct BoxStyle {
    Edges padding;
    Border border; // drawn inside the box's edges
    QColor fill;   // invalid colour: no fill
    double minHeight = 0;
    double height = 0; // > 0: exactly this high
    double width = 0;  // > 0: this wide where a row sizes it by content
};

enum class ImageFit { contain, cover };

struct ImageStyle {
    ImageFit fit = ImageFit::contain;
    double width = 0;  // > 0: at most this wide
    double height = 0; // > 0: this high (the box stays even without an image)
};

enum class MainAlign { start, center, end };
enum class CrossAlign { stretch, start, center, end };

// The smallest size a cell's text is shrunk to; text in a smaller style keeps its own size.
inline constexpr double kMinTextSize = 8;

// Text that wraps at the width it is given (line breaks in the text are kept);
// with letter spacing it behaves as fitText.
Node text(const QString& text, const TextStyle& style = {});
// One line per line break in the text, scaled down evenly (never up) until the widest line
// fits, but never below kMinTextSize: past that the lines wrap between words (a word wider
// than the cell breaks inside) and the text grows downwards. A table widens a column where
// it can so that its longest word fits. A blank text is placed unscaled.
Node fitText(const QString& text, const TextStyle& style = {});
// A figure (an amount, a date, a count) that never breaks: one line per line break, scaled
// down like fitText to kMinTextSize; a table widens its column to keep it there, and only
// where no column can give way is it made smaller still.
Node numberText(const QString& text, const TextStyle& style = {});

// An image read from memory (PNG, JPEG, ...). Bytes that do not decode leave the box empty.
// Encoded bytes are decoded only while their page is painted, at the page's resolution.
Node image(const QByteArray& encoded, const ImageStyle& style = {});
Node image(const QImage& decoded, const ImageStyle& style = {});
// An image of a known pixel size whose encoded bytes are read only while its page is
// painted and let go right after: a document of forty camera photos holds one at a time.
// A read that answers bytes that do not decode leaves the box empty.
Node image(std::function<QByteArray()> read, const QSize& pixelSize, const ImageStyle& style = {});
// Standard base64 decoded strictly; empty or invalid text, or undecodable bytes, give an empty box.
// The bytes are kept as stored and decoded at the page's resolution, as image(encoded) does.
Node imageBase64(const QString& base64, const ImageStyle& style = {});
// The strict decoding used by imageBase64, fitted into `box` (a seal or signature is drawn a
// few centimetres wide; a scan of one can be 9000 pixels): a null image on any failure.
QImage decodeBase64Image(const QString& base64, const QSize& box = {1600, 1600});

Node box(Node child, const BoxStyle& style = {});
Node emptyBox(const BoxStyle& style);

// Children one above the other, each as wide as the column.
Node column(QList<Node> children, MainAlign align = MainAlign::start);
// A fixed gap in a column (height) or a row (width).
Node gap(double size);
// Flexible empty space sharing what a fixed page leaves over.
Node spacer(double flex = 1);
// In a column with a set height: takes a share of the height left over (expanded)
// or at most that share (flexible, for tables that drop rows which do not fit).
Node expanded(Node child, double flex = 1);
Node flexible(Node child, double flex = 1);

// Children side by side. A child's width is fixed, a share of the rest, or its own content width.
// In a flow a row breaks across pages as its children do (two tables side by side go on together).
struct RowItem {
    Node node;
    double fixed = 0; // > 0: this wide
    double flex = 0;  // > 0: share of the width the others leave
};
RowItem fixedItem(Node node, double width);
RowItem flexItem(Node node, double flex = 1);
RowItem autoItem(Node node);
Node row(QList<RowItem> items, CrossAlign cross = CrossAlign::stretch, MainAlign main = MainAlign::start);

// Asks for no height of its own and is painted in whatever box its parent gives it: a
// picture fitted into an expanded cell, so a tall scan never pushes its page over.
Node fillGiven(Node child);

// Children painted over each other in the same box, the first at the bottom.
Node stack(QList<Node> children);

// Moved whole to the next page when it does not fit the rest of the page.
Node keepTogether(Node child);
// Placed only where the start of the next block still fits below it (a section bar and its
// table): it moves to the next page with that block, and is never left alone at a page's end.
Node keepWithNext(Node child);
// Forces the next block of a flow onto a new page.
Node pageBreak();

// A table column: a fixed width in points or a weight in the width the fixed columns leave.
struct Col {
    double points = 0;
    double weight = 0;
    static Col fixed(double width) { return {width, 0}; }
    static Col flex(double weight) { return {0, weight}; }
};

// A row that does not fit the rest of a page moves to the next one under the repeated
// header; a tall row (a long remark) whose first lines fit breaks between lines instead,
// its cells going on in the same columns on the next page.
struct TableRow {
    QList<Node> cells; // one per column; missing cells stay empty
    double minHeight = 0;
};

struct Table {
    QList<Col> columns;
    QList<TableRow> rows;
    Border grid;                             // lines around the table (outer sides) and between cells (left/top sides)
    std::optional<BorderSide> innerVertical; // lines between columns; unset: as grid.left
    std::optional<BorderSide> innerHorizontal; // lines between rows; unset: as grid.top
    int headerRows = 0;
    bool repeatHeader = true;          // header rows start every continuation page
    bool stretchCells = true;          // false: cells keep their own height at the top of the row
    bool dropRowsThatDoNotFit = false; // rows beyond the height given are left out; use inside
                                       // flexible() on a fixed page
};
Node table(Table table);

// Widths of a table's columns for a given total width (fixed first, flexible share the rest).
QList<double> columnWidths(const QList<Col>& columns, double totalWidth);

} // namespace veltaro::pdf
