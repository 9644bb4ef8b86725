/*
 * Carries the two monthly cost statements between their JSON rows and their structs, and holds the
 * fixed lists they rely on: rounds, category names and the environmental table. Reading starts
 * with readHeader for the shared columns, after which each fromJson adds its own lists and fills
 * in defaults for absent ones. Writing goes the other way: columns begins with leadingColumns,
 * appends the statement's own, and columnsObject makes the JSON object. Stored lists may be
 * shorter than expected, so single amounts are read through entryAt.
 */
#include "models/cost/cost_statement.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>

namespace veltaro {

namespace {
using json::RowFormatError;

// Strict on purpose of the caller's column: one entry that is not a number, null included, rejects
// the whole row. The key serves only to name the column in the message.
QList<double> numbersOf(const QJsonValue& value, const char* key)
{
    if (!value.isArray())
        throw RowFormatError(std::string("행 형식 오류: ") + key + " (list expected)");
    QList<double> out;
    for (const QJsonValue& entry : value.toArray()) {
        if (!entry.isDouble())
            throw RowFormatError(std::string("행 형식 오류: ") + key + " (number expected)");
        out.append(entry.toDouble());
    }
    return out;
}

// Absent and null both give none, which lets the caller choose its default. An empty list is a
// value of its own and comes back as such, so no default replaces it.
std::optional<QJsonArray> optArray(const QJsonObject& row, const char* key)
{
    const QJsonValue v = row.value(QLatin1String(key));
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isArray())
        throw RowFormatError(std::string("행 형식 오류: ") + key + " (list expected)");
    return v.toArray();
}

void readHeader(CostStatementHeader& h, const QJsonObject& row)
{
    h.id = json::requiredText(row, "id");
    h.siteId = json::strictOptText(row, "site_id");
    // A missing month is kept as empty text and does not stop the reading; a missing round becomes
    // the first of costRounds.
    h.yearMonth = json::strictOptText(row, "year_month").value_or(QString());
    h.round = json::strictOptText(row, "round").value_or(costRounds().first());
    h.companyName = json::strictOptText(row, "company_name");
    h.projectName = json::strictOptText(row, "project_name");
    h.address = json::strictOptText(row, "address");
    h.representative = json::strictOptText(row, "representative");
    h.contractAmount = json::strictOptNumber(row, "contract_amount");
    h.contractPeriod = json::strictOptText(row, "contract_period");
    h.clientName = json::strictOptText(row, "client_name");
    h.progressRate = json::strictOptNumber(row, "progress_rate");
    h.appropriatedAmount = json::strictOptNumber(row, "appropriated_amount");
    h.reviewer = json::strictOptText(row, "reviewer");
    h.sealReviewer = json::strictOptText(row, "seal_reviewer");
}

// Gives 0 for a place that is not stored, so short or empty rows need no check by the caller. The
// negative row matters because monthAmount(0) asks for row -1. The column is not tested for a
// negative value; callers pass 0 or 1.
double entryAt(const QList<QList<double>>& rows, int row, int column)
{
    if (row < 0 || row >= rows.size() || column >= rows[row].size())
        return 0;
    return rows[row][column];
}

// Rows keep the lengths they have; nothing is padded or cut on the way out.
QJsonArray nestedNumbers(const QList<QList<double>>& rows)
{
    QJsonArray out;
    for (const QList<double>& row : rows) {
        QJsonArray entry;
        for (double value : row)
            entry.append(value);
        out.append(entry);
    }
    return out;
}
} // namespace

// QJsonObject sorts its keys, so the order of writing lives only in the OrderedColumns list. If a
// key came twice, the later value would win.
QJsonObject columnsObject(const OrderedColumns& columns)
{
    QJsonObject out;
    for (const auto& [key, value] : columns)
        out.insert(key, value);
    return out;
}

OrderedColumns CostStatementHeader::leadingColumns() const
{
    // reviewer and seal_reviewer belong to the shared header but are added by each statement
    // itself, since the safety statement puts its writer columns before and between them.
    return {
        {QStringLiteral("site_id"), json::orNull(siteId)},
        {QStringLiteral("year_month"), yearMonth},
        {QStringLiteral("round"), round},
        {QStringLiteral("company_name"), json::orNull(companyName)},
        {QStringLiteral("project_name"), json::orNull(projectName)},
        {QStringLiteral("address"), json::orNull(address)},
        {QStringLiteral("representative"), json::orNull(representative)},
        {QStringLiteral("contract_amount"), json::orNull(contractAmount)},
        {QStringLiteral("contract_period"), json::orNull(contractPeriod)},
        {QStringLiteral("client_name"), json::orNull(clientName)},
        {QStringLiteral("progress_rate"), json::orNull(progressRate)},
        {QStringLiteral("appropriated_amount"), json::orNull(appropriatedAmount)},
    };
}

const QStringList& costRounds()
{
    // The order counts: readHeader takes the first entry as the default round.
    static const QStringList rounds{
        QStringLiteral("총괄분"), QStringLiteral("1차분"), QStringLiteral("2차분"), QStringLiteral("3차분"),
        QStringLiteral("4차분"),  QStringLiteral("5차분"), QStringLiteral("6차분"),
    };
    return rounds;
}

double CostStatementHeader::baseAmount() const
{
    // The rate is a percentage: 1,000,000 at 45 gives 450,000. Stored values are used as they are,
    // without the range tests that the typed form applies.
    return appropriatedAmount.value_or(0) * (progressRate.value_or(0) / 100.0);
}

