#pragma once

#include "models/risk/ra_library_item.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace veltaro {

// A nine-column initial assessment read from a workbook. With a fatal `error` nothing may be
// stored; without one the lists may still be empty when every row was rejected.
struct RaInitialParseResult {
    QList<QJsonObject> rows;           // one row map per good row, as RaInitial::rows keeps them
    QList<RaLibraryItem> libraryItems; // the same rows as library entries (source "최초")
    QStringList errors;                // "<n>행: ..." per rejected row
    std::optional<QString> error;
};

// A five-column hazard list read from a workbook: library entries with source "엑셀".
struct RaExcelParseResult {
    QList<RaLibraryItem> items;
    QStringList errors;
    std::optional<QString> error;
};

// The two Excel imports. They read the first sheet only, find the header row by "위험요인"
// and the columns by alias words, and never throw: every failure is in the result.
class RaExcelParser {
public:
    static inline const QString headerWord = QStringLiteral("위험요인");

    static RaInitialParseResult parseInitial(const QByteArray& bytes, const std::optional<QString>& siteId);
    static RaExcelParseResult parseLibrary(const QByteArray& bytes);
};

} // namespace veltaro
