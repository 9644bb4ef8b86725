#pragma once

#include "services/edu/edu_status.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>

namespace veltaro {

// The monthly education status as a landscape A4 document: the title block on the first
// page, the eight-column table with its header on every page, and the notes. It is neither
// uploaded nor archived.
class EduStatusPdf {
public:
    // `month` is any day of the month shown; the output date is the clock's today.
    static QByteArray buildBytes(const QDate& month, const QList<EduStatusRow>& rows, const QString& siteName);
    // Written into the Downloads folder (the documents folder without one), replacing a file
    // of the same name; answers the path.
    static QString saveToFile(const QDate& month, const QList<EduStatusRow>& rows, const QString& siteName);
    // "2025-03 교육현황.pdf".
    static QString fileName(const QDate& month);
    // "2025년 3월 교육현황".
    static QString title(const QDate& month);

    // The table's header texts, pairs on two lines.
    static const QStringList& headers();
    // The relative widths of the eight columns.
    static const QList<double>& columnWeights();
};

} // namespace veltaro
