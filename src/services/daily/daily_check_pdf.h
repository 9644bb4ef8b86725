#pragma once

#include "models/daily/daily_check.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace veltaro {

struct ArchiveEntry;

// The printed daily safety and patrol check ("일일안전 및 순회점검일지"): basic information,
// the judged lines grouped as "TBM 반영" and "추가 점검" in a table that continues over pages
// with its header, the remarks and the approval block. Reads the log and its lines only.
// Stateless and safe off the UI thread; unreadable seals are left blank.
class DailyCheckPdf {
public:
    static QByteArray buildBytes(const DailyCheckLog& log, const QList<DailyCheckItem>& items);
    // "3월 7일 일일안전 및 순회점검일지.pdf"; "점검일지 일일안전 및 순회점검일지.pdf" without a date.
    static QString fileName(const DailyCheckLog& log);
    // What the archive keeps of the check, the same from a save and a rebuild:
    // "2025-03-07 일일안전·순회점검" on its day (today's date without one).
    static ArchiveEntry archiveEntry(const DailyCheckLog& log);
};

} // namespace veltaro
