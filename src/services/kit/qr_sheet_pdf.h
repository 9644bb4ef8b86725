#pragma once

#include <QByteArray>
#include <QString>

namespace veltaro {

// A printed QR page: one A4 portrait page with `heading` (bold 18), the address as a QR code
// of level L (260 x 260 pt) and the address in small print, centred within `margin` pt.
QByteArray qrSheetPdf(const QString& heading, const QString& url, double margin);

} // namespace veltaro
