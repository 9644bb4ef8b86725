#pragma once

#include "models/tbm/safety_council.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

struct ArchiveEntry;

// The printed safety council minutes ("안 전 보 건 협 의 체 회 의 록"): an A4 form flowing
// over as many pages as it needs, then one page per two photos of the minutes. Stateless and
// blocking (photos are downloaded), so it runs off the UI thread; unreadable photos and
// signatures are left out, never an error.
class SafetyCouncilPdf {
public:
    static inline const QString docType = QStringLiteral("안전보건협의체 회의록");
    static inline const QString photoTitle = QStringLiteral("안전보건협의체 회의록 사진대지");
    static constexpr int extraRowsPrinted = 4; // at least, blank ones filling up
    static constexpr int attendeeRowsPrinted = 8;

    // Every attendee and extra row given is printed, blank ones included: callers decide
    // which rows to pass.
    static QByteArray buildBytes(const SafetyCouncilLog& log, const QList<SafetyCouncilAttendee>& attendees,
                                 const QList<SafetyCouncilExtraRow>& extraRows);
    // The stored minutes with their stored rows, as the archive keeps them.
    static QByteArray buildStored(const SafetyCouncilLog& log);
    // The archive's title and date (today when undated), for a save and a rebuild alike.
    static ArchiveEntry archiveEntry(const SafetyCouncilLog& log);

    // "3월 5일 안전보건협의체 회의록.pdf"; "회의록 안전보건협의체 회의록.pdf" without a date.
    static QString fileName(const std::optional<QDate>& meetDate);
};

} // namespace veltaro
