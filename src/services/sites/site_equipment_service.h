#pragma once

#include "models/sites/site_equipment.h"

#include <QList>

namespace veltaro {

// Reads and writes of `site_equipments`; rows are deleted outright. Failures reach the caller.
class SiteEquipmentService {
public:
    // Most recently updated first.
    static QList<SiteEquipment> listBySite(const QString& siteId);
    // Returns the new entry's id.
    static QString create(const QString& siteId, const QString& equipType, const QString& equipLabel,
                          const QString& name, const QStringList& fields, const QMap<QString, QString>& values);
    // Rewrites the specs only.
    static void update(const QString& id, const QString& name, const QStringList& fields,
                       const QMap<QString, QString>& values);
    // Rewrites the specs together with the kind, for an entry whose kind was changed.
    static void updateWithType(const QString& id, const QString& equipType, const QString& equipLabel,
                               const QString& name, const QStringList& fields, const QMap<QString, QString>& values);
    static void remove(const QString& id);
};

} // namespace veltaro
