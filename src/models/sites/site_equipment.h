#pragma once

#include <QJsonObject>
#include <QMap>
#include <QString>
#include <QStringList>

namespace veltaro {

// One row of `site_equipments`: a machine registered on a site, with its specs (technical data)
// ("제원") kept in the `specs` JSON as {name, fields, values}.
struct SiteEquipment {
    QString id;
    QString equipType;
    QString equipLabel;
    QString name;
    QStringList fields;
    QMap<QString, QString> values;

    // Tolerant: `specs` may be an object or JSON text of one; anything else reads as
    // empty. An object without fields and values is read in its flat form (every other
    // key a title).
    static SiteEquipment fromMap(const QJsonObject& row);
    // {name, fields, values} as stored.
    static QJsonObject specsJson(const QString& name, const QStringList& fields, const QMap<QString, QString>& values);

    // The name; else the model title's value; else the kind's label.
    QString displayName() const;
    // Maker, registration, up to two further titles and the inspection date, " · " between.
    QString summary() const;

    bool operator==(const SiteEquipment&) const = default;
};

} // namespace veltaro
