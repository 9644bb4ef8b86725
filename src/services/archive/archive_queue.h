#pragma once

#include <QString>

#include <functional>

namespace veltaro {

// The archive runs of one document, one at a time, so an older build never lands after a
// newer one. A run asked for while one of the same document is under way is owed, and the
// asks that arrive meanwhile fold into that one run: the last one asked for, as it was asked
// after the newest write. Whoever finishes a run starts the owed one; nothing waits on a timer.
// A job that throws is logged and ends its run, never the turn.
class ArchiveQueue {
public:
    // Runs `job` on a worker thread now, or once after the run of the document under way.
    static void request(const QString& docType, const QString& docId, std::function<void()> job);
    // Runs `job` on this thread as soon as no run of the document is under way (at once when
    // this thread is that run); a run owed meanwhile starts after it on a worker thread.
    static void runInTurn(const QString& docType, const QString& docId, const std::function<void()>& job);

    // Tests: while held, runs requested wait and start when released, so that an action's
    // own requests can be counted apart from its archive's on a loaded machine.
    static void holdForTesting(bool held);
    // Tests: whether no run is under way, owed or held (every archive asked for is filed).
    static bool idleForTesting();
};

} // namespace veltaro
