#pragma once

#include "models/workplan/work_permit.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

namespace veltaro {

struct ArchiveEntry;

// The printed work permit ("작 업 허 가 서"): title block with the permitted kinds, the dates
// and three approval seats, then the overview, the grid of the 16 kinds, the managers with
// their seals, the risks and the nine fixed checks, flowing over A4 pages. No photo pages.
// Seals that cannot be decoded print an empty box; nothing here fails on the data given.
class WorkPermitPdf {
public:
    static QByteArray buildBytes(const WorkPermitLog& log, const QList<WorkPermitCheck>& checks,
                                 const QList<WorkPermitManager>& managers, const QList<WorkPermitRisk>& risks,
                                 const QJsonObject& signatures);
    // "12월 9일 작업허가서.pdf" by the permit date, "작업허가서 작업허가서.pdf" without one.
    static QString fileName(const WorkPermitLog& log);
    // The archive's title and date (the filed date, else today), for a save and a rebuild alike.
    static ArchiveEntry archiveEntry(const WorkPermitLog& log);
};

} // namespace veltaro
