#pragma once

// A PDF built in memory from layout nodes (see pdf_layout.h for the nodes and an example).
// A document is used by one thread at a time; separate documents may be built on any
// threads at once, so builders run off the UI thread. One builder may hand its document
// to another that appends pages (photo pages after a record) before toPdf() is called.

#include "platform/pdf/pdf_layout.h"

#include <QByteArray>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <optional>

namespace veltaro::pdf {

class DocumentGlyphs;

inline constexpr double kA4Width = 595.28;
inline constexpr double kA4Height = 841.89;

struct PageFormat {
    QSizeF size{kA4Width, kA4Height};
    Edges margins = Edges::all(28);

    static PageFormat a4Portrait(double margin) { return {{kA4Width, kA4Height}, Edges::all(margin)}; }
    static PageFormat a4Landscape(double margin) { return {{kA4Height, kA4Width}, Edges::all(margin)}; }
    static PageFormat a4Portrait(const Edges& margins) { return {{kA4Width, kA4Height}, margins}; }
    static PageFormat a4Landscape(const Edges& margins) { return {{kA4Height, kA4Width}, margins}; }

    bool landscape() const { return size.width() > size.height(); }
    QRectF contentRect() const;
};

class PdfDocument {
public:
    PdfDocument();
    ~PdfDocument();
    PdfDocument(const PdfDocument&) = delete;
    PdfDocument& operator=(const PdfDocument&) = delete;
    PdfDocument(PdfDocument&&) noexcept = default;
    PdfDocument& operator=(PdfDocument&&) noexcept = default;

    void setTitle(const QString& title) { title_ = title; }

    // One fixed page: the content fills the area inside the margins (expanded children and
    // spacers share what is left); what does not fit is cut off at the margin.
    void addPage(Node content, const PageFormat& format = {});
    // A fixed page whose content sits in one frame (`frame`: its border and padding). Content
    // taller than the frame is not cut off: it breaks (between children, table rows, lines
    // of text) and goes on in the same frame on further pages.
    void addFramedPage(Node content, const PageFormat& format, const BoxStyle& frame);
    // Blocks that flow over as many pages as they need, starting on a new page. Tables break
    // between rows, wrapped text between lines, columns between children.
    void addFlow(QList<Node> blocks, const PageFormat& format = {});

    bool isEmpty() const { return sections_.isEmpty(); }
    // Lays the document out and answers its number of pages.
    int pageCount() const;
    // Lays out and paints the whole document; a document without content gives one blank page.
    QByteArray toPdf() const;

private:
    // The document through QPdfWriter; its text through `glyphs`' prepared faces when given.
    QByteArray write(DocumentGlyphs* glyphs) const;

    struct Section {
        QList<Node> blocks;
        PageFormat format;
        bool fixed = false;
        std::optional<BoxStyle> frame;
    };
    QString title_;
    QList<Section> sections_;
};

} // namespace veltaro::pdf
