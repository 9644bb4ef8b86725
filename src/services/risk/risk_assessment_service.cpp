/*
 * Reads and writes risk assessments, their lines, imported originals, work types and the hazard
 * library through the backend client. The editors' saves take an id from ensureId, send header and
 * lines together through DocumentSave, raise the revision and then archive a PDF made from the
 * stored lines. Imports upload the file first and then insert the record that points to it;
 * buildRegularSeed later reads the rows kept in such records. Library edits and deletes ask
 * canModifyLibrary first, and still treat a write that changed no row as a refusal.
 */
#include "services/risk/risk_assessment_service.h"

#include "models/risk/ra_library_item.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/postgrest_filter.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "platform/json/json_text.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/object_key.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/risk/ra_excel_parser.h"
#include "services/risk/ra_regular_pdf.h"
#include "services/risk/ra_susi_pdf.h"

#include <QJsonArray>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <cmath>

#include <stdexcept>

namespace veltaro {

namespace {
const QString kId = QStringLiteral("id");
const QString kSiteId = QStringLiteral("site_id");
const QString kDeletedAt = QStringLiteral("deleted_at");
const QString kCreatedAt = QStringLiteral("created_at");
const QString kCreatedBy = QStringLiteral("created_by");
const QString kAssessedAt = QStringLiteral("assessed_at");
const QString kCacheControl = QStringLiteral("3600");

// `column` is the date the list is ordered by: created_at for initial assessments, assessed_at for
// regular and ad-hoc ones.
template <typename Record>
QList<Record> listHeaders(const QString& table, const std::optional<QString>& siteId, const QString& column)
{
    return recordsOf<Record>(liveSiteRows(table, siteId, column));
}

// The backend's rule has the last word: a write it refused changed no row, which reads as
// the same refusal as the program's own check. Other failures pass unchanged.
template <typename Write>
void refusedUnlessChanged(Write write, const QString& refusal)
{
    // Only NoRowChangedError is translated, so a connection failure is not shown to the user as a
    // missing right.
    try {
        write();
    } catch (const NoRowChangedError&) {
        throw std::runtime_error(refusal.toStdString());
    }
}

bool signedInAsAdmin() { return AuthService::hasRole(UserRole::admin); }

} // namespace

// The class header only forward-declares the item types, so the references are bound here, where
// the types are complete. The table names stay defined in one place, with the items.
const QString& RiskAssessmentService::regularItemsTable = RaRegularItem::table;
const QString& RiskAssessmentService::susiItemsTable = RaSusiItem::table;

// The counter is shared per type, with this class as the key. The methods here bump it after the
// write has returned, so a write that throws does not make open lists reload.
RevisionCounter& RiskAssessmentService::revision() { return RevisionCounter::shared<RiskAssessmentService>(); }

RaInitialParseResult RiskAssessmentService::parseInitialExcel(const QByteArray& bytes,
                                                              const std::optional<QString>& siteId)
{
    return RaExcelParser::parseInitial(bytes, siteId);
}

RaExcelParseResult RiskAssessmentService::parseLibraryExcel(const QByteArray& bytes)
{
    return RaExcelParser::parseLibrary(bytes);
}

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
    return childRecords<RaRegularItem>(regularId);
}

QList<RaSusiItem> RiskAssessmentService::listSusiItems(const QString& susiId)
{
    return childRecords<RaSusiItem>(susiId);
}

// The three deletes differ only in table. A NoRowChangedError from them is what tells the
// archive's delete branch to go on to the next table.
void RiskAssessmentService::softDeleteInitial(const QString& id) { RowWrites::softDelete(initialTable, id); }
void RiskAssessmentService::softDeleteRegular(const QString& id) { RowWrites::softDelete(regularTable, id); }
void RiskAssessmentService::softDeleteSusi(const QString& id) { RowWrites::softDelete(susiTable, id); }

RaInitial RiskAssessmentService::createInitial(const RaInitial& initial)
{
    // The answer is built from the row the backend returns, not from the argument, so it carries
    // what was really stored.
    return RaInitial::fromMap(Backend::client().from(initialTable).insert(initial.toInsert()).select().single());
}

QByteArray RiskAssessmentService::downloadInitialFile(const QString& storagePath)
{
    return Backend::client().storage().from(initialBucket).download(storagePath);
}

