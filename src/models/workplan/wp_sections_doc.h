#pragma once

#include "constants/workplan/work_plan_type.h"
#include "models/workplan/sign_record.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace veltaro {

// One person column of a personCharge table; the name row carries the signature.
struct WpPerson {
    QString name;
    QString qual;
    QString affil;
    QString contact;
    std::optional<SignRecord> sign;
    bool operator==(const WpPerson&) const = default;
};

// One line of a label/value table; the name is fixed for the line.
struct WpSpecRow {
    QString name;
    QString value;
    bool operator==(const WpSpecRow&) const = default;
};

// A stored picture: public URL and object path, each none when cleared.
struct WpImageRef {
    std::optional<QString> url;
    std::optional<QString> path;
    bool isEmpty() const { return !url || url->isEmpty(); }
    bool operator==(const WpImageRef&) const = default;
};

struct WpLiftRow {
    bool selected = false;
    QString name;
    QString spec;
    QString qty;
    QString load;
    bool operator==(const WpLiftRow&) const = default;
};

struct WpLiftData {
    QString ratedLoad;
    QString targetLoad;
    QList<WpLiftRow> rows;
    bool operator==(const WpLiftData&) const = default;
};

inline const QString wpGood = QStringLiteral("good");
inline const QString wpBad = QStringLiteral("bad");

struct WpCheckRow {
    QString item;
    QString result = wpGood; // "good", "bad", or whatever another client stored
    QString note;
    bool operator==(const WpCheckRow&) const = default;
};

struct WpAttachRow {
    QString label;
    bool checked = false;
    bool operator==(const WpAttachRow&) const = default;
};

// The content of one section; its block decides which members it uses.
struct WpSectionData {
    std::array<WpPerson, 3> persons; // personCharge: c1, c2, c3
    QList<WpSpecRow> specRows;       // inputTable
    WpImageRef image;                // imageBox
    QList<WpImageRef> images;        // multiImage
    WpLiftData lift;                 // liftCapacity
    QList<WpCheckRow> checks;        // checkList
    QStringList items;               // itemList
    QList<WpAttachRow> attachments;  // attachList
    WpImageRef route;                // routeCapacity
    WpImageRef capacity;             // routeCapacity
    QStringList install;             // installDismantle
    QStringList dismantle;           // installDismantle
    bool operator==(const WpSectionData&) const = default;
};

// The approval seats of a plan, in their printed order.
enum class WpSeat { writer, manager, supervisor };
inline constexpr std::array<WpSeat, 3> wpSeats{WpSeat::writer, WpSeat::manager, WpSeat::supervisor};
// "writer", "manager", "supervisor": the keys of "_approval".
QString seatKey(WpSeat seat);

// The `sections` JSON of a work plan as the editor edits it: every section of the plan's
// kind, the three approval seats and the headcount written beside the work company.
class WpSectionsDoc {
public:
    // The recipe's rows, no seats, no headcount.
    static WpSectionsDoc defaults(const WorkPlanType& kind);
    // The stored document read for `kind`; entries of other kinds are ignored, an empty list
    // reads as the recipe's defaults, a value of the wrong type as missing.
    static WpSectionsDoc read(const WorkPlanType& kind, const QJsonObject& saved);
    // Every section of `kind` in its order, "_approval" when a seat is held, "_headcount".
    QJsonObject write(const WorkPlanType& kind) const;

    // The section's content; an empty one for a key the document does not hold.
    WpSectionData& section(const QString& key) { return sections_[key]; }
    const WpSectionData& section(const QString& key) const;

    std::optional<SignRecord>& seat(WpSeat seat) { return seats_[static_cast<size_t>(seat)]; }
    const std::optional<SignRecord>& seat(WpSeat seat) const { return seats_[static_cast<size_t>(seat)]; }

    QString headcount;

    // The three default rigging lines of a lifting table.
    static QList<WpLiftRow> defaultLiftRows();

private:
    QMap<QString, WpSectionData> sections_;
    std::array<std::optional<SignRecord>, 3> seats_;
};

} // namespace veltaro
