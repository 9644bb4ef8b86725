#pragma once

#include "services/archive/archive_queue.h"
#include "support/wait.h"

namespace veltaro::test {

// Waits until every archive asked for is filed: a save's archive is built on a worker after
// the save has ended, later still on a loaded machine.
inline bool archivesFiled()
{
    return waitUntil([] { return ArchiveQueue::idleForTesting(); });
}

} // namespace veltaro::test
