#pragma once

#include <QHash>
#include <QString>

namespace veltaro {

// Every live site's name by id ("" for a site without one): what lists across sites show.
QHash<QString, QString> liveSiteNames();
// The name of the site, deleted or not; "" when there is no such site. Throws when the
// site cannot be read.
QString siteNameById(const QString& siteId);

} // namespace veltaro
