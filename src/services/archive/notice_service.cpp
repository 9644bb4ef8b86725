/*
 * Reads and writes notices and their attachments, with the file contents in a storage bucket and
 * the rest in two tables. Updates and deletes ask for the changed ids back, and requireChangedRow
 * turns an empty answer into an exception, since the backend reports a write that matched no row
 * as a success. An attachment's storage_path links its row to its object: uploading stores the
 * object before the row, and deleting removes the object before the row. downloadToFolder builds
 * on downloadBytes and handles failures per file, whereas the other operations let them through to
 * the caller.
 */
#include "services/archive/notice_service.h"

#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"
#include "platform/async/async.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "services/accounts/auth_service.h"
#include "services/archive/attachment_key.h"
#include "services/kit/row_columns.h"
#include "services/kit/row_writes.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QRandomGenerator>
#include <QSet>

#include <stdexcept>

namespace veltaro {

namespace {

// Creating and updating share these four columns. Author columns do not belong here, or each edit
// would overwrite them.
QJsonObject noticeValues(const QString& title, const QString& body, NoticeImportance importance, bool isPinned)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("importance"), noticeImportanceValue(importance)},
            {QStringLiteral("is_pinned"), isPinned}};
}

// "a.pdf" -> "a (2).pdf"; a name without an extension gets the number at its end.
QString numberedName(const QString& name, int n)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral(" (%1)").arg(n);
    // The number goes before the last dot: "a.tar.gz" becomes "a.tar (2).gz". A dot at position 0
    // does not start an extension, so ".env" becomes ".env (2)", as does a name without a dot
    // (position -1) such as "README (2)".
    return dot > 0 ? name.left(dot) + suffix + name.mid(dot) : name + suffix;
}

// The path for `name` in `folder` that no earlier file of this run has taken.
QString pathNotTakenThisRun(const QString& folder, const QString& name, QSet<QString>& taken)
{
    QString path = pathInsideFolder(folder, name);
    // Numbers are added to the name as pathInsideFolder left it, and each try starts from that
    // same name, so a third "a.pdf" becomes "a (3).pdf" and not "a (2) (3).pdf".
    const QString cleaned = QFileInfo(path).fileName();
    // Paths are compared case-folded, because "A.pdf" and "a.pdf" are one file on a
    // case-insensitive file system. The loop also steps over a number already taken by a file
    // really named "a (2).pdf". Files on disk are not looked at, so those from earlier runs get
    // replaced.
    for (int n = 2; taken.contains(path.toCaseFolded()); ++n)
        path = pathInsideFolder(folder, numberedName(cleaned, n));
    taken.insert(path.toCaseFolded());
    return path;
}

// Row-level rules filter out rows the account may not change instead of raising an error, so an
// empty answer covers both a refusal and a missing id. The query must therefore end in a select,
// as its callers' queries do.
void requireChangedRow(const QJsonArray& changed, const QString& message)
{
    if (changed.isEmpty())
        throw std::runtime_error(message.toStdString());
}
} // namespace

QList<Notice> NoticeService::listNotices()
{
    // The order of the two sort keys matters: the pinned flag groups the notices first, and the
    // creation time sorts only within each group.
    const QJsonArray rows = Backend::client()
                                .from(table)
                                .select()
                                .isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("is_pinned"), false, NullsOrder::Last)
                                .order(QStringLiteral("created_at"), false, NullsOrder::Last)
                                .execute();
    QList<Notice> notices;
    notices.reserve(rows.size());
    for (const QJsonValue& row : rows)
        notices.append(Notice::fromJson(row.toObject()));
    return notices;
}

QList<NoticeAttachment> NoticeService::listAttachments(const QString& noticeId)
{
    const QJsonArray rows = Backend::client()
                                .from(attachmentsTable)
                                .select()
                                .eq(QStringLiteral("notice_id"), noticeId)
                                .order(QStringLiteral("created_at"), true, NullsOrder::Last)
                                .execute();
    QList<NoticeAttachment> attachments;
    attachments.reserve(rows.size());
    for (const QJsonValue& row : rows)
        attachments.append(NoticeAttachment::fromJson(row.toObject()));
    return attachments;
}

QString NoticeService::createNotice(const QString& title, const QString& body, NoticeImportance importance,
                                    bool isPinned)
{
    QJsonObject row = noticeValues(title, body, importance, isPinned);
    row.insert(QStringLiteral("created_by"), json::orNull(AuthService::currentUserId()));
    const std::optional<Profile> profile = AuthService::currentProfile();
    // The display name is copied into the row, so a later change of the profile does not alter it
    // here. Without a profile the column is written as JSON null.
    row.insert(QStringLiteral("created_by_name"), profile ? QJsonValue(profile->displayName) : QJsonValue());
    const QJsonObject inserted = Backend::client().from(table).insert(row).select(column_name::id).single();
    return inserted.value(column_name::id).toString();
}

