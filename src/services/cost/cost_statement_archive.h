#pragma once

#include "models/cost/cost_statement.h"

#include <QString>

namespace veltaro {

// Keeps a cost statement's archived PDF equal to the statement as stored. Every write that
// changes what the PDF shows (the first page, the detail lines, the evidence files and the
// photos) archives it again; a statement without a site is not archived.
class CostStatementArchive {
public:
    // Builds a statement as just written, without reading it back, with every section, and
    // archives it now. Never throws: a failed build or upload is owed and retried (ArchiveRetry).
    static void archive(const SafetyHealthCost& statement, const QString& statementId);
    static void archive(const EnvironmentalCost& statement, const QString& statementId);
    // The same on a worker thread after the user's save; a failed run is owed and retried
    // (ArchiveRetry), so the window tells of it.
    static void archiveSoon(const SafetyHealthCost& statement, const QString& statementId);
    static void archiveSoon(const EnvironmentalCost& statement, const QString& statementId);
    // The same on a worker thread. Asks that arrive while one runs for the statement fold into
    // one more run after it, so a batch of uploads archives once or twice, not once per file.
    // A failed run is owed and retried (ArchiveRetry).
    static void refreshSoon(const QString& docType, const QString& statementId);
};

} // namespace veltaro
