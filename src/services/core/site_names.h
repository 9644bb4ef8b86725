#pragma once

#include <QHash>
#include <QString>

namespace veltaro {

// Every live site's name by id ("" for a site without one): what lists across sites show.
QHash<QString, QString> liveSiteNames();

} // namespace veltaro
