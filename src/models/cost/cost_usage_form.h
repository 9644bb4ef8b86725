#pragma once

#include "models/cost/cost_statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// What the usage editors of the cost statements hold as typed, and how a stored statement
// goes into it (opened as it is, or carried over into the next month) and comes back out.

struct CostHeaderForm {
    QString year;  // at most two characters, "25"
    QString month; // "03"
    QString round;
    std::optional<QString> siteId;
    QString companyName, projectName, address, representative, contractAmount, contractPeriod, clientName, progressRate,
        appropriatedAmount, reviewer;
    std::optional<QString> sealReviewer;

    // "20" + year + "-" + month, each trimmed and given leading zeros to two characters.
    QString yearMonth() const;
    // 계상금액 × 누계공정율 / 100 as typed; a figure its field refuses counts as none.
    double baseAmount() const;
};

struct ShcUsageForm : CostHeaderForm {
    static constexpr int categories = 9;
    QString writer;
    std::optional<QString> sealWriter;
    QStringList names;        // nine
    QStringList prevAmounts;  // 전월, nine
    QStringList monthAmounts; // 금월, nine

    // Today's "yy" and "MM", the route's round, the nine default names, empty amounts.
    static ShcUsageForm fresh(const QDate& today, const QString& round, const std::optional<QString>& siteId);
    // Load mode keeps the stored round and month; carry-over moves to the next month and
    // brings 누계 over as 전월 with an empty 금월.
    void fill(const SafetyHealthCost& stored, bool carryOver, const QDate& today);
    SafetyHealthCost toRecord(const QString& id) const;
};

struct EnvUsageForm : CostHeaderForm {
    static constexpr int leaves = EnvironmentalCost::leafCount;
    QStringList prevAmounts;  // 전회까지, ten
    QStringList monthAmounts; // 금회, ten

    static EnvUsageForm fresh(const QDate& today, const QString& round, const std::optional<QString>& siteId);
    // Carry-over brings 전회까지 + 금회 over as 전회까지 with an empty 금회.
    void fill(const EnvironmentalCost& stored, bool carryOver, const QDate& today);
    EnvironmentalCost toRecord(const QString& id) const;
};

// An amount as an editable cell shows it: grouped, zero as an empty cell.
QString amountCell(double amount);

} // namespace veltaro
