/*
 * Raises the counter on the calling thread and emits `changed` on the counter's own.
 */
#include "services/kit/revision_counter.h"

#include <QCoreApplication>

namespace veltaro {

void RevisionCounter::bump()
{
    // Kept in a local so that a queued signal carries its own bump's number, not a later one.
    const int now = ++value_;
    QMetaObject::invokeMethod(
        this, [this, now] { emit changed(now); }, Qt::AutoConnection);
}

RevisionCounter* RevisionCounter::makeOnUiThread()
{
    auto* counter = new RevisionCounter;
    if (QCoreApplication* app = QCoreApplication::instance())
        counter->moveToThread(app->thread());
    return counter;
}

} // namespace veltaro

#include "moc_revision_counter.cpp"
