#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace veltaro {

struct ArchiveEntry;

// What the window shows of the archive's retries; signals arrive on the UI thread.
class ArchiveRetryNotifier : public QObject {
    Q_OBJECT
signals:
    // An archive run failed after its document was saved: the document's title, why, and how
    // many documents' archives are owed now.
    void failed(const QString& title, const QString& reason, int owed);
    // A retry filed every owed archive: how many it filed.
    void allLanded(int filed);
    // The account's rights refused an archive run: the document's title and why. Nothing is
    // owed, as asking again cannot succeed.
    void refused(const QString& title, const QString& reason);
};

// The archive runs owed after a save: a run that fails (the connection dropped after the save,
// the upload refused) is reported to the window and run again until it lands: at "다시 시도",
// by the home's automatic run every ten minutes and at the next start. An owed run is kept in
// a ledger file from the moment it is asked for until it lands, for the account and project that
// asked, so a program killed meanwhile still owes it at its next start; a retry after a restart
// builds the document again from what is stored, as the archive rebuild does, and reads only
// what the account may read. Thread-safe; never throws.
class ArchiveRetry {
public:
    // Where the ledger is kept (the program names a file per project at start-up); without one
    // the owed runs live as long as the program.
    static void setLedgerFile(const QString& path);

    // A run of the entry's document is asked for: owed until landed() says otherwise.
    static void starting(const ArchiveEntry& entry);
    static void landed(const ArchiveEntry& entry);
    // The run failed for `reason`. `again` runs the same build and upload once more (empty when
    // the run cannot be kept; the document is then built from what is stored).
    static void failed(const ArchiveEntry& entry, const QString& reason, std::function<void()> again);
    // The account's rights refused the run (a worker's save, where only the site's manager
    // files the archive): told once and no longer owed.
    static void refused(const ArchiveEntry& entry, const QString& reason);

    // Runs every owed archive of the signed-in account again, one after another (blocking).
    // Answers how many are still owed.
    static int retryOwed();
    // The signed-in account's owed archives.
    static int owedCount();

    static ArchiveRetryNotifier& notifier();
    // Forgets every owed run and the ledger file (tests).
    static void resetForTesting();
};

} // namespace veltaro
