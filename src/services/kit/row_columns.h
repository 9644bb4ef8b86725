#pragma once

#include <QString>

// Column names that many tables have in common.
namespace veltaro::column_name {

inline const QString id = QStringLiteral("id");
inline const QString siteId = QStringLiteral("site_id");
inline const QString docType = QStringLiteral("doc_type");
inline const QString deletedAt = QStringLiteral("deleted_at");

} // namespace veltaro::column_name
