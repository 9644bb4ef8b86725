/*
 * Looks icons up by key in a table kept until the process ends, running make only when no stored
 * icon can be used.
 */
#include "widgets/icon_cache.h"

#include <QCoreApplication>
#include <QHash>
#include <QThread>

namespace veltaro {

QIcon sharedIcon(const QString& key, const std::function<QIcon()>& make)
{
    const QCoreApplication* app = QCoreApplication::instance();
    // The table has no lock, so other threads never touch it.
    if (!app || QThread::currentThread() != app->thread())
        return make();
    static QHash<QString, QIcon> icons;
    if (const auto found = icons.constFind(key); found != icons.constEnd())
        return *found;
    return *icons.insert(key, make());
}

} // namespace veltaro