// Files without a site share the folder "common", so a key never starts with a bare "/".
QString RiskAssessmentService::sitePart(const std::optional<QString>& siteId)
{
    return siteId ? *siteId : QStringLiteral("common");
}

QString RiskAssessmentService::originalExtension(const QString& fileName)
{
    // Only the last dot counts: "plan.v2.PDF" gives "pdf" and "plan" gives "xlsx". The lower case
    // matters, because contentTypeForExtension compares exactly.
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
    // An extension not listed above is still accepted and stored as plain binary data.
    return QStringLiteral("application/octet-stream");
}

RaInitial RiskAssessmentService::importInitial(const QByteArray& bytes, const QString& fileName,
                                               const RaInitialParseResult& parsed, const std::optional<QString>& siteId,
                                               const QString& source)
{
    // The time and the random part together form the key, so two imports in the same millisecond
    // still get different keys. The user's file name is not used in it; it is kept in the record
    // only.
    const qint64 ms = Clock::instance().now().toMSecsSinceEpoch();
    const QString key = sitePart(siteId) + QLatin1Char('/') + QString::number(ms) + QLatin1Char('_')
                        + randomObjectKeyPart() + QStringLiteral(".xlsx");
    const StorageBucket files = Backend::client().storage().from(initialBucket);
    // The upload comes before the insert, so a record is created only once its file is stored.
    files.upload(key, bytes, xlsxContentType, kCacheControl, true);
    RaInitial record;
    record.siteId = siteId;
    record.source = source;
    record.fileName = fileName;
    record.fileUrl = files.getPublicUrl(key);
    record.storagePath = key;
    // These parsed rows are what buildRegularSeed reads later, without opening the file again.
    record.rows = parsed.rows;
    const RaInitial created = createInitial(record);
    // The library comes last because the record does not depend on it. The entries get their owner
    // in bulkInsertLibrary, like any other entry the user adds.
    if (!parsed.libraryItems.isEmpty())
        bulkInsertLibrary(parsed.libraryItems);
    return created;
}

RaInitial RiskAssessmentService::importOriginalOnly(const QByteArray& bytes, const QString& fileName,
                                                    const std::optional<QString>& siteId, const QString& source)
{
    const QString extension = originalExtension(fileName);
    const qint64 ms = Clock::instance().now().toMSecsSinceEpoch();
    // The "orig_" prefix sets untouched originals apart from the sheets importInitial stores in
    // the same folder.
    const QString key = sitePart(siteId) + QStringLiteral("/orig_") + QString::number(ms) + QLatin1Char('_')
                        + randomObjectKeyPart() + QLatin1Char('.') + extension;
    const StorageBucket files = Backend::client().storage().from(initialBucket);
    files.upload(key, bytes, contentTypeForExtension(extension), kCacheControl, true);
    RaInitial record;
    record.siteId = siteId;
    record.source = source;
    // No rows are set here, so this record adds nothing to a regular seed.
    record.title = fileName;
    record.fileName = fileName;
    record.fileUrl = files.getPublicUrl(key);
    record.storagePath = key;
    return createInitial(record);
}

QList<RaWorkType> RiskAssessmentService::listWorkTypes(const std::optional<QString>& siteId)
{
    // No deleted_at filter is needed, since deleteWorkType removes the row itself.
    PostgrestQuery query = Backend::client().from(workTypesTable).select();
    if (siteId)
        query.eq(kSiteId, *siteId);
    query.order(QStringLiteral("name"), true, NullsOrder::Last);
    return recordsOf<RaWorkType>(query.execute());
}

RaWorkType RiskAssessmentService::addWorkType(const QString& name, const std::optional<QString>& siteId)
{
    // Without a site the column is left out of the row rather than sent as null.
    QJsonObject row{{QStringLiteral("name"), name}};
    if (siteId)
        row.insert(kSiteId, *siteId);
    return RaWorkType::fromMap(Backend::client().from(workTypesTable).insert(row).select().single());
}

void RiskAssessmentService::deleteWorkType(const QString& id)
{
    // PostgREST deletes every row that matches the filters, so the id filter is what limits this
    // to one work type.
    Backend::client().from(workTypesTable).remove().eq(kId, id).execute();
}

