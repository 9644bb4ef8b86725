#pragma once

#include "desktop/widgets/kit/month_list_base.h"
#include "models/heat/ppe_log.h"

namespace veltaro {

// The worker information and PPE issue ledger of the site in scope, one month at a time (by
// issue date) with a search; new records, edit, copy, PDF into a chosen folder, and deleting
// one or the ticked ones. The editor is shown in the list's place.
class PpeLedgerTab : public MonthListPage<PpeLog> {
    Q_OBJECT
public:
    explicit PpeLedgerTab(QWidget* parent = nullptr);

    // The records of `month` (any day of it) whose search line holds `search`, in list order.
    static QList<PpeLog> shownIn(const QList<PpeLog>& logs, QDate month, const QString& search);
    // "근로자 정보 및 보호구 지급대장 (홍길동)", the bare title without a name.
    static QString title(const PpeLog& log);
    // Company, work type and "2025.03.05", each only when present.
    static QString subtitle(const PpeLog& log);
    // The issue date as "yyyy.MM.dd", the name, company and work type.
    static QStringList searchKeys(const PpeLog& log);
    // The copy a row's "복사" stores: issued today to the same worker with the same items,
    // without receiver, signature or photos.
    static PpeLog copyOf(const PpeLog& log);
};

} // namespace veltaro
