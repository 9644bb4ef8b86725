#pragma once

#include "models/daily/safety_work_log.h"

#include <QByteArray>
#include <QDate>
#include <QString>

namespace veltaro {

struct ArchiveEntry;

// The printed safety work log ("안 전 업 무 일 지"): an A4 form of seven sections and the
// approval block, flowing over as many pages as it needs. Reads the log's date and content
// only. Stateless and safe off the UI thread. A list key that is not a list, or a worker,
// equipment or accident entry that is not an object, fails the build
// (json::RowFormatError); unreadable seals are left blank.
class SafetyWorkLogPdf {
public:
    static QByteArray buildBytes(const SafetyWorkLog& log);
    // "3월 7일 안전업무일지.pdf".
    static QString fileName(const QDate& day);
    // What the archive keeps of the log, the same from a save, the 17:00 attendance fill and a
    // rebuild: "2025-03-07 안전업무일지" on its day.
    static ArchiveEntry archiveEntry(const SafetyWorkLog& log, const QString& siteName = {});
    // Builds the stored log and archives it; never throws (a failure only goes to the debug
    // log). A log without a site is not archived.
    static void archive(const SafetyWorkLog& log, const QString& siteName);
};

} // namespace veltaro