namespace {
// A missing text and a blank one both become "", so they compare as equal in the seed key and in
// the sort.
QString trimmedOr(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

// Lines with equal keys are one line of the seed.
QString seedKey(const std::optional<QString>& repWork, const std::optional<QString>& subWork, const QString& hazard,
                const std::optional<QString>& measure)
{
    // Example: work type " 가설공사 ", no sub-work, hazard "떨어짐" and no measure give "가설공사||떨어짐|".
    // Accident type, frequency and severity are not in the key, so lines that differ only in those
    // count as one.
    return QStringList{trimmedOr(repWork), trimmedOr(subWork), hazard.trimmed(), trimmedOr(measure)}.join(
        QLatin1Char('|'));
}

// Rows are free-form JSON, so a cell may hold a number where text is expected; it is kept as text.
// A missing key, null, boolean, array or object gives no value.
std::optional<QString> textOrNone(const QJsonObject& row, const QString& key)
{
    const QJsonValue v = row.value(key);
    if (v.isString() || v.isDouble())
        return json::valueText(v);
    return std::nullopt;
}

// Fractions are cut toward zero, so 2.9 gives 2. A number stored as the text "3" is not a double
// and gives 1, as does a missing value. Zero and negative numbers pass through unchanged.
int wholeOr1(const QJsonValue& v)
{
    if (!v.isDouble())
        return 1;
    const double whole = std::trunc(v.toDouble());
    // The bound keeps the cast within the range of int; converting a larger double would be
    // undefined behaviour.
    return std::abs(whole) < 1e9 ? static_cast<int>(whole) : 1;
}
} // namespace

// Gathers from two sources into one list, with `keys` shared between them so that a hazard already
// taken from an initial assessment is not added again from an ad-hoc one. Since the lists come
// newest first, the newest record's frequency and severity win among equal lines of one source.
// The lines of each matching ad-hoc assessment are read separately.
QList<RaRegularItem> RiskAssessmentService::buildRegularSeed(const QString& siteId, int year)
{
    QList<RaRegularItem> seed;
    QSet<QString> keys;
    for (const RaInitial& initial : listInitial(siteId)) {
        for (const QJsonObject& row : initial.rows) {
            RaRegularItem line;
            // The hazard is the one required field: a row without it is skipped before its key is
            // made.
            line.hazard = textOrNone(row, QStringLiteral("hazard")).value_or(QString()).trimmed();
            if (line.hazard.isEmpty())
                continue;
            line.repWork = textOrNone(row, QStringLiteral("rep_work"));
            line.subWork = textOrNone(row, QStringLiteral("sub_work"));
            line.measure = textOrNone(row, QStringLiteral("measure"));
            // The key trims its parts, but work type, sub-work and measure stay in the line as
            // they were written.
            const QString key = seedKey(line.repWork, line.subWork, line.hazard, line.measure);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            line.accidentType = textOrNone(row, QStringLiteral("accident_type"));
            line.frequency = wholeOr1(row.value(QStringLiteral("frequency")));
            line.severity = wholeOr1(row.value(QStringLiteral("severity")));
            seed.append(line);
        }
    }
    for (const RaSusi& susi : listSusi(siteId)) {
        // An undated assessment passes this test for any year. With year 2025, one dated 2024 is
        // skipped before its lines are requested.
        if (susi.assessedAt && susi.assessedAt->year() != year)
            continue;
        for (const RaSusiItem& item : listSusiItems(susi.id)) {
            const QString hazard = item.hazard.trimmed();
            if (hazard.isEmpty())
                continue;
            const QString key = seedKey(item.repWork, item.subWork, hazard, item.measure);
            if (keys.contains(key))
                continue;
            keys.insert(key);
            // A fresh regular line is filled field by field, so nothing that ties the item to its
            // ad-hoc assessment comes along.
            RaRegularItem line;
            line.repWork = item.repWork;
            line.subWork = item.subWork;
            line.hazard = hazard;
            line.accidentType = item.accidentType;
            line.frequency = item.frequency;
            line.severity = item.severity;
            line.measure = item.measure;
            seed.append(line);
        }
    }
    // Stable: lines of one work type keep the order they were gathered in.
    std::stable_sort(seed.begin(), seed.end(), [](const RaRegularItem& a, const RaRegularItem& b) {
        // When exactly one work type is blank, the line that has one goes first. Two blank ones
        // compare as equal, so they keep the order they were gathered in. The rest compare by
        // character code, not by locale rules.
        const QString ka = trimmedOr(a.repWork);
        const QString kb = trimmedOr(b.repWork);
        if (ka.isEmpty() != kb.isEmpty())
            return kb.isEmpty();
        return ka < kb;
    });
    return seed;
}

RaRegular RiskAssessmentService::createRegular(const RaRegular& regular)
{
    // Inserts the header alone; the lines are written separately through replaceRegularItems.
    // saveRegular does both in one request.
    const RaRegular stored =
        RaRegular::fromMap(Backend::client().from(regularTable).insert(regular.toInsert()).select().single());
    revision().bump();
    return stored;
}

void RiskAssessmentService::updateRegular(const QString& id, const QJsonObject& values)
{
    // The update throws when it changed no row, so the revision is raised only after a real
    // change.
    RowWrites::update(regularTable, id, values);
    revision().bump();
}

QList<RaRegularItem> RiskAssessmentService::replaceRegularItems(const QString& regularId,
                                                                const QList<RaRegularItem>& items)
{
    return replaceChildRecords(regularId, items);
}

RaSusi RiskAssessmentService::createSusi(const RaSusi& susi)
{
    const RaSusi stored = RaSusi::fromMap(Backend::client().from(susiTable).insert(susi.toInsert()).select().single());
    revision().bump();
    return stored;
}

void RiskAssessmentService::updateSusi(const QString& id, const QJsonObject& values)
{
    RowWrites::update(susiTable, id, values);
    revision().bump();
}

QList<RaSusiItem> RiskAssessmentService::replaceSusiItems(const QString& susiId, const QList<RaSusiItem>& items)
{
    return replaceChildRecords(susiId, items);
}

// No owner means a shared entry: what the administrator adds is stored with a null created_by,
// which listLibrary shows to every user.
std::optional<QString> RiskAssessmentService::ownerForInsert()
{
    if (signedInAsAdmin())
        return std::nullopt;
    return AuthService::currentUserId();
}

QString RiskAssessmentService::saveRegular(const EnsureId& ensureId, const RaRegular& header, const QJsonObject& values,
                                           const QList<RaRegularItem>& lines)
{
    // The header and its lines in one request; the id is kept from the first try, so a retry
    // writes the same row.
    const QString regularId = ensureId(newRowId);
    DocumentSave save;
    // Both forms of the header are passed because the row may or may not exist yet: toInsert()
    // describes a new row, `values` the changes to a stored one.
    save.put(regularTable, regularId, values, header.toInsert());
    // The returned position says which of the request's results holds the lines. It is needed
    // after run() to pick them out.
    const int linesAt = save.replaceRecords(regularId, lines);
    const QList<RaRegularItem> stored = DocumentSave::records<RaRegularItem>(save.run(), linesAt);
    // Only reached when the request succeeded; if it throws, no list reloads and nothing is
    // archived.
    revision().bump();
    // The PDF is drawn from `header`, not from `values`, so the caller must pass a header that
    // already contains the edits. The id is set here because a new header does not have it yet.
    RaRegular saved = header;
    saved.id = regularId;
    // The lambda captures copies, since it may run after this method has returned.
    archiveInBackground([saved, stored] { return RaRegularPdf::buildBytes(saved, stored); },
                        RaRegularPdf::archiveEntry(saved));
    return regularId;
}

QString RiskAssessmentService::saveSusi(const EnsureId& ensureId, const RaSusi& header, const QJsonObject& values,
                                        const QList<RaSusiItem>& lines)
{
    // newRowId is handed over as a function, so a new id is made only when ensureId does not hold
    // one yet.
    const QString susiId = ensureId(newRowId);
    DocumentSave save;
    save.put(susiTable, susiId, values, header.toInsert());
    const int linesAt = save.replaceRecords(susiId, lines);
    // The archived sheet shows these stored lines rather than the ones passed in, so it matches
    // what a later rebuild reads.
    const QList<RaSusiItem> stored = DocumentSave::records<RaSusiItem>(save.run(), linesAt);
    revision().bump();
    RaSusi saved = header;
    saved.id = susiId;
    // Called without a construction period, so that cell of the sheet stays blank.
    archiveInBackground([saved, stored] { return RaSusiPdf::buildBytes(saved, stored); },
                        RaSusiPdf::archiveEntry(saved));
    return susiId;
}

// Anyone but the administrator needs a known owner equal to the signed-in user. A shared entry (no
// owner) is therefore refused to other users, and so is every entry when nobody is signed in.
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
    // Only the owner column is fetched, and the administrator skips this request altogether.
    const std::optional<QJsonObject> row =
        Backend::client().from(libraryTable).select(kCreatedBy).eq(kId, id).maybeSingle();
    // A row that cannot be found counts as not changeable, so the caller reports a missing right
    // rather than a missing entry.
    if (!row)
        return false;
    const QJsonValue owner = row->value(kCreatedBy);
    // A null created_by is not a string, so a shared entry ends here as false.
    return owner.isString() && mayModify(owner.toString());
}

