#pragma once

#include "models/qr/qr_submission.h"

#include <QDate>
#include <QList>
#include <QString>

namespace veltaro {

class RevisionCounter;

// The QR inbox: submissions of one site and board, by month.
class QrSubmissionService {
public:
    // The live submissions created in the month of `month` (local midnight of its first day
    // up to that of the next month's), newest first; without their payloads, which `get`
    // reads when one is opened.
    static QList<QrSubmission> list(const QDate& month, const QString& boardKey, const QString& siteId);
    // One submission whole; throws when it is gone or hidden.
    static QrSubmission get(const QString& id);
    // Throws noRowChangedMessage when no row changed.
    static void softDelete(const QString& id);

    static RevisionCounter& revision();
};

} // namespace veltaro
