#pragma once

// What the PDF reading module offers the rasterizer. QtPdf, with QtNetwork and its
// Kerberos libraries under it, is loaded only when a PDF is first shown or printed, so
// the module is opened at run time (pdf_rasterizer.cpp) rather than linked in.

#include <QImage>
#include <QSize>
#include <QSizeF>
#include <QString>

namespace veltaro::pdf {

enum class PdfOpenResult { Opened, NotPdf, Locked, Unreadable };

class PdfPageReader {
public:
    virtual ~PdfPageReader() = default;
    virtual int pageCount() const = 0;
    virtual QSizeF pagePointSize(int index) const = 0;
    // Null when the page could not be drawn.
    virtual QImage render(int index, QSize pixels) = 0;
};

// The module's one entry point: the pages of the PDF file, or null with `result` saying why.
using OpenPdfPages = PdfPageReader* (*)(const QString& fileName, PdfOpenResult* result);
inline constexpr char openPdfPagesSymbol[] = "veltaroOpenPdfPages";
inline constexpr char pdfReaderModuleName[] = "veltaro_pdf_reader";

} // namespace veltaro::pdf
