#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// One risk-assessment meeting ("위험성평가 회의록"): a row of ra_meeting_logs. Its hazard
// rows and attendees are RaMeetingRow and RaMeetingAttendee; its photos are the
// attachments of owner type "meeting".
struct RaMeetingLog {
    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QDate> meetDate;        // 개최일자
    std::optional<QString> workType;      // 공종
    std::optional<QString> writer;        // 작성자
    std::optional<QString> place;         // 회의장소
    std::optional<QString> attendeeCount; // 참석인원, free text
    std::optional<QString> meetTime;      // 회의시간, free text ("08:00~08:30")
    std::optional<QString> content;       // 회의 내용
    std::optional<QString> feedback;      // 지난 FEED-BACK
    std::optional<QString> pdfUrl;        // written by other clients only

    // Throws json::RowFormatError without an id. A meet_date that is not a date reads as none.
    static RaMeetingLog fromMap(const QJsonObject& row);
    // site_id and meet_date only when set; the texts always (null allowed); never id or pdf_url.
    QJsonObject toInsert() const;

    bool operator==(const RaMeetingLog&) const = default;
};

// One line of "2. 위험요인 · 개선대책" (ra_meeting_rows).
struct RaMeetingRow {
    static inline const QString table = QStringLiteral("ra_meeting_rows");

    QString id;
    QString meetingId;
    std::optional<QString> division; // 구분
    std::optional<QString> hazard;   // 중점 위험요인
    std::optional<QString> measure;  // 개선대책
    std::optional<QString> owner;    // 담당
    int sortOrder = 0;

    static const ChildRowSpec<RaMeetingRow>& rows(); // lenient
    // Throws json::RowFormatError without id or meeting_id; sort_order keeps its integer part.
    static RaMeetingRow fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;

    bool operator==(const RaMeetingRow&) const = default;
};

// One attendee of "4. 참석자" (ra_meeting_attendees).
struct RaMeetingAttendee {
    static inline const QString table = QStringLiteral("ra_meeting_attendees");

    QString id;
    QString meetingId;
    std::optional<QString> workType;  // 공종명
    std::optional<QString> name;      // 성명
    std::optional<QString> signature; // base64 PNG from the sign pad
    int sortOrder = 0;

    static const ChildRowSpec<RaMeetingAttendee>& rows(); // lenient
    static RaMeetingAttendee fromMap(const QJsonObject& row);
    // signature is sent even when null.
    QJsonObject toInsert() const;

    bool operator==(const RaMeetingAttendee&) const = default;
};

} // namespace veltaro
