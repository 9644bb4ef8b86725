#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace veltaro {

// A row's columns in the order they are written; toMap is built from them.
using OrderedColumns = QList<std::pair<QString, QJsonValue>>;
QJsonObject columnsObject(const OrderedColumns& columns);

// The seven rounds of a statement, "총괄분" first.
const QStringList& costRounds();

// What the two monthly cost statements share.
struct CostStatementHeader {
    QString id;
    std::optional<QString> siteId;
    QString yearMonth; // "2025-03"
    QString round;     // "총괄분" when absent
    std::optional<QString> companyName;
    std::optional<QString> projectName;
    std::optional<QString> address;
    std::optional<QString> representative;
    std::optional<double> contractAmount;
    std::optional<QString> contractPeriod;
    std::optional<QString> clientName;
    std::optional<double> progressRate;
    std::optional<double> appropriatedAmount;
    std::optional<QString> reviewer;
    std::optional<QString> sealReviewer;

    // 계상금액 × 누계공정율 / 100, each 0 when absent.
    double baseAmount() const;

protected:
    // site_id ... appropriated_amount, the twelve columns both statements start with.
    OrderedColumns leadingColumns() const;
};

// One row of `safety_health_costs`.
struct SafetyHealthCost : CostStatementHeader {
    std::optional<QString> writer;
    std::optional<QString> sealWriter;
    QStringList categoryNames;
    QList<QList<double>> categoryAmounts; // per category: [전월, 금월, 누계]

    static const QStringList& defaultCategoryNames();
    // Throws json::RowFormatError for a missing id or a value of the wrong kind.
    static SafetyHealthCost fromJson(const QJsonObject& row);
    // 금월 of category n, counted from 1; 0 when not stored.
    double monthAmount(int n) const;

    // The 18 written columns in their order, never the id; nulls clear a column.
    OrderedColumns columns() const;
    QJsonObject toMap() const { return columnsObject(columns()); }
};

// One row of `environmental_costs`.
struct EnvironmentalCost : CostStatementHeader {
    static constexpr int leafCount = 10;
    QList<QList<double>> leafAmounts; // always ten: [전회까지, 금회]

    static EnvironmentalCost fromJson(const QJsonObject& row);
    double leafPrev(int i) const;
    double leafMonth(int i) const;

    // The 15 written columns in their order, never the id.
    OrderedColumns columns() const;
    QJsonObject toMap() const { return columnsObject(columns()); }
};

// One line of the environmental cost table: a leaf (an editable amount row, 0 to 9) or a
// group of leaves.
struct EnvRow {
    QString label;
    int level = 1; // 1 to 4: depth, which sets indent, shading and font
    std::optional<int> leaf;
    QList<int> children;
};

// The fifteen rows of the environmental cost table, "계" last.
const QList<EnvRow>& envRows();
// The label of the row editing leaf i; "항목 " and the number when no row does.
QString envLeafLabel(int leaf);

} // namespace veltaro
