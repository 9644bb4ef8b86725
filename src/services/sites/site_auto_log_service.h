#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro {

// The per-site automatic-mode switches of the two daily documents (`site_auto_log`).
// Nothing here catches: failures reach the caller.
class SiteAutoLogService {
public:
    // The archive's type names, byte for byte (the middle dot is U+00B7).
    static inline const QString safetyWorkLogType = QStringLiteral("안전업무일지");
    static inline const QString dailyCheckType = QStringLiteral("일일안전·순회점검");

    // True only when the stored flag is true; no row, false or null read as off.
    static bool get(const QString& siteId, const QString& docType);
    // Upserts on (site_id, doc_type). updated_at carries its offset, so the day the mode was
    // switched reads the same wherever the row is read.
    static void setEnabled(const QString& siteId, const QString& docType, bool enabled);
    // site_id, doc_type and updated_at of every switched-on row, over all sites.
    static QList<QJsonObject> listEnabled();
};

} // namespace veltaro
