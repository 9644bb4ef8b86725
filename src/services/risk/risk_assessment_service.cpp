#include "services/risk/risk_assessment_service.h"

#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/core/auth_service.h"
#include "services/core/row_writes.h"

#include <QJsonArray>

#include <stdexcept>

namespace veltaro {

namespace {
const QString kId = QStringLiteral("id");
const QString kSiteId = QStringLiteral("site_id");
const QString kDeletedAt = QStringLiteral("deleted_at");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kCreatedBy = QStringLiteral("created_by");
const QString kAssessedAt = QStringLiteral("assessed_at");
const QString kSortOrder = QStringLiteral("sort_order");
const QString kCacheControl = QStringLiteral("3600");

template <typename Record>
QList<Record> recordsOf(const QJsonArray& rows)
{
    QList<Record> records;
    records.reserve(rows.size());
    for (const QJsonValue& row : rows)
        records.append(Record::fromMap(row.toObject()));
    return records;
}

// Live headers of one site (all sites without one), newest `column` first.
template <typename Record>
QList<Record> listHeaders(const QString& table, const std::optional<QString>& siteId, const QString& column)
{
    PostgrestQuery query = Backend::client().from(table).select();
    query.isNull(kDeletedAt);
    if (siteId)
        query.eq(kSiteId, *siteId);
    query.order(column, false, NullsOrder::Last);
    return recordsOf<Record>(query.execute());
}

template <typename Record>
QList<Record> listLines(const QString& table, const QString& parentColumn, const QString& parentId)
{
    return recordsOf<Record>(Backend::client().from(table).select().eq(parentColumn, parentId)
                                 .order(kSortOrder, true, NullsOrder::Last).execute());
}

// The backend's rule has the last word: a write it refused changed no row, which reads as
// the same refusal as the program's own check. Other failures pass unchanged.
template <typename Write>
void refusedUnlessChanged(Write write, const QString& refusal)
{
    try {
        write();
    } catch (const std::runtime_error& e) {
        if (QString::fromUtf8(e.what()) == noRowChangedMessage)
            throw std::runtime_error(refusal.toStdString());
        throw;
    }
}

bool signedInAsAdmin()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    return profile && profile->role == UserRole::admin;
}

} // namespace

QList<RaInitial> RiskAssessmentService::listInitial(const std::optional<QString>& siteId)
{
    return listHeaders<RaInitial>(initialTable, siteId, kCreatedAt);
}

QList<RaRegular> RiskAssessmentService::listRegular(const std::optional<QString>& siteId)
{
    return listHeaders<RaRegular>(regularTable, siteId, kAssessedAt);
}

QList<RaSusi> RiskAssessmentService::listSusi(const std::optional<QString>& siteId)
{
    return listHeaders<RaSusi>(susiTable, siteId, kAssessedAt);
}

QList<RaRegularItem> RiskAssessmentService::listRegularItems(const QString& regularId)
{
    return listLines<RaRegularItem>(regularItemsTable, QStringLiteral("regular_id"), regularId);
}

QList<RaSusiItem> RiskAssessmentService::listSusiItems(const QString& susiId)
{
    return listLines<RaSusiItem>(susiItemsTable, QStringLiteral("susi_id"), susiId);
}

void RiskAssessmentService::softDeleteInitial(const QString& id) { RowWrites::softDelete(initialTable, id); }
void RiskAssessmentService::softDeleteRegular(const QString& id) { RowWrites::softDelete(regularTable, id); }
void RiskAssessmentService::softDeleteSusi(const QString& id) { RowWrites::softDelete(susiTable, id); }

RaInitial RiskAssessmentService::createInitial(const RaInitial& initial)
{
    return RaInitial::fromMap(Backend::client().from(initialTable).insert(initial.toInsert()).select().single());
}

QByteArray RiskAssessmentService::downloadInitialFile(const QString& storagePath)
{
    return Backend::client().storage().from(initialBucket).download(storagePath);
}

QString RiskAssessmentService::sitePart(const std::optional<QString>& siteId)
{
    return siteId ? *siteId : QStringLiteral("common");
}

QString RiskAssessmentService::originalExtension(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QStringLiteral("xlsx") : fileName.mid(dot + 1).toLower();
}

QString RiskAssessmentService::contentTypeForExtension(const QString& extension)
{
    if (extension == QLatin1String("xls"))
        return QStringLiteral("application/vnd.ms-excel");
    if (extension == QLatin1String("xlsx"))
        return xlsxContentType;
    if (extension == QLatin1String("pdf"))
        return QStringLiteral("application/pdf");
    if (extension == QLatin1String("hwp"))
        return QStringLiteral("application/x-hwp");
    return QStringLiteral("application/octet-stream");
}

