#pragma once

#include "models/heat/ppe_log.h"

#include <QByteArray>
#include <QString>

namespace veltaro {

// The printed worker information and PPE issue ledger of one record: the form (worker,
// health, the six items, receipt with signature, cover photo) and the other photos two to a
// page. Blocking (photos are downloaded one by one), so it runs off the UI thread; photos and
// signatures that do not load are left out, never an error. Changes nothing stored.
class PpePdf {
public:
    static inline const QString formTitle = QStringLiteral("근로자 정보 및 보호구 지급대장");
    static inline const QString legalBasis = QStringLiteral("산업안전보건법 제32조");

    static QByteArray buildBytes(const PpeLog& log, const QString& siteName);

    // "2025-03-05 보호구 지급대장 홍길동": the issue date (today without one) and the trimmed
    // name, which may be empty (the text then ends in a blank).
    static QString archiveTitle(const PpeLog& log);
    // "2025-03-05 보호구 지급대장 홍길동.pdf", "근로자" for a blank name. The name is kept as
    // typed; the file saver keeps the file inside the chosen folder.
    static QString fileName(const PpeLog& log);
};

} // namespace veltaro