QList<RaLibraryItem> RiskAssessmentService::listLibrary()
{
    // Role and user are read once before the loop, so all pages are asked for with the same
    // filter.
    const bool admin = signedInAsAdmin();
    const std::optional<QString> user = AuthService::currentUserId();
    QList<RaLibraryItem> entries;
    for (int offset = 0;; offset += libraryPageSize) {
        PostgrestQuery query = Backend::client().from(libraryTable).select();
        query.isNull(kDeletedAt);
        // The owner condition is added to the deleted_at filter above, so both must hold. Without
        // a signed-in user only shared entries remain.
        if (!admin) {
            if (user)
                query.or_({Filter::isNull(kCreatedBy), Filter::eq(kCreatedBy, *user)});
            else
                query.isNull(kCreatedBy);
        }
        // Rows of one bulk insert share created_at: the id makes the pages disjoint.
        query.order(kCreatedAt, true, NullsOrder::Last).order(kId, true, NullsOrder::Last);
        // Both ends of the range are included, hence the -1: the first page is 0 to 999, the
        // second 1000 to 1999.
        query.range(offset, offset + libraryPageSize - 1);
        const QJsonArray page = query.execute();
        entries += recordsOf<RaLibraryItem>(page);
        // A short page is the last one. With 2300 rows the third page brings 300 and ends the
        // loop; with exactly 2000 a third, empty page is needed. libraryPageSize must not exceed
        // the backend's own row limit, or a page cut short there would look like the last.
        if (page.size() < libraryPageSize)
            return entries;
    }
}

