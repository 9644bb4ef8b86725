#pragma once

#include "models/cost/cost_lines.h"
#include "models/cost/cost_statement.h"

#include <QList>
#include <QStringList>

#include <optional>
#include <utility>

namespace veltaro {

class EnsureId;
class RevisionCounter;

// What the list's "복사" made: the copy's id and the month it is filed in.
struct CostCopy {
    QString id;
    QString yearMonth;
};

// The two monthly cost statement tables and their detail lines. Blocking and thread-safe;
// backend failures reach the caller.
class SafetyHealthCostService {
public:
    static inline const QString table = QStringLiteral("safety_health_costs");
    static inline const QString docType = QStringLiteral("산업안전보건관리비");

    // Live statements (of the given sites when passed; an empty list gives none), newest
    // month first; within a month the newest created first.
    static QList<SafetyHealthCost> list(const std::optional<QStringList>& siteIds = std::nullopt);
    // The row with that id, deleted or not; throws when there is none.
    static SafetyHealthCost getById(const QString& id);
    // The same with its site's name, in one request: what its archive is filed under.
    static std::pair<SafetyHealthCost, QString> getWithSiteName(const QString& id);
    // The site's newest live statement of any round; none for an empty site id.
    static std::optional<SafetyHealthCost> latest(const QString& siteId);
    // Inserts the statement with created_by and answers the new id.
    static QString create(const SafetyHealthCost& statement);
    // Both throw noRowChangedMessage when no row changed (gone, or hidden by the rules).
    static void update(const QString& id, const SafetyHealthCost& statement);
    static void softDelete(const QString& id);
    // The first page's "저장": the statement updated, or inserted under the id `ensureId`
    // keeps when it has no row yet (made before anything is sent, so a save retried after its
    // answer was lost writes the same row), in one request; then archived in the background
    // as it now prints (ArchiveRetry owes a failed run). Answers its id.
    static QString save(const EnsureId& ensureId, const SafetyHealthCost& statement);
    // The first page's write before a page move or an output: the same, archived in the
    // background.
    static QString write(const EnsureId& ensureId, const SafetyHealthCost& statement);
    // The list's "복사": a copy with the statement's lines (no evidence, no photos), archived,
    // filed in the first month after the statement's that holds no live statement of its site
    // and round: the list shows a month's statement of a round as that month's, so a copy
    // never makes a second one.
    static CostCopy copyToNextMonth(const SafetyHealthCost& statement);

    // Category 9 first, then the latest day of use; lines without a day last.
    static QList<SafetyHealthCostItem> listItems(const QString& statementId);
    // Inserts the new lines before the old ones go, so a failure never leaves the statement
    // without lines; an empty list removes them all.
    static void replaceItems(const QString& statementId, const QList<SafetyHealthCostItem>& items);
    // The detail page's "저장": the lines replaced, then the statement archived in the background.
    static void saveItems(const QString& statementId, const QList<SafetyHealthCostItem>& items);

    // Raised after every statement or line written or deleted.
    static RevisionCounter& revision();
};

class EnvironmentalCostService {
public:
    static inline const QString table = QStringLiteral("environmental_costs");
    static inline const QString docType = QStringLiteral("환경관리비");

    static QList<EnvironmentalCost> list(const std::optional<QStringList>& siteIds = std::nullopt);
    static EnvironmentalCost getById(const QString& id);
    static std::pair<EnvironmentalCost, QString> getWithSiteName(const QString& id);
    // The site's newest live statement of that round; none for an empty site id.
    static std::optional<EnvironmentalCost> latest(const QString& round, const QString& siteId);
    static QString create(const EnvironmentalCost& statement);
    static void update(const QString& id, const EnvironmentalCost& statement);
    static void softDelete(const QString& id);
    static QString save(const EnsureId& ensureId, const EnvironmentalCost& statement);
    static QString write(const EnsureId& ensureId, const EnvironmentalCost& statement);
    static CostCopy copyToNextMonth(const EnvironmentalCost& statement);

    // Leaf 9 first, then the newest line.
    static QList<EnvCostItem> listItems(const QString& statementId);
    static void replaceItems(const QString& statementId, const QList<EnvCostItem>& items);
    // The detail page's "저장": the lines replaced, then the statement archived in the background.
    static void saveItems(const QString& statementId, const QList<EnvCostItem>& items);

    static RevisionCounter& revision();
};

} // namespace veltaro
