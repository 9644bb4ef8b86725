#pragma once

#include <QByteArray>
#include <QString>

namespace veltaro {

// The printed worker-registration QR: one A4 page with the site name, the address as a
// QR code of level L (260 x 260 pt) and the address in small print.
class WorkerRegQrPdf {
public:
    static QByteArray buildBytes(const QString& siteName, const QString& url);
};

} // namespace veltaro
