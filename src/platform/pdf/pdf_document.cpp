#include "platform/pdf/pdf_document.h"

#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_prepared_faces.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace veltaro::pdf {

namespace {

struct LaidOutPage {
    Node content;
    PageFormat format;
    bool fixed = false;
};

QPageLayout pageLayout(const PageFormat& format)
{
    const bool a4 = std::abs(std::min(format.size.width(), format.size.height()) - kA4Width) < 1
                    && std::abs(std::max(format.size.width(), format.size.height()) - kA4Height) < 1;
    const QPageSize size =
        a4 ? QPageSize(QPageSize::A4) : QPageSize(format.size, QPageSize::Point, QString(), QPageSize::ExactMatch);
    const auto orientation = a4 && format.landscape() ? QPageLayout::Landscape : QPageLayout::Portrait;
    return QPageLayout(size, orientation, QMarginsF(0, 0, 0, 0));
}

void setUp(QPdfWriter& writer, const QString& title)
{
    writer.setResolution(72); // one device unit is one point
    writer.setCreator(QStringLiteral("VELTARO"));
    writer.setTitle(title);
}

using PageSink = std::function<void(const LaidOutPage&)>;

// Breaks a flow into pages: each page takes the largest head of what is left. Each page is
// handed on as soon as it is made, so it can be painted (and its shaped text dropped)
// before the next one is measured.
void paginateFlow(LayoutContext& ctx, const QList<Node>& blocks, const PageFormat& format, const PageSink& out)
{
    const QRectF area = format.contentRect();
    QList<QList<Node>> segments(1);
    for (const Node& block : blocks) {
        if (!block)
            continue;
        if (block->role() == FlowRole::pageBreak)
            segments.append(QList<Node>());
        else
            segments.back().append(block);
    }
    for (const QList<Node>& segment : segments) {
        Node rest = column(segment);
        while (true) {
            if (rest->fitsIn(ctx, area.width(), area.height() + kFitTolerance)) {
                out({rest, format, false});
                break;
            }
            auto part = rest->split(ctx, area.width(), area.height(), true);
            if (!part) { // one block taller than a page that cannot break: it is cut off
                out({rest, format, false});
                break;
            }
            out({part->head, format, false});
            rest = part->tail;
        }
    }
}

bool isHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)); }

// "<000x>" or "<001x>" at `at`, between "[" or " " and "]", " ", a line end or the end.
bool isControlName(const char* line, qsizetype size, qsizetype at)
{
    if (at + 6 > size || at == 0 || (line[at - 1] != '[' && line[at - 1] != ' '))
        return false;
    const char* n = line + at;
    const bool named =
        n[0] == '<' && n[1] == '0' && n[2] == '0' && (n[3] == '0' || n[3] == '1') && isHex(n[4]) && n[5] == '>';
    return named && (at + 6 == size || n[6] == ']' || n[6] == ' ' || n[6] == '\n');
}

// One "<src> <dst>", "<lo> <hi> <dst>" or "<lo> <hi> [<dst> ...]" line: only destinations change.
void repairLine(char* line, qsizetype size)
{
    const std::string_view view(line, size_t(size));
    const size_t bracket = view.find('[');
    size_t from = bracket != std::string_view::npos ? bracket : view.rfind(' ');
    if (from == std::string_view::npos)
        return;
    if (bracket == std::string_view::npos && std::count(view.begin(), view.end(), '<') == 3)
        return; // a range onto consecutive characters: never the blank
    for (qsizetype at = qsizetype(from); at + 6 <= size; ++at) {
        if (isControlName(line, size, at))
            std::memcpy(line + at, "<0020>", 6);
    }
}

// NanumGothic maps control characters to its blank glyph, and the PDF writer names a glyph
// after the first character that maps to it, so the blank reads back as U+0001 and text
// extraction loses every space. Documents never draw control characters, so any control
// character named in a ToUnicode map is the blank. Same-length edits keep the offsets valid.
// Works on the bytes in place: a PDF with photos is many megabytes.
void repairBlankGlyphNames(QByteArray& pdf)
{
    char* data = pdf.data(); // detaches once; every edit keeps the length
    for (const char* kind : {"bfchar", "bfrange"}) {
        const QByteArray open = QByteArray("begin") + kind + '\n';
        const QByteArray close = QByteArray("\nend") + kind;
        for (qsizetype at = pdf.indexOf(open); at >= 0; at = pdf.indexOf(open, at)) {
            const qsizetype bodyStart = at + open.size();
            const qsizetype bodyEnd = pdf.indexOf(close, bodyStart);
            if (bodyEnd < 0)
                break;
            for (qsizetype line = bodyStart; line < bodyEnd;) {
                qsizetype lineEnd = pdf.indexOf('\n', line);
                if (lineEnd < 0 || lineEnd > bodyEnd)
                    lineEnd = bodyEnd;
                repairLine(data + line, lineEnd - line);
                line = lineEnd + 1;
            }
            at = bodyEnd + close.size();
        }
    }
}

