/*
 * Keeps a ledger of the archive runs still owed, one record per project, account and document, and
 * mirrors it to a JSON file once a path is set. starting() opens a record, failed() marks it and
 * may keep a closure to run it again, and landed() or refused() removes it. retryOwed() copies the
 * signed-in account's records and runs them one by one through ArchiveQueue without holding the
 * ledger lock. All of this shares the single Ledger behind its mutex, and signals are posted to
 * the notifier's thread after the lock is released.
 */
#include "services/archive/archive_retry.h"

#include "platform/async/async.h"
#include "platform/backend/backend.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_queue.h"
#include "services/archive/archive_rebuild.h"
#include "services/archive/archive_registry.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>
#include <atomic>
#include <mutex>

namespace veltaro {

namespace {

// loadLocked() and owedFor() fill this by position, so a field added or moved here must change
// there too. `again` is not written to the file, so a record read back has it empty and is rebuilt
// from storage.
struct Owed {
    QString docType;
    QString docId;
    QString siteId;
    QString title;
    QString userId;
    QString project;
    QDateTime since;
    bool failed = false;         // a run failed and the window was told
    std::function<void()> again; // the failed run itself, while this program lives
};

// Each field is guarded by `lock`; saveLocked(), loadLocked() and owedOf() expect the caller to
// hold it already.
struct Ledger {
    std::mutex lock;
    QHash<QString, Owed> owed;
    QString path;
    // Counts failed records filed since the last allLanded signal; forget() reports it and sets it
    // back to zero once no failed record is left, whichever account owns it.
    int landedSinceFailure = 0;
};

Ledger& ledger()
{
    static Ledger instance;
    return instance;
}

// Held true while retryOwed() works, so two callers do not run the same records at once.
std::atomic<bool> retrying{false};

// Who asks of which project: owed runs are theirs alone.
struct Account {
    QString userId;
    QString project;
    bool known() const { return !userId.isEmpty(); }
};

// Gives an account whose known() is false before the backend is initialized or when nobody is
// signed in. In the second case the project is still filled, which landed() relies on.
Account currentAccount()
{
    if (!Backend::isInitialized())
        return {};
    return {AuthService::currentUserId().value_or(QString()), Backend::client().baseUrl().toString()};
}

// Project P, user u1, type daily and document 7 give "P|u1|daily|7", so two accounts that owe the
// same document have separate records.
QString keyOf(const Account& account, const QString& docType, const QString& docId)
{
    return account.project + QLatin1Char('|') + account.userId + QLatin1Char('|') + docType + QLatin1Char('|') + docId;
}

QString keyOf(const Owed& owed) { return keyOf({owed.userId, owed.project}, owed.docType, owed.docId); }

// An unknown account owns nothing, so a retry while signed out finds no work.
bool belongsTo(const Owed& owed, const Account& account)
{
    return account.known() && owed.userId == account.userId && owed.project == account.project;
}

// Written whole on every change, so a kill at any moment leaves the old ledger or the new.
void saveLocked(const Ledger& l)
{
    if (l.path.isEmpty())
        return;
    QJsonArray rows;
    for (const Owed& owed : l.owed)
        rows.append(QJsonObject{{QStringLiteral("doc_type"), owed.docType},
                                {QStringLiteral("doc_id"), owed.docId},
                                {QStringLiteral("site_id"), owed.siteId},
                                {QStringLiteral("title"), owed.title},
                                {QStringLiteral("user_id"), owed.userId},
                                {QStringLiteral("project"), owed.project},
                                {QStringLiteral("since"), owed.since.toString(Qt::ISODateWithMs)},
                                {QStringLiteral("failed"), owed.failed}});
    // QSaveFile does not create missing folders, so the path is made first.
    QDir().mkpath(QFileInfo(l.path).absolutePath());
    // QSaveFile replaces the target only at commit(), so a failed write leaves the previous file.
    // The failure is only logged: the record stays in memory and the next change writes the whole
    // ledger again.
    QSaveFile file(l.path);
    if (!file.open(QIODevice::WriteOnly)
        || file.write(QJsonDocument(QJsonObject{{QStringLiteral("owed"), rows}}).toJson()) < 0 || !file.commit())
        qWarning().noquote() << QStringLiteral("보관 재시도 목록을 쓰지 못했습니다: ") + l.path;
}

// Adds the file's rows to what is in memory; a row with the same key replaces the record there. A
// missing file or unparsable JSON adds nothing.
void loadLocked(Ledger& l)
{
    QFile file(l.path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    const QJsonValue rows = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("owed"));
    for (const QJsonValue& value : rows.toArray()) {
        const QJsonObject row = value.toObject();
        Owed owed{row.value(QStringLiteral("doc_type")).toString(),
                  row.value(QStringLiteral("doc_id")).toString(),
                  row.value(QStringLiteral("site_id")).toString(),
                  row.value(QStringLiteral("title")).toString(),
                  row.value(QStringLiteral("user_id")).toString(),
                  row.value(QStringLiteral("project")).toString(),
                  QDateTime::fromString(row.value(QStringLiteral("since")).toString(), Qt::ISODateWithMs),
                  row.value(QStringLiteral("failed")).toBool(),
                  {}};
        // Without a type, id or user a row could be neither matched to an account nor rebuilt.
        // Once skipped, it is gone from the file at the next save.
        if (owed.docType.isEmpty() || owed.docId.isEmpty() || owed.userId.isEmpty())
            continue;
        l.owed.insert(keyOf(owed), owed);
    }
}

int owedOf(const Ledger& l, const Account& account)
{
    int count = 0;
    for (const Owed& owed : l.owed)
        count += belongsTo(owed, account);
    return count;
}

// A QObject belongs to the thread that creates it, and the first use may come from a worker.
// Moving it to the application's thread makes queued calls run there.
ArchiveRetryNotifier* makeNotifier()
{
    auto* notifier = new ArchiveRetryNotifier;
    if (QCoreApplication* app = QCoreApplication::instance())
        notifier->moveToThread(app->thread());
    return notifier;
}

// Told on the UI thread after what is already posted there (a save's own answer first).
template <typename Emit>
void tell(Emit emitIt)
{
    // The callable is captured by value because it runs after the caller has returned.
    ArchiveRetryNotifier* notifier = &ArchiveRetry::notifier();
    QMetaObject::invokeMethod(
        notifier, [notifier, emitIt] { emitIt(notifier); }, Qt::QueuedConnection);
}

// A document of the ledger filed, or gone: the window hears once every failed one is filed.
void forget(const QString& key)
{
    Ledger& l = ledger();
    std::optional<int> filed;
    {
        const std::lock_guard guard(l.lock);
        const auto it = l.owed.constFind(key);
        // Already removed, for instance when the same document lands twice, so nothing is counted
        // again.
        if (it == l.owed.constEnd())
            return;
        // Read before the erase, which invalidates the iterator.
        const bool wasFailed = it->failed;
        l.owed.erase(it);
        saveLocked(l);
        // With A and B both failed, filing A raises the count to 1 and stays silent; filing B
        // makes it 2, tells allLanded(2) and resets it. Runs that never failed are not counted.
        if (wasFailed) {
            ++l.landedSinceFailure;
            const bool anyFailed = std::any_of(l.owed.cbegin(), l.owed.cend(), [](const Owed& o) { return o.failed; });
            if (!anyFailed) {
                filed = l.landedSinceFailure;
                l.landedSinceFailure = 0;
            }
        }
    }
    if (filed)
        tell([n = *filed](ArchiveRetryNotifier* notifier) { emit notifier->allLanded(n); });
}

void markFailed(const QString& key, const Owed& fallback, const QString& reason, std::function<void()> again)
{
    Ledger& l = ledger();
    int owed = 0;
    QString title;
    {
        const std::lock_guard guard(l.lock);
        // operator[] creates an empty record when none exists for the key; the empty docType
        // reveals that, and the fallback fills it.
        Owed& item = l.owed[key];
        if (item.docType.isEmpty())
            item = fallback;
        item.failed = true;
        // An empty `again` leaves a closure kept earlier in place.
        if (again)
            item.again = std::move(again);
        title = item.title;
        saveLocked(l);
        // Counted for the record's own account, which need not be the one signed in by now.
        owed = owedOf(l, {item.userId, item.project});
    }
    qWarning().noquote() << QStringLiteral("보관함 반영 실패 [%1]: %2").arg(title, reason);
    tell([title, reason, owed](ArchiveRetryNotifier* notifier) { emit notifier->failed(title, reason, owed); });
}

Owed owedFor(const ArchiveEntry& entry, const Account& account)
{
    const QString title = entry.title.isEmpty() ? entry.docType : entry.title;
    return {entry.docType,   entry.sourceDocId,       entry.siteId, title, account.userId,
            account.project, Clock::instance().now(), false,        {}};
}

} // namespace

// Records already in memory stay and reach the new file at the next change. The path must be set
// before loading, which reads from it.
void ArchiveRetry::setLedgerFile(const QString& path)
{
    Ledger& l = ledger();
    const std::lock_guard guard(l.lock);
    l.path = path;
    loadLocked(l);
}

void ArchiveRetry::starting(const ArchiveEntry& entry)
{
    const Account account = currentAccount();
    if (!account.known() || entry.sourceDocId.isEmpty())
        return;
    Ledger& l = ledger();
    const std::lock_guard guard(l.lock);
    const QString key = keyOf(account, entry.docType, entry.sourceDocId);
    // An existing record is kept as it is. Replacing it would lose its failed mark and closure,
    // and forget() would then not count it as filed.
    if (l.owed.contains(key))
        return;
    l.owed.insert(key, owedFor(entry, account));
    saveLocked(l);
}

void ArchiveRetry::landed(const ArchiveEntry& entry)
{
    // Filed, whoever asked for it on this project (an account may have signed out meanwhile).
    const QString project = currentAccount().project;
    // Keys are gathered first because forget() takes the same non-recursive mutex and erases from
    // the hash being walked. If two users owe the same document, one landing clears both records.
    QStringList keys;
    {
        Ledger& l = ledger();
        const std::lock_guard guard(l.lock);
        for (auto it = l.owed.cbegin(); it != l.owed.cend(); ++it)
            if (it->project == project && it->docType == entry.docType && it->docId == entry.sourceDocId)
                keys.append(it.key());
    }
    for (const QString& key : std::as_const(keys))
        forget(key);
}

void ArchiveRetry::failed(const ArchiveEntry& entry, const QString& reason, std::function<void()> again)
{
    const Account account = currentAccount();
    // With nobody signed in there is no owner for the record, so nothing is stored and no signal
    // is sent.
    if (!account.known())
        return;
    markFailed(keyOf(account, entry.docType, entry.sourceDocId), owedFor(entry, account), reason, std::move(again));
}

void ArchiveRetry::refused(const ArchiveEntry& entry, const QString& reason)
{
    const Account account = currentAccount();
    if (!account.known())
        return;
    {
        // Dropped, not filed: the window hears no "filed" of it.
        Ledger& l = ledger();
        const std::lock_guard guard(l.lock);
        if (l.owed.remove(keyOf(account, entry.docType, entry.sourceDocId)) > 0)
            saveLocked(l);
    }
    const QString title = entry.title.isEmpty() ? entry.docType : entry.title;
    qWarning().noquote() << QStringLiteral("보관함 반영 거부 [%1]: %2").arg(title, reason);
    tell([title, reason](ArchiveRetryNotifier* notifier) { emit notifier->refused(title, reason); });
}

int ArchiveRetry::retryOwed()
{
    // exchange() returns the previous value, so a second caller gets the current count at once
    // instead of waiting for the running retry.
    if (retrying.exchange(true))
        return owedCount();
    const Account account = currentAccount();
    // Copies let the lock go before the runs start; markFailed() and forget() take it again below.
    QList<Owed> due;
    {
        Ledger& l = ledger();
        const std::lock_guard guard(l.lock);
        for (const Owed& owed : std::as_const(l.owed))
            if (belongsTo(owed, account))
                due.append(owed);
    }
    for (const Owed& owed : std::as_const(due)) {
        // The run that failed, as it was; after a restart, the document as stored.
        if (owed.again) {
            // The closure's result is not read here; its record changes only through landed(),
            // failed() or refused().
            ArchiveQueue::runInTurn(owed.docType, owed.docId, owed.again);
            continue;
        }
        // Starts as failed so that an exception in the rebuild leaves it so, with the caught text
        // replacing the default reason.
        StoredRebuild outcome = StoredRebuild::failed;
        QString reason = QStringLiteral("문서를 다시 만들지 못했습니다");
        // The block captures locals by reference, so it relies on runInTurn() returning only after
        // the block has run.
        ArchiveQueue::runInTurn(owed.docType, owed.docId, [&] {
            try {
                outcome = rebuildOne(ArchiveRegistry::rebuildBlocks(), owed.docType, owed.docId);
            } catch (...) {
                reason = errorText(std::current_exception());
            }
        });
        if (outcome == StoredRebuild::failed)
            markFailed(keyOf(owed), owed, reason, {});
        else
            forget(keyOf(owed));
    }
    retrying = false;
    return owedCount();
}

int ArchiveRetry::owedCount()
{
    Ledger& l = ledger();
    const std::lock_guard guard(l.lock);
    return owedOf(l, currentAccount());
}

ArchiveRetryNotifier& ArchiveRetry::notifier()
{
    static ArchiveRetryNotifier* notifier = makeNotifier();
    return *notifier;
}

// Clearing the path stops later saves; a ledger file already on disk is not deleted.
void ArchiveRetry::resetForTesting()
{
    Ledger& l = ledger();
    const std::lock_guard guard(l.lock);
    l.owed.clear();
    l.path.clear();
    l.landedSinceFailure = 0;
}

} // namespace veltaro

#include "moc_archive_retry.cpp"
