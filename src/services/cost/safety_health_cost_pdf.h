#pragma once

#include "models/cost/cost_lines.h"
#include "models/cost/cost_statement.h"
#include "services/cost/cost_statement_contents.h"

#include <QByteArray>
#include <QSet>
#include <QString>

#include <optional>

namespace veltaro {

// The printed safety-and-health cost statement, A4 portrait: usage statement (0), detail
// statement (1), evidence files (2) and photo sheet (3). The statement prints as passed; its
// lines, files and photos are read by its id (none without one). Blocking; thread-safe.
class SafetyHealthCostPdf {
public:
    static inline const QString docName = QStringLiteral("산업안전보건관리비");

    // All four sections: what the archive keeps.
    static QByteArray buildBytes(const SafetyHealthCost& statement, const std::optional<QString>& id);
    static QByteArray build(const SafetyHealthCost& statement, const std::optional<QString>& id,
                            const QSet<int>& sections);

    // What the statement prints besides itself, read by its id in one wave.
    using Contents = costpdf::StatementContents<SafetyHealthCostItem>;
    static Contents readContents(const QString& id);
    // Every section from contents already read: a run that reads them beside the statement.
    static QByteArray buildBytes(const SafetyHealthCost& statement, const Contents& contents);
    // Writes the sections into the Downloads folder as "3월 산업안전보건관리비.pdf" (replacing
    // a file of that name) and answers the path.
    static QString saveToFile(const SafetyHealthCost& statement, const std::optional<QString>& id,
                              const QSet<int>& sections);
    static QString fileName(const SafetyHealthCost& statement);

private:
    static QByteArray build(const SafetyHealthCost& statement, const Contents& contents, const QSet<int>& sections);
};

} // namespace veltaro
