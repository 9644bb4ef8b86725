#pragma once

#include "models/qr/qr_submission.h"

#include <QByteArray>
#include <QColor>
#include <QString>

namespace veltaro {

// One QR submission on A4: its title, who sent it when, the checklist answers (flowing over
// pages with their header row) and the writer's name with the signature. Not archived.
class QrSubmissionPdf {
public:
    static inline const QColor dark{0x12, 0x23, 0x3A};
    static inline const QColor body{0x14, 0x14, 0x14};
    static inline const QColor line{0x8F, 0xA9, 0xC4};
    static inline const QColor labelFill{0xDD, 0xE7, 0xF3};
    static inline const QColor headerFill{0xC9, 0xD8, 0xEC};
    static inline const QColor failed{0xE0, 0x31, 0x31};
    static inline const QColor signMark{0x9E, 0x9E, 0x9E};

    // At most this many answers are printed (what the server accepts); a longer list ends
    // with a line saying how many were left out.
    static constexpr int maxPrintedAnswers = 500;

    // Blocking: the signature is fetched from its URL when it is an address of the
    // project's own storage (a failure leaves the mark alone).
    static QByteArray buildBytes(const QrSubmission& submission, const QString& siteName);
    // "3월 7일 <title>(<writer>).pdf", dated by the submission (today without a time).
    static QString fileName(const QrSubmission& submission);
    // Into `folder` (the downloads folder), replacing a file of that name; answers the path.
    static QString saveToFile(const QrSubmission& submission, const QString& siteName, const QString& folder);
    // "yyyy-MM-dd HH:mm" in local time, "" without a time.
    static QString timeText(const QrSubmission& submission);
};

} // namespace veltaro
