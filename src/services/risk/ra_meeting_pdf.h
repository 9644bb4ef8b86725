#pragma once

#include "models/risk/ra_meeting.h"
#include "platform/pdf/pdf_document.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

struct ArchiveEntry;

// The printed risk-assessment meeting: an A4 portrait form that flows over as many pages
// as its tables need, then one page per two photos of the meeting's photo sheet.
// Blocking (photos are downloaded one by one) and thread-safe.
class RaMeetingPdf {
public:
    static inline const QString formTitle = QStringLiteral("위 험 성 평 가 회 의 록");
    static inline const QString photoTitle = QStringLiteral("위험성평가 회의록 사진대지");
    static constexpr int minHazardRows = 6;
    static constexpr int minAttendeeRows = 8;

    // Attendees before rows, as the archive and the list call it.
    static QByteArray buildBytes(const RaMeetingLog& log, const QList<RaMeetingAttendee>& attendees,
                                 const QList<RaMeetingRow>& rows);
    // Rows before attendees. Photo pages only for a stored meeting (non-empty id).
    static pdf::PdfDocument build(const RaMeetingLog& log, const QList<RaMeetingRow>& rows,
                                  const QList<RaMeetingAttendee>& attendees);
    // Reads the stored rows and attendees of the meeting and builds it (archive, list "PDF").
    static QByteArray buildStored(const RaMeetingLog& log);
    // The archive's title and date (today when undated), for a save and a rebuild alike.
    static ArchiveEntry archiveEntry(const RaMeetingLog& log);

    // "5월 3일"; "회의록" without a date.
    static QString dateLabel(const RaMeetingLog& log);
    // "<dateLabel> 위험성평가 회의록.pdf"
    static QString fileName(const RaMeetingLog& log);
    // "2025-03-07"; "" without a date.
    static QString fmt(const std::optional<QDate>& date);
};

} // namespace veltaro
