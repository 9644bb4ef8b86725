#pragma once

#include "desktop/widgets/kit/month_list_base.h"
#include "models/tbm/safety_council.h"
#include "services/tbm/safety_council_pdf.h"

namespace veltaro {

// The safety council minutes of the site in scope, one month at a time with a search; new
// minutes, edit, copy, PDF, and deleting one or the ticked sets. The editor is shown in
// the list's place.
class SafetyCouncilTab : public MonthListPage<SafetyCouncilLog> {
    Q_OBJECT
public:
    static inline const QString& docType = SafetyCouncilPdf::docType;

    explicit SafetyCouncilTab(QWidget* parent = nullptr);

    // The minutes of `month` (any day of it) whose search line holds `search`, in list order.
    static QList<SafetyCouncilLog> shownIn(const QList<SafetyCouncilLog>& logs, QDate month, const QString& search);
    // "제 7 차   ·   14:00~14:40   ·   참석 12명   ·   2025.03.04", each part only when present.
    static QString subtitle(const SafetyCouncilLog& log);
    // The date, round, time, place and writer (not the attendees' companies).
    static QStringList searchKeys(const SafetyCouncilLog& log);
};

} // namespace veltaro
