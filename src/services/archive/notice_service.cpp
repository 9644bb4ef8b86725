#include "services/archive/notice_service.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/archive/attachment_key.h"
#include "services/core/auth_service.h"

#include <QJsonArray>
#include <QRandomGenerator>

#include <stdexcept>

namespace veltaro {

namespace {
const QString kId = QStringLiteral("id");

QJsonValue orNull(const std::optional<QString>& text) { return text ? QJsonValue(*text) : QJsonValue(); }

QJsonObject noticeValues(const QString& title, const QString& body, NoticeImportance importance, bool isPinned)
{
    return {{QStringLiteral("title"), title},
            {QStringLiteral("body"), body},
            {QStringLiteral("importance"), noticeImportanceValue(importance)},
            {QStringLiteral("is_pinned"), isPinned}};
}

void requireChangedRow(const QJsonArray& changed, const QString& message)
{
    if (changed.isEmpty())
        throw std::runtime_error(message.toStdString());
}
} // namespace

QList<Notice> NoticeService::listNotices()
{
    const QJsonArray rows = Backend::client().from(table).select()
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
    const QJsonArray rows = Backend::client().from(attachmentsTable).select()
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
    row.insert(QStringLiteral("created_by"), orNull(AuthService::currentUserId()));
    const std::optional<Profile> profile = AuthService::currentProfile();
    row.insert(QStringLiteral("created_by_name"), profile ? QJsonValue(profile->displayName) : QJsonValue());
    const QJsonObject inserted = Backend::client().from(table).insert(row).select(kId).single();
    return inserted.value(kId).toString();
}

void NoticeService::updateNotice(const QString& noticeId, const QString& title, const QString& body,
                                 NoticeImportance importance, bool isPinned)
{
    requireChangedRow(Backend::client().from(table).update(noticeValues(title, body, importance, isPinned))
                          .eq(kId, noticeId).select(kId).execute(),
                      notUpdatedMessage);
}

void NoticeService::softDelete(const QString& noticeId)
{
    const QString nowUtc = Clock::instance().now().toUTC().toString(Qt::ISODateWithMs);
    requireChangedRow(Backend::client().from(table).update({{QStringLiteral("deleted_at"), nowUtc}})
                          .eq(kId, noticeId).select(kId).execute(),
                      notDeletedMessage);
}

NoticeAttachment NoticeService::uploadAttachment(const QString& noticeId, const PickedFile& file)
{
    if (!file.bytes)
        throw std::runtime_error((unreadableFilePrefix + file.name).toStdString());
    const qint64 epochMs = Clock::instance().now().toMSecsSinceEpoch();
    const quint32 random = QRandomGenerator::global()->bounded(quint32(1) << 31);
    const QString key = noticeObjectKey(noticeId, epochMs, random, file.name);
    auto& db = Backend::client();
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
    db.from(attachmentsTable).remove().eq(kId, attachment.id).execute();
}

QByteArray NoticeService::downloadBytes(const NoticeAttachment& attachment)
{
    return Backend::client().storage().from(bucket).download(attachment.storagePath);
}

} // namespace veltaro
