/*
 * Runs the reads and writes of both cost statement services through one set of templates, which
 * take the table, revision counter and document type from the class passed as Service. The public
 * methods at the end supply the types, the sort columns and, for the environmental ledger, the
 * round. A write sends its request first, then bumps the service's revision, so a request that
 * throws leaves the counter as it was. Saves, copies and line saves then hand the statement to
 * CostStatementArchive, while create, update, softDelete and replaceItems stop at the bump.
 */
#include "services/cost/cost_statement_services.h"

#include "services/cost/cost_statement_archive.h"

#include "models/cost/cost_money.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/accounts/auth_service.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_columns.h"
#include "services/kit/row_writes.h"

#include <QSet>

#include <stdexcept>

namespace veltaro {

namespace {
const QString kYearMonth = QStringLiteral("year_month");
// The column in which both line tables hold their statement's id; reading, replacing and copying
// lines all go through it.
const QString kCostId = QStringLiteral("cost_id");

template <typename Record>
QList<Record> recordsFrom(const QJsonArray& rows)
{
    return readRecords<Record>(rows, [](const QJsonObject& row) { return Record::fromJson(row); });
}

template <typename Record>
QList<Record> listStatements(const QString& table, const std::optional<QStringList>& siteIds)
{
    // An absent list means no site filter, an empty one means no sites at all. Returning here
    // keeps the two apart and spares a request.
    if (siteIds && siteIds->isEmpty())
        return {};
    PostgrestQuery query = Backend::client().from(table).select(QStringLiteral("*"));
    // The query object is changed in place, since the results of these calls are dropped; that is
    // what lets the site filter be added under a condition.
    query.isNull(column_name::deletedAt);
    if (siteIds)
        query.in_(column_name::siteId, FilterValue::listOf(*siteIds));
    // A descending sort in PostgreSQL puts nulls first unless told otherwise, so both keys ask for
    // them last; otherwise a statement without a month would head the list.
    query.order(kYearMonth, false, NullsOrder::Last).order(QStringLiteral("created_at"), false, NullsOrder::Last);
    return recordsFrom<Record>(query.execute());
}

template <typename Record>
Record statementById(const QString& table, const QString& id)
{
    return Record::fromJson(Backend::client().from(table).select().eq(column_name::id, id).single());
}

template <typename Record>
std::pair<Record, QString> statementWithSiteName(const QString& table, const QString& id)
{
    // The select embeds the related site as a nested object, which saves a second request for its
    // name.
    const QJsonObject row =
        Backend::client().from(table).select(QStringLiteral("*,sites(name)")).eq(column_name::id, id).single();
    return {Record::fromJson(row),
            row.value(QStringLiteral("sites")).toObject().value(QStringLiteral("name")).toString()};
}

// The site's newest live statement, of one round when given.
template <typename Record>
std::optional<Record> latestOf(const QString& table, const QString& siteId, const std::optional<QString>& round)
{
    // Without a site there is nothing to match, so the answer is given without a request.
    if (siteId.isEmpty())
        return std::nullopt;
    PostgrestQuery query = Backend::client().from(table).select();
    query.eq(column_name::siteId, siteId).isNull(column_name::deletedAt);
    // The environmental service passes a round and gets the newest of that round; the safety
    // service passes none and gets the newest of any.
    if (round)
        query.eq(QStringLiteral("round"), *round);
    const QJsonArray rows = query.order(kYearMonth, false, NullsOrder::Last).limit(1).execute();
    // No row is a normal answer here, for a site's first statement, so the query is executed as a
    // list of at most one row instead of with single().
    if (rows.isEmpty())
        return std::nullopt;
    return Record::fromJson(rows.first().toObject());
}

QString createStatement(const QString& table, QJsonObject row)
{
    const std::optional<QString> user = AuthService::currentUserId();
    // With nobody signed in the column is sent as an explicit JSON null, so the key is present in
    // either case.
    row.insert(QStringLiteral("created_by"), user ? QJsonValue(*user) : QJsonValue());
    // The insert is asked to return the id column alone, which is all the caller needs.
    return Backend::client().from(table).insert(row).select(column_name::id).single().value(column_name::id).toString();
}

void updateStatement(const QString& table, const QString& id, QJsonObject row)
{
    // The time comes from the application's clock, and is stamped here so that callers of update
    // need not supply it. Nothing is added about the creator.
    row.insert(QStringLiteral("updated_at"), Clock::instance().now().toString(Qt::ISODateWithMs));
    RowWrites::update(table, id, row);
}

template <typename Item>
QList<Item> itemsOf(const QString& statementId, const QString& numberColumn, const QString& thenColumn)
{
    // Both keys sort descending with nulls last. With category_no and used_date, lines of category
    // 9 used on 2025-03-20, on 2025-03-05 and on no day come in that order, ahead of category 8.
    return recordsFrom<Item>(Backend::client()
                                 .from(Item::table)
                                 .select()
                                 .eq(kCostId, statementId)
                                 .order(numberColumn, false, NullsOrder::Last)
                                 .order(thenColumn, false, NullsOrder::Last)
                                 .execute());
}

// The statement updated, or inserted under the id `ensureId` keeps when it has no row yet, in
// one request: the id is made before anything is sent and kept by the editor, so a first save
// retried after its answer was lost writes the same row, never a second statement.
template <typename Service, typename Record>
QString storeStatement(const EnsureId& ensureId, const Record& statement)
{
    const QString id = ensureId(newRowId);
    QJsonObject values = statement.toMap();
    // Copied before updated_at is added, because the two maps serve different cases: values is
    // what an existing row is updated with, row is what a new one is inserted with. created_by
    // goes into row alone, so a later save by another user does not add itself as the creator.
    QJsonObject row = values;
    values.insert(QStringLiteral("updated_at"), Clock::instance().now().toString(Qt::ISODateWithMs));
    const std::optional<QString> user = AuthService::currentUserId();
    row.insert(QStringLiteral("created_by"), user ? QJsonValue(*user) : QJsonValue());
    DocumentSave save;
    save.put(Service::table, id, values, row);
    save.run();
    Service::revision().bump();
    return id;
}

// The first month after the statement's in which no live statement of its site and round is
// filed (months compared as the lists show them: "2025-3" is "2025-03").
template <typename Service, typename Record>
QString freeMonthAfter(const Record& statement)
{
    PostgrestQuery query = Backend::client().from(Service::table).select(kYearMonth);
    query.isNull(column_name::deletedAt).eq(QStringLiteral("round"), statement.round);
    // In SQL a comparison with null matches nothing, so statements without a site have to be
    // looked up with isNull; they form a group of their own.
    if (statement.siteId)
        query.eq(column_name::siteId, *statement.siteId);
    else
        query.isNull(column_name::siteId);
    // Months are kept as dates, not as text, so different spellings of one month count once. A
    // stored month that cannot be read is left out and blocks nothing.
    QSet<QDate> taken;
    for (const QJsonValue& row : query.execute())
        if (const std::optional<QDate> month = costmoney::monthOf(row.toObject().value(kYearMonth).toString()))
            taken.insert(*month);
    // The search starts one month after the source. For a statement of 2025-03 with April and May
    // taken, it tries April, then May, and returns June.
    QString next = costmoney::nextYearMonth(statement.yearMonth);
    // Bounded however many months are taken: a hundred years of statements.
    for (int tried = 0; tried < 1200; ++tried) {
        const std::optional<QDate> month = costmoney::monthOf(next);
        // A month that cannot be read cannot be compared with the taken ones, so it is returned as
        // it is instead of being stepped on from.
        if (!month || !taken.contains(*month))
            return next;
        next = costmoney::nextYearMonth(next);
    }
    throw std::runtime_error("복사할 수 있는 빈 달이 없습니다");
}

template <typename Service, typename Record>
CostCopy copyStatement(const Record& statement)
{
    Record copy = statement;
    // The source's id is dropped from the copy; the new id is passed separately to the save and to
    // the archive.
    copy.id.clear();
    // decltype only takes the return type of listItems, without calling it, so the same code holds
    // either ledger's lines.
    decltype(Service::listItems(statement.id)) items;
    // The two reads can run side by side because each writes its own target, and the month search
    // reads the source statement, not the copy being filled. Both have to finish before the row is
    // built below.
    runTogether({[&] { items = Service::listItems(statement.id); },
                 [&] { copy.yearMonth = freeMonthAfter<Service>(statement); }});
    // The copy and its lines in one request: never a copy without its lines.
    const QString id = newRowId();
    QJsonObject row = copy.toMap();
    const std::optional<QString> user = AuthService::currentUserId();
    row.insert(QStringLiteral("created_by"), user ? QJsonValue(*user) : QJsonValue());
    DocumentSave save;
    // The id is new, so there is no existing row to update and one map is enough, unlike in
    // storeStatement.
    save.put(Service::table, id, row);
    QJsonArray lines;
    // Each line is mapped with the copy's id, which ties it to the new statement and leaves the
    // source's lines alone.
    for (const auto& item : items)
        lines.append(item.toMap(id));
    save.replace({.table = decltype(items)::value_type::table, .parent = {{kCostId, id}}, .numbered = false}, lines);
    save.run();
    Service::revision().bump();
    // Comes after the save, since the PDF is built for a stored id. It runs within this call, so
    // the caller waits for the attempt; a failed one is owed for retry and does not undo the copy.
    CostStatementArchive::archive(copy, id);
    return {id, copy.yearMonth};
}

template <typename Item>
void replaceItemsOf(const QString& statementId, const QList<Item>& items)
{
    QJsonArray rows;
    for (const Item& item : items)
        rows.append(item.toMap(statementId));
    // Rows and parent filter carry the same statement id, so the replacement stays within that one
    // statement.
    replaceChildren({.table = Item::table, .parent = {{kCostId, statementId}}, .numbered = false}, rows);
}

// The writes of both statement services: each changes the service's rows and bumps its revision.
template <typename Service, typename Record>
QString createOf(const Record& statement)
{
    const QString id = createStatement(Service::table, statement.toMap());
    Service::revision().bump();
    return id;
}

template <typename Service, typename Record>
void updateOf(const QString& id, const Record& statement)
{
    updateStatement(Service::table, id, statement.toMap());
    Service::revision().bump();
}

template <typename Service>
void softDeleteOf(const QString& id)
{
    RowWrites::softDelete(Service::table, id);
    Service::revision().bump();
}

// A save by the user archives once it has answered; a write while typing archives a little
// later, folded with the writes after it.
template <typename Service, typename Record>
QString saveOf(const EnsureId& ensureId, const Record& statement)
{
    const QString stored = storeStatement<Service>(ensureId, statement);
    // The statement is handed over as saved, so its first page need not be read back. The id has
    // to be the stored one, because a first save has none until storeStatement answers.
    CostStatementArchive::archiveSoon(statement, stored);
    return stored;
}

template <typename Service, typename Record>
QString writeOf(const EnsureId& ensureId, const Record& statement)
{
    const QString stored = storeStatement<Service>(ensureId, statement);
    // Passes just the type and the id: the run reads the statement when it starts, so folded
    // requests still print the latest text. docType must equal the docName of the matching PDF
    // class, since the run picks its service by that comparison and does nothing when neither
    // matches.
    CostStatementArchive::refreshSoon(Service::docType, stored);
    return stored;
}

template <typename Service, typename Item>
void replaceItemsBumped(const QString& statementId, const QList<Item>& items)
{
    replaceItemsOf(statementId, items);
    Service::revision().bump();
}

template <typename Service, typename Item>
void saveItemsOf(const QString& statementId, const QList<Item>& items)
{
    // Goes through the service's own replaceItems, which bumps the revision, so no second bump is
    // needed here.
    Service::replaceItems(statementId, items);
    // Only the lines are at hand, so the archive run reads the statement itself again.
    CostStatementArchive::refreshSoon(Service::docType, statementId);
}
} // namespace

// ---- 산업안전보건관리비 ----

QList<SafetyHealthCost> SafetyHealthCostService::list(const std::optional<QStringList>& siteIds)
{
    return listStatements<SafetyHealthCost>(table, siteIds);
}

SafetyHealthCost SafetyHealthCostService::getById(const QString& id)
{
    return statementById<SafetyHealthCost>(table, id);
}

std::pair<SafetyHealthCost, QString> SafetyHealthCostService::getWithSiteName(const QString& id)
{
    return statementWithSiteName<SafetyHealthCost>(table, id);
}

std::optional<SafetyHealthCost> SafetyHealthCostService::latest(const QString& siteId)
{
    return latestOf<SafetyHealthCost>(table, siteId, std::nullopt);
}

QString SafetyHealthCostService::create(const SafetyHealthCost& statement)
{
    // Only the service is named; the record type is deduced from the argument. The other
    // forwarding calls for writes work the same way.
    return createOf<SafetyHealthCostService>(statement);
}

void SafetyHealthCostService::update(const QString& id, const SafetyHealthCost& statement)
{
    updateOf<SafetyHealthCostService>(id, statement);
}

void SafetyHealthCostService::softDelete(const QString& id) { softDeleteOf<SafetyHealthCostService>(id); }

QString SafetyHealthCostService::save(const EnsureId& ensureId, const SafetyHealthCost& statement)
{
    return saveOf<SafetyHealthCostService>(ensureId, statement);
}

QString SafetyHealthCostService::write(const EnsureId& ensureId, const SafetyHealthCost& statement)
{
    return writeOf<SafetyHealthCostService>(ensureId, statement);
}

CostCopy SafetyHealthCostService::copyToNextMonth(const SafetyHealthCost& statement)
{
    return copyStatement<SafetyHealthCostService>(statement);
}

QList<SafetyHealthCostItem> SafetyHealthCostService::listItems(const QString& statementId)
{
    // These column names must exist in the safety line table; the day of use decides the order
    // within a category.
    return itemsOf<SafetyHealthCostItem>(statementId, QStringLiteral("category_no"), QStringLiteral("used_date"));
}

void SafetyHealthCostService::replaceItems(const QString& statementId, const QList<SafetyHealthCostItem>& items)
{
    replaceItemsBumped<SafetyHealthCostService>(statementId, items);
}

void SafetyHealthCostService::saveItems(const QString& statementId, const QList<SafetyHealthCostItem>& items)
{
    saveItemsOf<SafetyHealthCostService>(statementId, items);
}

// The counter is asked for by service class, so the two ledgers are told apart when something
// watches for changes.
RevisionCounter& SafetyHealthCostService::revision() { return RevisionCounter::shared<SafetyHealthCostService>(); }

// ---- 환경관리비 ----

QList<EnvironmentalCost> EnvironmentalCostService::list(const std::optional<QStringList>& siteIds)
{
    return listStatements<EnvironmentalCost>(table, siteIds);
}

EnvironmentalCost EnvironmentalCostService::getById(const QString& id)
{
    return statementById<EnvironmentalCost>(table, id);
}

std::pair<EnvironmentalCost, QString> EnvironmentalCostService::getWithSiteName(const QString& id)
{
    return statementWithSiteName<EnvironmentalCost>(table, id);
}

std::optional<EnvironmentalCost> EnvironmentalCostService::latest(const QString& round, const QString& siteId)
{
    // The public method takes the round first, latestOf the site first. Both are strings, so
    // swapping them would still compile and search for the wrong values.
    return latestOf<EnvironmentalCost>(table, siteId, round);
}

QString EnvironmentalCostService::create(const EnvironmentalCost& statement)
{
    return createOf<EnvironmentalCostService>(statement);
}

void EnvironmentalCostService::update(const QString& id, const EnvironmentalCost& statement)
{
    updateOf<EnvironmentalCostService>(id, statement);
}

void EnvironmentalCostService::softDelete(const QString& id) { softDeleteOf<EnvironmentalCostService>(id); }

QString EnvironmentalCostService::save(const EnsureId& ensureId, const EnvironmentalCost& statement)
{
    return saveOf<EnvironmentalCostService>(ensureId, statement);
}

QString EnvironmentalCostService::write(const EnsureId& ensureId, const EnvironmentalCost& statement)
{
    return writeOf<EnvironmentalCostService>(ensureId, statement);
}

CostCopy EnvironmentalCostService::copyToNextMonth(const EnvironmentalCost& statement)
{
    return copyStatement<EnvironmentalCostService>(statement);
}

QList<EnvCostItem> EnvironmentalCostService::listItems(const QString& statementId)
{
    // Within a leaf, environmental lines are ordered by when they were stored, where the safety
    // lines use the day of use.
    return itemsOf<EnvCostItem>(statementId, QStringLiteral("leaf_no"), QStringLiteral("created_at"));
}

void EnvironmentalCostService::replaceItems(const QString& statementId, const QList<EnvCostItem>& items)
{
    replaceItemsBumped<EnvironmentalCostService>(statementId, items);
}

void EnvironmentalCostService::saveItems(const QString& statementId, const QList<EnvCostItem>& items)
{
    // Ends in replaceItems above by way of the template, then asks for the background archive; a
    // replacement that throws asks for none.
    saveItemsOf<EnvironmentalCostService>(statementId, items);
}

RevisionCounter& EnvironmentalCostService::revision() { return RevisionCounter::shared<EnvironmentalCostService>(); }

} // namespace veltaro
