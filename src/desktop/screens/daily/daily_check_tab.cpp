/*
 * Configures the generic month list for daily checks by handing it functions that list, describe,
 * search, copy, print and delete a check. The base page decides when to call them; the static
 * helpers here work from the log they are given and hold no state. The one piece of page state is
 * the pill for the site's automatic mode, created with the top bar.
 */
#include "desktop/screens/daily/daily_check_tab.h"

#include "desktop/screens/daily/daily_check_write.h"
#include "desktop/widgets/daily/daily_list_top_bar.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/daily/daily_check_pdf.h"
#include "services/daily/daily_check_service.h"
#include "services/sites/site_auto_log_service.h"

namespace veltaro {

namespace {
// A missing date becomes an empty string, which lets callers use the result directly as text or as
// a search key.
QString dotted(const std::optional<QDate>& day)
{
    return day ? day->toString(QStringLiteral("yyyy.MM.dd")) : QString();
}
} // namespace

DailyCheckTab::DailyCheckTab(QWidget* parent)
    : MonthListPage(
        {.list = {.docType = DailyCheck::docType,
                  .texts = {.newLabel = QStringLiteral("새 점검일지"), .deleteTitle = QStringLiteral("삭제할까요?")},
                  .revision = &DailyCheckService::revision(),
                  .list = [](const QString& siteId) { return DailyCheckService::listLogs(siteId); },
                  .idOf = [](const DailyCheckLog& l) { return l.id; },
                  .row =
                      [](const DailyCheckLog& l) {
                          return DocRowView{{}, DailyCheck::title, subtitle(l)};
                      },
                  .editor = [](const Site& s, const std::optional<DailyCheckLog>& l, std::function<void()> close)
                      -> QWidget* { return new DailyCheckWrite(s, l, std::move(close)); }},
         .texts = {.searchHint = QStringLiteral("날짜·점검내용 검색"),
                   .emptyMonth = QStringLiteral("%1년 %2월에 작성한 일일안전 및 순회점검일지가 없습니다."),
                   .deleteTicked = QStringLiteral("선택한 %1개 일일안전 및 순회점검일지를 삭제할까요?")},
         .monthOf = [](const DailyCheckLog& l) { return l.checkDate; },
         .searchKeys = &DailyCheckTab::searchKeys,
         .copy = [](const DailyCheckLog& l) { copyAsToday(l); },
         .pdf =
             [](const DailyCheckLog& l) {
                 // The file name is worked out at once, but the lines are read only when the
                 // returned builder runs. The builder holds its own copy of the log, so it does
                 // not depend on the list's row.
                 return std::pair<DocOutput::Build, QString>{
                     [l] { return DailyCheckPdf::buildBytes(l, DailyCheckService::listItems(l.id)); },
                     DailyCheckPdf::fileName(l)};
             },
         .deleteQuestionOf =
             [](const DailyCheckLog& l) {
                 return dotted(l.checkDate) + QStringLiteral(" 일일안전 및 순회점검일지를 삭제합니다.");
             },
         .deletedToast = QStringLiteral("삭제되었습니다"),
         .quietTickedDelete = true,
         .deleteAction = ConfirmDialog::Action::primary},
        parent)
{
}

QString DailyCheckTab::subtitle(const DailyCheckLog& log)
{
    const QString day = log.checkDate ? dotted(log.checkDate) : QStringLiteral("-");
    // Weather made of blanks counts as none, so no stray separator appears before the date.
    const QString weather = log.weather.value_or(QString()).trimmed();
    return weather.isEmpty() ? day : weather + QStringLiteral("   ·   ") + day;
}

QStringList DailyCheckTab::searchKeys(const DailyCheckLog& log)
{
    // The date is searched in the form the row shows, so "2025.03" finds a check of 2025.03.07.
    // Absent values become empty keys.
    return {dotted(log.checkDate), log.weather.value_or(QString()), log.remarks.value_or(QString())};
}

// The new log has to be created first, because the copied lines are stored under the id that
// createLog returns. Fields not reset here, such as the weather, remarks, names and seals, are
// carried over.
DailyCheckLog DailyCheckTab::copyAsToday(const DailyCheckLog& log)
{
    DailyCheckLog copy = log;
    // The id belongs to the original; the copy gets its own from createLog.
    copy.id.clear();
    copy.checkDate = Clock::instance().today();
    copy.tbmLogId.reset();
    const DailyCheckLog created = DailyCheckService::createLog(copy);
    DailyCheckService::replaceItems(created.id, DailyCheckService::listItems(log.id));
    return created;
}

QWidget* DailyCheckTab::buildTopBar()
{
    // Held by a QPointer, so autoModePill() gives null once the pill has been deleted.
    pill_ = new AutoModePill(selectedSiteId(), SiteAutoLogService::dailyCheckType);
    // Without sites there is nothing to choose from, and the bar gets a null dropdown.
    return dailyListTopBar(
        this, DailyCheck::title, sites().isEmpty() ? nullptr : buildSiteDropdown(), pill_, [this] { reload(); },
        DocListKit::newButton(texts_.newLabel, [this] { openNew(); }));
}

} // namespace veltaro

#include "moc_daily_check_tab.cpp"
