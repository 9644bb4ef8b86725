#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro {

// One line of a company or equipment list: a name and a count, both text as typed.
struct AttItem {
    QString name;
    QString count;

    static AttItem fromJson(const QJsonObject& item);
    QJsonObject toJson() const;

    bool operator==(const AttItem&) const = default;
};

// One row of `site_attendance_defaults`: the figures a site's daily work log starts from.
struct SiteAttendanceDefaults {
    QString siteId;
    QString staffCount;
    QList<AttItem> companies;
    QList<AttItem> equipment;

    static SiteAttendanceDefaults fromMap(const QJsonObject& row);

    // A list column as stored: an array, or JSON text of one. Anything else reads as
    // empty; an element that is not an object reads as an empty line.
    static QList<AttItem> parseItems(const QJsonValue& value);
    static QJsonArray itemsToJson(const QList<AttItem>& items);

    bool operator==(const SiteAttendanceDefaults&) const = default;
};

} // namespace veltaro
