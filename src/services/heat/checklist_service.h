#pragma once

#include "models/heat/checklist_record.h"

#include <QDate>
#include <QList>
#include <QMap>
#include <QString>

namespace veltaro {

// The workers' heat-illness self-checklists (template "heat_illness" only). Blocking and
// thread-safe; nothing is caught: a backend failure or a malformed row fails the call.
class ChecklistService {
public:
    // The site's self-checks of the day, oldest first; soft-deleted ones included.
    static QList<ChecklistRecord> listSelfChecksForDate(const QString& siteId, const QDate& date);
    // The same, only those whose capture_url is not null (an empty one still comes back).
    static QList<ChecklistRecord> listSelfCapturesForDate(const QString& siteId, const QDate& date);
    // Live self-checks per day "yyyy-MM-dd" of the month; days without any have no key.
    static QMap<QString, int> countSelfByDateInMonth(const QString& siteId, int year, int month);
    // Removes a self-check outright (one that cannot be read: the list keeps soft-deleted ones).
    static void remove(const QString& id);
    // Sets capture_url to null and nothing else; fails when no row changed.
    static void clearCapture(const QString& id);
};

} // namespace veltaro