RaLibraryItem RiskAssessmentService::addLibraryItem(const RaLibraryItem& item)
{
    QJsonObject row = item.toInsert();
    const std::optional<QString> owner = ownerForInsert();
    // The owner is written after toInsert(), so it replaces any created_by the item brought along.
    // A null is sent explicitly for a shared entry.
    row.insert(kCreatedBy, owner ? QJsonValue(*owner) : QJsonValue());
    return RaLibraryItem::fromMap(Backend::client().from(libraryTable).insert(row).select().single());
}

int RiskAssessmentService::bulkInsertLibrary(const QList<RaLibraryItem>& items)
{
    if (items.isEmpty())
        return 0;
    // The owner is looked up once, so all rows of the batch get the same one.
    const std::optional<QString> owner = ownerForInsert();
    const QJsonValue ownerValue = owner ? QJsonValue(*owner) : QJsonValue();
    QJsonArray rows;
    for (const RaLibraryItem& item : items) {
        QJsonObject row = item.toInsert();
        row.insert(kCreatedBy, ownerValue);
        rows.append(row);
    }
    // Only the ids are asked back, because the caller needs just their number.
    return static_cast<int>(Backend::client().from(libraryTable).insert(rows).select(kId).execute().size());
}

void RiskAssessmentService::updateLibraryItem(const QString& id, const QJsonObject& changes)
{
    // The check comes first so that a refused edit sends no update. The write below can still
    // change no row, for example when the entry changed in between, and then gives the same
    // message.
    if (!canModifyLibrary(id))
        throw std::runtime_error(noRightToEditMessage.toStdString());
    refusedUnlessChanged([&] { RowWrites::update(libraryTable, id, changes); }, noRightToEditMessage);
}

void RiskAssessmentService::softDeleteLibrary(const QString& id)
{
    if (!canModifyLibrary(id))
        throw std::runtime_error(noRightToDeleteMessage.toStdString());
    // The same two steps as for an edit, with the delete message in both places.
    refusedUnlessChanged([&] { RowWrites::softDelete(libraryTable, id); }, noRightToDeleteMessage);
}

} // namespace veltaro
