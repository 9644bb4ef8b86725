#pragma once

#include "models/archive/calendar_doc.h"

#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// The written documents of one month, read from the view document_calendar.
class CalendarService {
public:
    // doc_date from the first of the month up to (not including) the first of the next,
    // oldest first; only the site's documents when one is given. Throws on failure.
    static QList<CalendarDoc> listMonth(int year, int month, const std::optional<QString>& siteId = std::nullopt);
};

} // namespace veltaro