const QStringList& SafetyHealthCost::defaultCategoryNames()
{
    // The position is the category number less one, the same index that categoryAmounts uses, so
    // reordering the names would put them beside other categories' amounts.
    static const QStringList names{
        QStringLiteral("안전·보건관리자 임금"),     QStringLiteral("안전시설비"),
        QStringLiteral("개인보호구 및 안전장구"),   QStringLiteral("안전진단비"),
        QStringLiteral("안전보건교육비 및 행사비"), QStringLiteral("근로자 건강진단비"),
        QStringLiteral("건설재해예방 기술지도비"),  QStringLiteral("본사 사용비"),
        QStringLiteral("스마트 안전장비"),
    };
    return names;
}

SafetyHealthCost SafetyHealthCost::fromJson(const QJsonObject& row)
{
    SafetyHealthCost cost;
    readHeader(cost, row);
    cost.writer = json::strictOptText(row, "writer");
    cost.sealWriter = json::strictOptText(row, "seal_writer");
    if (const auto names = optArray(row, "category_names")) {
        for (const QJsonValue& name : *names)
            cost.categoryNames.append(name.toString());
    } else {
        cost.categoryNames = defaultCategoryNames();
    }
    // A stored list is taken at its own length, which may differ from nine; only an absent or null
    // one gets a row of zeros for each default category.
    if (const auto amounts = optArray(row, "category_amounts")) {
        for (const QJsonValue& entry : *amounts)
            cost.categoryAmounts.append(numbersOf(entry, "category_amounts"));
    } else {
        for (int i = 0; i < defaultCategoryNames().size(); ++i)
            cost.categoryAmounts.append({0, 0, 0});
    }
    return cost;
}

double SafetyHealthCost::monthAmount(int n) const { return entryAt(categoryAmounts, n - 1, 1); }

OrderedColumns SafetyHealthCost::columns() const
{
    OrderedColumns out = leadingColumns();
    out += {
        {QStringLiteral("writer"), json::orNull(writer)},
        {QStringLiteral("reviewer"), json::orNull(reviewer)},
        {QStringLiteral("seal_writer"), json::orNull(sealWriter)},
        {QStringLiteral("seal_reviewer"), json::orNull(sealReviewer)},
        {QStringLiteral("category_names"), QJsonArray::fromStringList(categoryNames)},
        {QStringLiteral("category_amounts"), nestedNumbers(categoryAmounts)},
    };
    return out;
}

EnvironmentalCost EnvironmentalCost::fromJson(const QJsonObject& row)
{
    EnvironmentalCost cost;
    readHeader(cost, row);
    const QJsonArray stored = optArray(row, "leaf_amounts").value_or(QJsonArray());
    // Makes the list exactly leafCount long whatever was stored. With six stored entries, leaves 6
    // to 9 become {0, 0}; entries past the tenth are dropped unread.
    for (int i = 0; i < leafCount; ++i)
        cost.leafAmounts.append(i < stored.size() ? numbersOf(stored[i], "leaf_amounts") : QList<double>{0, 0});
    return cost;
}

double EnvironmentalCost::leafPrev(int i) const { return entryAt(leafAmounts, i, 0); }
double EnvironmentalCost::leafMonth(int i) const { return entryAt(leafAmounts, i, 1); }

OrderedColumns EnvironmentalCost::columns() const
{
    OrderedColumns out = leadingColumns();
    out += {
        {QStringLiteral("reviewer"), json::orNull(reviewer)},
        {QStringLiteral("seal_reviewer"), json::orNull(sealReviewer)},
        {QStringLiteral("leaf_amounts"), nestedNumbers(leafAmounts)},
    };
    return out;
}

const QList<EnvRow>& envRows()
{
    // Each row has either a leaf or children. Children are leaf numbers, not row positions, and a
    // group lists all leaves below it: "2)" holds 4 to 8 although 6 to 8 also stand under its "c."
    // row. A group's total is therefore the sum of its leaves, without adding subgroups again.
    // Leaf 9 counts only towards "계". The numbers index leafAmounts, so changing one would attach
    // stored amounts to another row.
    static const QList<EnvRow> rows{
        {QStringLiteral("1. 환경관리비(직접공사비)"), 1, std::nullopt, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {QStringLiteral("1) 환경보전비"), 2, std::nullopt, {0, 1, 2, 3}},
        {QStringLiteral("a. 비산먼지 방지시설"), 3, 0, {}},
        {QStringLiteral("b. 소음·진동 방지시설"), 3, 1, {}},
        {QStringLiteral("c. 폐기물 처리시설"), 3, 2, {}},
        {QStringLiteral("d. 수질오염 방지시설"), 3, 3, {}},
        {QStringLiteral("2) 폐기물 처리비"), 2, std::nullopt, {4, 5, 6, 7, 8}},
        {QStringLiteral("a. 폐기물 분리·선별 및 배출"), 3, 4, {}},
        {QStringLiteral("b. 현장재활용"), 3, 5, {}},
        {QStringLiteral("c. 폐기물처리 용역"), 3, std::nullopt, {6, 7, 8}},
        {QStringLiteral("· 건설폐기물처리"), 4, 6, {}},
        {QStringLiteral("· 사업장폐기물처리"), 4, 7, {}},
        {QStringLiteral("· 지정폐기물처리"), 4, 8, {}},
        {QStringLiteral("2. 환경관리비(간접공사비)"), 1, 9, {}},
        {QStringLiteral("계"), 1, std::nullopt, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    return rows;
}

QString envLeafLabel(int leaf)
{
    for (const EnvRow& row : envRows())
        if (row.leaf == leaf)
            return row.label;
    return QStringLiteral("항목 ") + QString::number(leaf);
}

} // namespace veltaro
