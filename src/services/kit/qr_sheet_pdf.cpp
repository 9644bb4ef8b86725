/*
 * Encodes an address as a QR image and sets it between a heading and the printed address on a
 * single PDF page, returned as bytes.
 */
#include "services/kit/qr_sheet_pdf.h"

#include "platform/pdf/pdf_document.h"
#include "platform/qr/qr_code.h"

namespace veltaro {

namespace {
constexpr double qrSide = 260;
// Tied to qrSide: 260 pt x 4 = 1040, so the two change together.
constexpr int qrPixels = 1040; // 4 px per pt: crisp edges when printed
} // namespace

QByteArray qrSheetPdf(const QString& heading, const QString& url, double margin)
{
    using namespace pdf;
    const QImage qr = QrCode::encode(url, QrCode::Level::L).toImage(qrPixels);
    PdfDocument doc;
    doc.setTitle(heading);
    // The spacers at both ends take up the free height, which keeps the block in the middle.
    doc.addPage(column({
                    spacer(),
                    text(heading, {.size = 18, .bold = true, .align = Qt::AlignHCenter | Qt::AlignTop}),
                    gap(24),
                    image(qr, {.width = qrSide, .height = qrSide}),
                    gap(16),
                    text(url, {.size = 9, .align = Qt::AlignHCenter | Qt::AlignTop}),
                    spacer(),
                }),
                PageFormat::a4Portrait(margin));
    return doc.toPdf();
}

} // namespace veltaro