void NoticeService::updateNotice(const QString& noticeId, const QString& title, const QString& body,
                                 NoticeImportance importance, bool isPinned)
{
    requireChangedRow(Backend::client()
                          .from(table)
                          .update(noticeValues(title, body, importance, isPinned))
                          .eq(column_name::id, noticeId)
                          .select(column_name::id)
                          .execute(),
                      notUpdatedMessage);
}

void NoticeService::softDelete(const QString& noticeId)
{
    // The conversion to UTC comes before formatting, so 10:00 at +09:00 is stored as 01:00 with a
    // "Z". Any value in this column hides the notice from listNotices.
    const QString nowUtc = Clock::instance().now().toUTC().toString(Qt::ISODateWithMs);
    requireChangedRow(Backend::client()
                          .from(table)
                          .update({{QStringLiteral("deleted_at"), nowUtc}})
                          .eq(column_name::id, noticeId)
                          .select(column_name::id)
                          .execute(),
                      notDeletedMessage);
}

NoticeAttachment NoticeService::uploadAttachment(const QString& noticeId, const PickedFile& file)
{
    // Must stay ahead of the upload, which dereferences the content.
    if (!file.bytes)
        throw std::runtime_error((unreadableFilePrefix + file.name).toStdString());
    const qint64 epochMs = Clock::instance().now().toMSecsSinceEpoch();
    // The upper bound is exclusive, giving 0 to 2147483647. Together with the time it keeps the
    // keys of equally named files apart even within one millisecond.
    const quint32 random = QRandomGenerator::global()->bounded(quint32(1) << 31);
    const QString key = noticeObjectKey(noticeId, epochMs, random, file.name);
    auto& db = Backend::client();
    // The final false forbids overwriting, so a key that already exists fails the upload. The row
    // is inserted only afterwards and so never names an object that was not stored.
    db.storage().from(bucket).upload(key, *file.bytes, QString(), QStringLiteral("3600"), false);
    const QJsonObject row{{QStringLiteral("notice_id"), noticeId},
                          {QStringLiteral("file_name"), file.name},
                          {QStringLiteral("storage_path"), key},
                          {QStringLiteral("size_bytes"), file.size}};
    return NoticeAttachment::fromJson(db.from(attachmentsTable).insert(row).select().single());
}

void NoticeService::deleteAttachment(const NoticeAttachment& attachment)
{
    auto& db = Backend::client();
    db.storage().from(bucket).remove({attachment.storagePath});
    // The storage answers a removal the rules refuse with an empty list, so the row decides.
    requireChangedRow(
        db.from(attachmentsTable).remove().eq(column_name::id, attachment.id).select(column_name::id).execute(),
        noRowChangedMessage);
}

QByteArray NoticeService::downloadBytes(const NoticeAttachment& attachment)
{
    return Backend::client().storage().from(bucket).download(attachment.storagePath);
}

FolderDownload NoticeService::downloadToFolder(const QString& folder, const QList<NoticeAttachment>& attachments)
{
    FolderDownload result;
    QSet<QString> taken;
    // Each attachment ends up either counted in saved or named in failedNames, so the two add up
    // to the size of the list.
    for (const NoticeAttachment& attachment : attachments) {
        try {
            const QByteArray bytes = downloadBytes(attachment);
            if (bytes.isEmpty()) {
                result.failedNames << attachment.fileName;
                continue;
            }
            // The path is claimed only after a non-empty fetch, so a failed download does not use
            // up a name. A failed write does keep its claim, and the next file of that name gets a
            // number.
            writeFileReplacing(pathNotTakenThisRun(folder, attachment.fileName, taken), bytes);
            ++result.saved;
        } catch (...) {
            qWarning().noquote() << QStringLiteral("NoticeService.downloadToFolder 실패:") << attachment.fileName
                                 << errorText(std::current_exception());
            // The stored name is reported, not the numbered one, so two failed files of the same
            // name appear twice.
            result.failedNames << attachment.fileName;
        }
    }
    return result;
}

QString FolderDownload::summary(const QString& folder) const
{
    // The names are filled in last, so a "%1" inside a file name is not taken for a placeholder.
    if (!failedNames.isEmpty())
        return QStringLiteral("%1개 저장, 실패 %2개 (%3)")
            .arg(saved)
            .arg(failedNames.size())
            .arg(failedNames.join(QStringLiteral(", ")));
    // An empty list of attachments also ends here, with a count of 0.
    return QStringLiteral("%1개 저장 완료 → %2").arg(saved).arg(QDir::toNativeSeparators(folder));
}

} // namespace veltaro
