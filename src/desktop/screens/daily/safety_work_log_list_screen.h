#pragma once

#include "desktop/widgets/daily/auto_mode_pill.h"
#include "desktop/widgets/kit/month_list_base.h"
#include "models/daily/safety_work_log.h"

#include <QPointer>

namespace veltaro {

// "/desktop/worklog": the site's safety work logs month by month, with the site's automatic
// mode for the log, "새 일지 작성" (the editor route) and rows that open the detail view.
class SafetyWorkLogListScreen : public MonthListPage<SafetyWorkLog> {
    Q_OBJECT
public:
    explicit SafetyWorkLogListScreen(QWidget* parent = nullptr);

    AutoModePill* autoModePill() const { return pill_; }
    // "맑음   ·   2025.03.07", or the date alone without weather.
    static QString subtitle(const SafetyWorkLog& log);
    // The date as "yyyy.MM.dd" and every value of the content, nested ones too.
    static QStringList searchKeys(const SafetyWorkLog& log);

protected:
    QWidget* buildTopBar() override;
    bool listsWithoutSite() const override { return true; }

private:
    void openRoute(const QString& address);

    QPointer<AutoModePill> pill_;
};

} // namespace veltaro