RaInitial RiskAssessmentService::importInitial(const QByteArray& bytes, const QString& fileName,
                                               const RaInitialParseResult& parsed, const std::optional<QString>& siteId,
                                               const QString& source)
{
    const qint64 ms = Clock::instance().now().toMSecsSinceEpoch();
    const QString key = sitePart(siteId) + QLatin1Char('/') + QString::number(ms) + QStringLiteral(".xlsx");
    const StorageBucket files = Backend::client().storage().from(initialBucket);
    files.upload(key, bytes, xlsxContentType, kCacheControl, true);
    RaInitial record;
    record.siteId = siteId;
    record.source = source;
    record.fileName = fileName;
    record.fileUrl = files.getPublicUrl(key);
    record.storagePath = key;
    record.rows = parsed.rows;
    const RaInitial created = createInitial(record);
    if (!parsed.libraryItems.isEmpty())
        bulkInsertLibrary(parsed.libraryItems);
    return created;
}

RaInitial RiskAssessmentService::importOriginalOnly(const QByteArray& bytes, const QString& fileName,
                                                    const std::optional<QString>& siteId, const QString& source)
{
    const QString extension = originalExtension(fileName);
    const qint64 ms = Clock::instance().now().toMSecsSinceEpoch();
    const QString key = sitePart(siteId) + QStringLiteral("/orig_") + QString::number(ms) + QLatin1Char('.') + extension;
    const StorageBucket files = Backend::client().storage().from(initialBucket);
    files.upload(key, bytes, contentTypeForExtension(extension), kCacheControl, true);
    RaInitial record;
    record.siteId = siteId;
    record.source = source;
    record.title = fileName;
    record.fileName = fileName;
    record.fileUrl = files.getPublicUrl(key);
    record.storagePath = key;
    return createInitial(record);
}

std::optional<QString> RiskAssessmentService::ownerForInsert()
{
    if (signedInAsAdmin())
        return std::nullopt;
    return AuthService::currentUserId();
}

bool RiskAssessmentService::mayModify(const std::optional<QString>& createdBy)
{
    if (signedInAsAdmin())
        return true;
    const std::optional<QString> user = AuthService::currentUserId();
    return createdBy && user && *createdBy == *user;
}

bool RiskAssessmentService::canModifyLibrary(const QString& id)
{
    if (signedInAsAdmin())
        return true;
    const std::optional<QJsonObject> row =
        Backend::client().from(libraryTable).select(kCreatedBy).eq(kId, id).maybeSingle();
    if (!row)
        return false;
    const QJsonValue owner = row->value(kCreatedBy);
    return owner.isString() && mayModify(owner.toString());
}

QList<RaLibraryItem> RiskAssessmentService::listLibrary()
{
    const bool admin = signedInAsAdmin();
    const std::optional<QString> user = AuthService::currentUserId();
    QList<RaLibraryItem> entries;
    for (int offset = 0;; offset += libraryPageSize) {
        PostgrestQuery query = Backend::client().from(libraryTable).select();
        query.isNull(kDeletedAt);
        if (!admin) {
            if (user)
                query.or_({Filter::isNull(kCreatedBy), Filter::eq(kCreatedBy, *user)});
            else
                query.isNull(kCreatedBy);
        }
        // Rows of one bulk insert share created_at: the id makes the pages disjoint.
        query.order(kCreatedAt, true, NullsOrder::Last).order(kId, true, NullsOrder::Last);
        query.range(offset, offset + libraryPageSize - 1);
        const QJsonArray page = query.execute();
        entries += recordsOf<RaLibraryItem>(page);
        if (page.size() < libraryPageSize)
            return entries;
    }
}

RaLibraryItem RiskAssessmentService::addLibraryItem(const RaLibraryItem& item)
{
    QJsonObject row = item.toInsert();
    const std::optional<QString> owner = ownerForInsert();
    row.insert(kCreatedBy, owner ? QJsonValue(*owner) : QJsonValue());
    return RaLibraryItem::fromMap(Backend::client().from(libraryTable).insert(row).select().single());
}

int RiskAssessmentService::bulkInsertLibrary(const QList<RaLibraryItem>& items)
{
    if (items.isEmpty())
        return 0;
    const std::optional<QString> owner = ownerForInsert();
    const QJsonValue ownerValue = owner ? QJsonValue(*owner) : QJsonValue();
    QJsonArray rows;
    for (const RaLibraryItem& item : items) {
        QJsonObject row = item.toInsert();
        row.insert(kCreatedBy, ownerValue);
        rows.append(row);
    }
    return static_cast<int>(Backend::client().from(libraryTable).insert(rows).select(kId).execute().size());
}

void RiskAssessmentService::updateLibraryItem(const QString& id, const QJsonObject& changes)
{
    if (!canModifyLibrary(id))
        throw std::runtime_error(noRightToEditMessage.toStdString());
    refusedUnlessChanged([&] { RowWrites::update(libraryTable, id, changes); }, noRightToEditMessage);
}

void RiskAssessmentService::softDeleteLibrary(const QString& id)
{
    if (!canModifyLibrary(id))
        throw std::runtime_error(noRightToDeleteMessage.toStdString());
    refusedUnlessChanged([&] { RowWrites::softDelete(libraryTable, id); }, noRightToDeleteMessage);
}

} // namespace veltaro
