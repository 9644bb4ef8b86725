#include "services/archive/archive_queue.h"

#include "platform/async/async.h"

#include <QDebug>
#include <QHash>
#include <QList>
#include <QThreadPool>

#include <condition_variable>
#include <mutex>
#include <optional>

namespace veltaro {

namespace {

using Job = std::function<void()>;

// The documents with a run under way, each with the run owed after it.
std::mutex turnsLock;
std::condition_variable turnEnded;
QHash<QString, std::optional<Job>>& turns()
{
    static QHash<QString, std::optional<Job>> running;
    return running;
}

// The document whose run this thread is running.
thread_local QString runningHere;

QString keyOf(const QString& docType, const QString& docId) { return docType + QLatin1Char('/') + docId; }

void runAs(const QString& key, const Job& job)
{
    const QString outer = runningHere;
    runningHere = key;
    try {
        job();
    } catch (...) {
        // Archives log their own failures; a throw here must not end the turn unseen.
        qWarning().noquote()
            << QStringLiteral("보관 허브 실행 실패 [%1]: %2").arg(key, errorText(std::current_exception()));
    }
    runningHere = outer;
}

// A run of `key` ended: answers the owed run, or ends the document's turn.
std::optional<Job> takeOwedOrEnd(const QString& key)
{
    const std::lock_guard lock(turnsLock);
    std::optional<Job>& owed = turns()[key];
    if (owed) {
        std::optional<Job> next = std::move(owed);
        owed.reset();
        return next;
    }
    turns().remove(key);
    turnEnded.notify_all();
    return std::nullopt;
}

bool held = false;                       // under turnsLock
QList<std::pair<QString, Job>> heldRuns; // under turnsLock

void runOnWorker(const QString& key, Job job)
{
    {
        const std::lock_guard lock(turnsLock);
        if (held) {
            heldRuns.append({key, std::move(job)});
            return;
        }
    }
    runDetached([key, job = std::move(job)] {
        std::optional<Job> next = job;
        while (next) {
            runAs(key, *next);
            next = takeOwedOrEnd(key);
        }
    });
}

} // namespace

void ArchiveQueue::holdForTesting(bool hold)
{
    QList<std::pair<QString, Job>> released;
    {
        const std::lock_guard lock(turnsLock);
        held = hold;
        if (!hold)
            released.swap(heldRuns);
    }
    for (auto& [key, job] : released)
        runOnWorker(key, std::move(job));
}

bool ArchiveQueue::idleForTesting()
{
    const std::lock_guard lock(turnsLock);
    return turns().isEmpty();
}

void ArchiveQueue::request(const QString& docType, const QString& docId, std::function<void()> job)
{
    const QString key = keyOf(docType, docId);
    {
        const std::lock_guard lock(turnsLock);
        if (const auto it = turns().find(key); it != turns().end()) {
            *it = std::move(job);
            return;
        }
        turns().insert(key, std::nullopt);
    }
    runOnWorker(key, std::move(job));
}

void ArchiveQueue::runInTurn(const QString& docType, const QString& docId, const std::function<void()>& job)
{
    const QString key = keyOf(docType, docId);
    if (runningHere == key) {
        job();
        return;
    }
    {
        std::unique_lock lock(turnsLock);
        if (turns().contains(key)) {
            // The run under way may still wait for a pool thread: this one lends its place.
            QThreadPool::globalInstance()->releaseThread();
            turnEnded.wait(lock, [&] { return !turns().contains(key); });
            QThreadPool::globalInstance()->reserveThread();
        }
        turns().insert(key, std::nullopt);
    }
    runAs(key, job);
    if (std::optional<Job> next = takeOwedOrEnd(key))
        runOnWorker(key, std::move(*next));
}

} // namespace veltaro