// Text is drawn without control characters (see repairBlankGlyphNames).
void paintPage(LayoutContext& ctx, QPainter& painter, const LaidOutPage& page)
{
    const QRectF area = page.format.contentRect();
    const double height = page.fixed ? area.height() : page.content->height(ctx, area.width());
    painter.save();
    painter.setClipRect(QRectF(QPointF(0, 0), page.format.size));
    page.content->paint(ctx, painter, QRectF(area.left(), area.top(), area.width(), height));
    painter.restore();
}

} // namespace

QRectF PageFormat::contentRect() const
{
    return QRectF(margins.left, margins.top, size.width() - margins.width(), size.height() - margins.height());
}

PdfDocument::PdfDocument() = default;
PdfDocument::~PdfDocument() = default;

void PdfDocument::addPage(Node content, const PageFormat& format)
{
    sections_.append({{std::move(content)}, format, true});
}

void PdfDocument::addFramedPage(Node content, const PageFormat& format, const BoxStyle& frame)
{
    sections_.append({{std::move(content)}, format, true, frame});
}

void PdfDocument::addFlow(QList<Node> blocks, const PageFormat& format)
{
    sections_.append({std::move(blocks), format, false});
}

namespace {

// A framed page, and as many further framed pages as what overflows the frame needs.
void layOutFramed(LayoutContext& ctx, Node content, const PageFormat& format, const BoxStyle& frame,
                  const PageSink& out)
{
    const QRectF area = format.contentRect();
    const double width = area.width() - frame.padding.width() - frame.border.left.width - frame.border.right.width;
    const double height = area.height() - frame.padding.height() - frame.border.top.width - frame.border.bottom.width;
    Node rest = content ? content : gap(0);
    while (true) {
        std::optional<Split> part;
        if (!rest->fitsIn(ctx, width, height + kFitTolerance))
            part = rest->split(ctx, width, height, true);
        if (!part) {
            out({box(rest, frame), format, true});
            return;
        }
        out({box(part->head, frame), format, true});
        rest = part->tail;
    }
}

void layOut(LayoutContext& ctx, const auto& sections, const PageSink& out)
{
    for (const auto& section : sections) {
        if (section.frame)
            layOutFramed(ctx, section.blocks.value(0), section.format, *section.frame, out);
        else if (section.fixed)
            out({section.blocks.value(0) ? section.blocks.value(0) : gap(0), section.format, true});
        else
            paginateFlow(ctx, section.blocks, section.format, out);
    }
}

} // namespace

int PdfDocument::pageCount() const
{
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);
    QPdfWriter writer(&sink);
    setUp(writer, title_);
    LayoutContext ctx(&writer);
    int pages = 0;
    layOut(ctx, sections_, [&pages](const LaidOutPage&) { ++pages; });
    return std::max(1, pages);
}

QByteArray PdfDocument::toPdf() const
{
    if (fontEmbedding() == FontEmbedding::preparedFaces && !preparedFamily().isEmpty()) {
        DocumentGlyphs glyphs;
        if (std::optional<QByteArray> pdf = glyphs.withFaces(write(&glyphs)))
            return *std::move(pdf);
    }
    return write(nullptr);
}

QByteArray PdfDocument::write(DocumentGlyphs* glyphs) const
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        setUp(writer, title_);
        LayoutContext ctx(&writer, glyphs);
        QPainter painter;
        const auto begin = [&](const PageFormat& format) {
            writer.setPageLayout(pageLayout(format));
            if (!painter.begin(&writer))
                throw std::runtime_error("PDF 문서를 만들지 못했습니다");
            painter.setRenderHint(QPainter::Antialiasing);
        };
        layOut(ctx, sections_, [&](const LaidOutPage& page) {
            if (!painter.isActive()) {
                begin(page.format);
            } else {
                writer.setPageLayout(pageLayout(page.format));
                writer.newPage();
            }
            paintPage(ctx, painter, page);
        });
        if (!painter.isActive()) // a document without pages is one blank page
            begin(PageFormat{});
        painter.end();
    }
    QByteArray pdf = std::exchange(buffer.buffer(), QByteArray()); // no copy of a large document
    repairBlankGlyphNames(pdf);
    return pdf;
}

} // namespace veltaro::pdf
