#pragma once

#include "desktop/widgets/daily/auto_mode_pill.h"
#include "desktop/widgets/kit/month_list_base.h"
#include "models/daily/daily_check.h"

#include <QPointer>

namespace veltaro {

// "/desktop/dailycheck": the site's daily safety and patrol checks month by month, with the
// site's automatic mode for the check; rows save a PDF into a chosen folder, copy a check
// as today's and delete.
class DailyCheckTab : public MonthListPage<DailyCheckLog> {
    Q_OBJECT
public:
    explicit DailyCheckTab(QWidget* parent = nullptr);

    AutoModePill* autoModePill() const { return pill_; }
    // "맑음   ·   2025.03.07"; the date alone without weather, "-" without a date.
    static QString subtitle(const DailyCheckLog& log);
    // The date as "yyyy.MM.dd", the weather and the remarks.
    static QStringList searchKeys(const DailyCheckLog& log);
    // Stores a copy dated today without its TBM log, and copies of its lines (worker thread).
    static DailyCheckLog copyAsToday(const DailyCheckLog& log);

protected:
    QWidget* buildTopBar() override;
    bool listsWithoutSite() const override { return true; }

private:
    QPointer<AutoModePill> pill_;
};

} // namespace veltaro
