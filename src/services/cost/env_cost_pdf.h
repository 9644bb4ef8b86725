#pragma once

#include "models/cost/cost_lines.h"
#include "models/cost/cost_statement.h"
#include "services/cost/cost_statement_contents.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace veltaro {

// The printed environmental cost statement: usage statement over the fifteen-row table (0),
// detail statement ("세부내역서", 1), evidence files (2) and photo sheet (3), as
// SafetyHealthCostPdf does. Blocking; thread-safe.
class EnvCostPdf {
public:
    static inline const QString docName = QStringLiteral("환경관리비");

    static QByteArray buildBytes(const EnvironmentalCost& statement, const std::optional<QString>& id);
    static QByteArray build(const EnvironmentalCost& statement, const std::optional<QString>& id,
                            const QSet<int>& sections);

    // What the statement prints besides itself, read by its id in one wave.
    using Contents = costpdf::StatementContents<EnvCostItem>;
    static Contents readContents(const QString& id);
    // Every section from contents already read: a run that reads them beside the statement.
    static QByteArray buildBytes(const EnvironmentalCost& statement, const Contents& contents);
    static QString saveToFile(const EnvironmentalCost& statement, const std::optional<QString>& id,
                              const QSet<int>& sections);
    static QString fileName(const EnvironmentalCost& statement);

private:
    static QByteArray build(const EnvironmentalCost& statement, const Contents& contents, const QSet<int>& sections);
};

} // namespace veltaro
