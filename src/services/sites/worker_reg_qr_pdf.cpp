/*
 * Hands the site name and address to the shared QR sheet layout.
 */
#include "services/sites/worker_reg_qr_pdf.h"

#include "services/kit/qr_sheet_pdf.h"

namespace veltaro {

QByteArray WorkerRegQrPdf::buildBytes(const QString& siteName, const QString& url)
{
    return qrSheetPdf(siteName, url, 28);
}

} // namespace veltaro
