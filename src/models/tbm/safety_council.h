#pragma once

#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// The answer to one statutory agenda item: what was decided or ordered, and a remark.
struct CouncilStatutory {
    QString decision;
    QString note;

    // A missing or null member reads as ""; a member of another kind throws
    // json::RowFormatError.
    static CouncilStatutory fromJson(const QJsonObject& entry);
    QJsonObject toJson() const;

    bool isBlank() const { return decision.trimmed().isEmpty() && note.trimmed().isEmpty(); }
    bool operator==(const CouncilStatutory&) const = default;
};

// One set of safety council minutes ("안전보건협의체 회의록"): a row of safety_council_logs.
struct SafetyCouncilLog {
    static inline const QString table = QStringLiteral("safety_council_logs");
    static constexpr int statutoryCount = 5;

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QDate> meetDate;
    std::optional<QString> round; // typed by the writer, e.g. "제 7 차"
    std::optional<QString> writer;
    std::optional<QString> place;
    std::optional<QString> attendeeCount; // typed, not counted from the attendee rows
    std::optional<QString> meetTime;      // typed, e.g. "14:00~14:40"
    QList<CouncilStatutory> statutory;    // exactly five once read or built

    // Throws json::RowFormatError without a text id or with a present value of the wrong
    // type. A meet_date text that is no date reads as none. Elements of `statutory` that
    // are not objects are skipped; anything but an array reads as no entries. The entries
    // are then padded or cut to five.
    static SafetyCouncilLog fromMap(const QJsonObject& row);
    // site_id and meet_date only when set; never id.
    QJsonObject toInsert() const;
    // The columns a save updates, in order; site_id is left alone so the minutes stay with
    // the site they were made for.
    QJsonObject toUpdate() const;

    // The entries in order, blank ones appended up to five, the rest cut.
    static QList<CouncilStatutory> pad(QList<CouncilStatutory> entries);
    QJsonArray statutoryJson() const;

    bool operator==(const SafetyCouncilLog&) const = default;
};

// A further agenda line (safety_council_extra_rows).
struct SafetyCouncilExtraRow {
    static inline const QString table = QStringLiteral("safety_council_extra_rows");

    QString id;
    QString logId;
    std::optional<QString> item;
    std::optional<QString> content;
    std::optional<QString> note;
    int sortOrder = 0;

    static const ChildRowSpec<SafetyCouncilExtraRow>& rows(); // strict
    static SafetyCouncilExtraRow fromMap(const QJsonObject& row);
    // log_id, item, content, note (null when none), sort_order.
    QJsonObject toInsert() const;

    bool operator==(const SafetyCouncilExtraRow&) const = default;
};

// A signed attendee (safety_council_attendees).
struct SafetyCouncilAttendee {
    static inline const QString table = QStringLiteral("safety_council_attendees");

    QString id;
    QString logId;
    std::optional<QString> workType; // trade or company
    std::optional<QString> name;
    std::optional<QString> signature; // base64 PNG
    int sortOrder = 0;

    static const ChildRowSpec<SafetyCouncilAttendee>& rows(); // strict
    static SafetyCouncilAttendee fromMap(const QJsonObject& row);
    // log_id, work_type, name, signature (null when none), sort_order.
    QJsonObject toInsert() const;

    bool operator==(const SafetyCouncilAttendee&) const = default;
};

} // namespace veltaro
