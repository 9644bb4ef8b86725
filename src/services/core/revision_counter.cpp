/*
 * Raises the counter and emits that raised value, captured per call.
 */
#include "services/core/revision_counter.h"

namespace veltaro {

void RevisionCounter::bump()
{
    const int now = ++value_;
    QMetaObject::invokeMethod(this, [this, now] { emit changed(now); }, Qt::AutoConnection);
}

} // namespace veltaro
