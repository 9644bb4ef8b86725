#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// What the detail lines of both cost statements hold but for the number that places them.
struct CostLineFields {
    QString id; // "" for a line built on a page
    std::optional<QDate> usedDate;
    std::optional<QString> description;
    std::optional<double> unitPrice;
    std::optional<double> quantity;
    std::optional<QString> note;

    // 단가 × 수량, each 0 when absent; not stored.
    double amount() const { return unitPrice.value_or(0) * quantity.value_or(0); }

protected:
    // Reads the shared columns; cost_id must be there but is not kept.
    void readShared(const QJsonObject& row);
    // cost_id and the shared columns; the caller adds its own number.
    QJsonObject sharedMap(const QString& statementId) const;
};

// One row of `safety_health_cost_items`.
struct SafetyHealthCostItem : CostLineFields {
    static inline const QString table = QStringLiteral("safety_health_cost_items");
    int categoryNo = 0; // 1 to 9

    // Throws json::RowFormatError without id or cost_id, or for a value of the wrong kind.
    static SafetyHealthCostItem fromJson(const QJsonObject& row);
    // No id; used_date as the local midnight without zone ("2025-03-05T00:00:00.000").
    QJsonObject toMap(const QString& statementId) const;
};

// One row of `env_cost_items`.
struct EnvCostItem : CostLineFields {
    static inline const QString table = QStringLiteral("env_cost_items");
    int leafNo = 0; // 0 to 9 of envRows

    static EnvCostItem fromJson(const QJsonObject& row);
    QJsonObject toMap(const QString& statementId) const;
};

} // namespace veltaro
