#pragma once

#include <QHash>
#include <QString>

namespace veltaro::embedded {

// Slows down password guessing: after a few failed sign-ins for one account, or many from
// one address, each further try must wait twice as long as the one before (up to 15
// minutes). A success clears the account's record; a quiet hour clears any record.
// Times are seconds since the epoch from the caller's clock. Not thread-safe.
class SignInThrottle {
public:
    static constexpr int kFreeAccountFailures = 5;
    static constexpr int kFreeAddressFailures = 20;
    static constexpr qint64 kMaxDelaySecs = 15 * 60;
    static constexpr qint64 kForgetAfterSecs = 60 * 60;

    // Seconds before `account` may be tried again from `address`; 0: now.
    qint64 waitSeconds(const QString& account, const QString& address, qint64 now) const;
    void failed(const QString& account, const QString& address, qint64 now);
    void succeeded(const QString& account);

private:
    struct Record {
        int failures = 0;
        qint64 last = 0;
    };
    static qint64 waitFor(const QHash<QString, Record>& records, const QString& key, int free, qint64 now);
    static void add(QHash<QString, Record>& records, const QString& key, qint64 now);

    QHash<QString, Record> accounts_;
    QHash<QString, Record> addresses_;
};

} // namespace veltaro::embedded
