#pragma once

#include "models/sites/worker_profile.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace veltaro {

// Worker profiles (worker_profiles) and their evidence files (bucket worker-docs).
// Synchronous and thread-safe; screens run the calls through runAsync. Every backend
// or storage error reaches the caller.
class WorkerProfileService {
public:
    static inline const QString table = QStringLiteral("worker_profiles");
    static inline const QString bucket = QStringLiteral("worker-docs");

    // Profiles of these sites (all sites when none are given), education date then
    // creation, newest first, undated last. An empty list asks nothing and gives nothing.
    static QList<WorkerProfile> list(const std::optional<QStringList>& siteIds);
    static QList<WorkerProfile> attendeesForLog(const QString& educationLogId);
    // Waiting profiles and the log's own attendees, never another log's.
    static QList<WorkerProfile> candidatesForLog(const std::optional<QString>& siteId, const QString& educationLogId);
    // The education log's row with its candidates on its site as candidatesForLog reads them,
    // in one request. The candidates are none when the log names no site it can be read
    // through: read them with candidatesForLog then.
    static std::pair<QJsonObject, std::optional<QList<WorkerProfile>>>
    educationLogWithCandidates(const QString& educationLogId);
    // Files the profile under the log's set key and makes it one of its attendees.
    static void moveToLog(const QString& profileId, const QString& educationLogId, const WorkerSetKey& logKey);
    // The columns moveToLog writes, for a save that files attendees with its log.
    static QJsonObject logFiling(const QString& educationLogId, const WorkerSetKey& logKey);
    // Takes the profile out of its education log; it waits again.
    static void assign(const QString& profileId);
    // The columns assign writes.
    static QJsonObject waiting();
    // A new profile of the source's person under another set key; returns its id.
    static QString clone(const WorkerProfile& source, const QString& companyName, int docNo, const QString& eduCategory,
                         const std::optional<QString>& educationLogId, std::optional<int> specialWorkNo,
                         const QDate& submitDate);
    static QString create(const WorkerProfile& profile);
    // Writes every column of the record except the education-log assignment, which
    // only moveToLog and assign change: the profile form neither shows nor edits it.
    static void update(const QString& profileId, const WorkerProfile& profile);
    static void softDelete(const QString& profileId);

    static QString uploadSignature(const QByteArray& png);
    static QString uploadPhoto(const QByteArray& bytes, const QString& fileName);

    // "photo/<ms>_<random>.<ext>": ext is the text after the last "." of the name, ASCII
    // letters and digits only, case kept; "photo/<ms>_<random>" when it is empty. The random
    // part (128 bits) keeps keys unguessable: the bucket serves public URLs.
    static QString photoObjectKey(qint64 epochMs, const QString& randomPart, const QString& fileName);
    static QString signatureObjectKey(qint64 epochMs, const QString& randomPart);
    // 32 lowercase hexadecimal digits from the system's secure random source.
    static QString randomKeyPart();
    // The columns update() writes.
    static QJsonObject updateRow(const WorkerProfile& profile);
};

} // namespace veltaro
