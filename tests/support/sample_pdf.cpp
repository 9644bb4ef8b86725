/*
 * Builds a PDF in memory, numbering pages from 1; a count below 1 adds no page.
 */
#include "support/sample_pdf.h"

#include "platform/pdf/pdf_document.h"

namespace veltaro::test {

QByteArray samplePdf(int pages)
{
    pdf::PdfDocument doc;
    for (int i = 1; i <= pages; ++i)
        doc.addPage(pdf::text(QStringLiteral("쪽 %1").arg(i), {.size = 24}));
    return doc.toPdf();
}

} // namespace veltaro::test
