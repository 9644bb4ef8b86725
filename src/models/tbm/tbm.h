#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

template <typename Record>
class ChildRowSpec;

// One tool-box meeting log ("TBM 일지"): a row of tbm_logs. pdf_url belongs to the tablet
// application, which renders its own PDF; this program reads it and never writes it.
struct TbmLog {
    static inline const QString table = QStringLiteral("tbm_logs");

    QString id; // "" before the row is inserted
    std::optional<QString> siteId;
    std::optional<QString> siteName;
    std::optional<QDate> tbmDate;
    std::optional<QString> workCompany;
    std::optional<QString> workName;
    std::optional<QString> location;
    std::optional<QString> execTime;
    std::optional<QString> focusHazard;
    std::optional<QString> notice;
    std::optional<QString> leaderName;
    std::optional<QString> leaderSign; // base64 PNG
    std::optional<QString> workerRepName;
    std::optional<QString> workerRepSign; // base64 PNG
    bool isDraft = false;
    std::optional<QString> pdfUrl;

    // Throws json::RowFormatError without a text id or with a present value of the wrong
    // type. A tbm_date text that is no date reads as none; is_draft is true only for true.
    static TbmLog fromMap(const QJsonObject& row);
    // The columns written on insert and update, in the order of insertKeys(); site_id and
    // tbm_date only when set, so an update leaves them alone; never id or pdf_url.
    QJsonObject toInsert() const;
    static const QStringList& insertKeys();

    bool operator==(const TbmLog&) const = default;
};

// A hazard and its countermeasure (tbm_pairs).
struct TbmPair {
    static inline const QString table = QStringLiteral("tbm_pairs");

    QString id;
    QString tbmLogId;
    std::optional<QString> susiItemId; // the ad-hoc assessment line it was drawn from
    std::optional<QString> cause;
    std::optional<QString> measure;
    int sortOrder = 0;

    static const ChildRowSpec<TbmPair>& rows(); // strict
    static TbmPair fromMap(const QJsonObject& row);
    // tbm_log_id, susi_item_id, cause, measure, sort_order; nulls as null.
    QJsonObject toInsert() const;

    bool operator==(const TbmPair&) const = default;
};

// A potential hazard (tbm_potentials).
struct TbmPotential {
    static inline const QString table = QStringLiteral("tbm_potentials");

    QString id;
    QString tbmLogId;
    std::optional<QString> susiItemId;
    std::optional<QString> content;
    int sortOrder = 0;

    static const ChildRowSpec<TbmPotential>& rows(); // strict
    static TbmPotential fromMap(const QJsonObject& row);
    QJsonObject toInsert() const;

    bool operator==(const TbmPotential&) const = default;
};

// A signed attendee (tbm_attendees).
struct TbmAttendee {
    static inline const QString table = QStringLiteral("tbm_attendees");

    QString id;
    QString tbmLogId;
    std::optional<QString> workType;
    std::optional<QString> name;
    std::optional<QString> signature; // base64 PNG
    int sortOrder = 0;

    static const ChildRowSpec<TbmAttendee>& rows(); // strict
    static TbmAttendee fromMap(const QJsonObject& row);
    // tbm_log_id, work_type, name, signature (only when held), sort_order.
    QJsonObject toInsert() const;

    bool operator==(const TbmAttendee&) const = default;
};

} // namespace veltaro
