/*
 * Sets up a month-by-month list of safety work logs by handing the generic page a bundle of
 * callbacks for fetching, labelling, searching, copying, saving and deleting. New and existing
 * logs open at addresses of their own, so the page embeds no editor; openRoute() pushes the
 * address together with a callback that reloads the list. Search text is gathered by walking the
 * log's whole JSON content.
 */
#include "desktop/screens/daily/safety_work_log_list_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/daily/safety_work_log_address.h"
#include "desktop/screens/daily/safety_work_log_output.h"
#include "desktop/widgets/daily/auto_mode_pill.h"
#include "desktop/widgets/daily/daily_list_top_bar.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/daily/safety_work_log_service.h"
#include "services/sites/site_auto_log_service.h"

namespace veltaro {

namespace {

QString dottedDay(const QDate& day) { return day.toString(QStringLiteral("yyyy.MM.dd")); }

// Keys and values of a content value, depth first, in stored order.
void collectTexts(const QJsonValue& value, QStringList& out)
{
    if (value.isArray()) {
        for (const QJsonValue& element : value.toArray())
            collectTexts(element, out);
    } else if (value.isObject()) {
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            // Keys of nested objects become search text too: a workers value of [{"job": "A",
            // "count": "3"}] adds "count", "3", "job" and "A". Top-level keys stay out, because
            // searchKeys() passes in values only.
            out << it.key();
            collectTexts(it.value(), out);
        }
    } else {
        out << WorkLogContent::text(value);
    }
}
} // namespace

SafetyWorkLogListScreen::SafetyWorkLogListScreen(QWidget* parent)
    : MonthListPage(
        {.list = {.docType = SafetyWorkLog::docType,
                  .texts = {.newLabel = QStringLiteral("새 일지 작성"), .deleteTitle = QStringLiteral("삭제할까요?")},
                  .revision = &SafetyWorkLogService::revision(),
                  .list = [](const QString& siteId) { return SafetyWorkLogService::getAll(siteId); },
                  .idOf = [](const SafetyWorkLog& l) { return l.id; },
                  .row =
                      [](const SafetyWorkLog& l) {
                          return DocRowView{{}, SafetyWorkLog::docType, subtitle(l)};
                      },
                  // "수정" opens the detail view, a route of its own.
                  .editor = [this](const Site&, const std::optional<SafetyWorkLog>& l, auto) -> QWidget* {
                      // The pointer to this is captured before the base page has been built, so
                      // this callback must not run during construction. Without a log nothing is
                      // opened.
                      if (l)
                          openRoute(safetyWorkLogAddress + QLatin1Char('/') + l->id);
                      // The route shows the log, so there is no widget for the page to embed.
                      return nullptr;
                  }},
         .texts = {.searchHint = QStringLiteral("날짜·업무내용 검색"),
                   .emptyMonth = QStringLiteral("%1년 %2월에 작성한 안전업무일지가 없습니다."),
                   .deleteTicked = QStringLiteral("선택한 %1개 안전업무일지를 삭제할까요?")},
         .monthOf = [](const SafetyWorkLog& l) { return std::optional(l.logDate); },
         .searchKeys = &SafetyWorkLogListScreen::searchKeys,
         .copy =
             [](const SafetyWorkLog& l) {
                 // The copy keeps content and site but takes today's date; a log without a site is
                 // copied under an empty site id.
                 SafetyWorkLogService::create(l.content, Clock::instance().today(), l.siteId.value_or(QString()));
             },
         .saveFile = &SafetyWorkLogOutput::saveToFile,
         .deleteQuestionOf =
             [](const SafetyWorkLog& l) {
                 return dottedDay(l.logDate) + QStringLiteral(" 안전업무일지를 삭제합니다.");
             },
         .deletedToast = QStringLiteral("삭제되었습니다"),
         .quietTickedDelete = true},
        parent)
{
}

QString SafetyWorkLogListScreen::subtitle(const SafetyWorkLog& log)
{
    // An empty weather drops the separator as well, so the line doesn't start with a dot.
    const QString weather = WorkLogContent::text(log.content, WorkLogContent::weather);
    return weather.isEmpty() ? dottedDay(log.logDate) : weather + QStringLiteral("   ·   ") + dottedDay(log.logDate);
}

QStringList SafetyWorkLogListScreen::searchKeys(const SafetyWorkLog& log)
{
    QStringList keys{dottedDay(log.logDate)};
    for (auto it = log.content.begin(); it != log.content.end(); ++it)
        collectTexts(it.value(), keys);
    return keys;
}

QWidget* SafetyWorkLogListScreen::buildTopBar()
{
    pill_ = new AutoModePill(selectedSiteId(), SiteAutoLogService::safetyWorkLogType);
    // Without sites there is nothing to choose from, so the bar gets a null dropdown.
    return dailyListTopBar(
        this, SafetyWorkLog::docType, sites().isEmpty() ? nullptr : buildSiteDropdown(), pill_, [this] { reload(); },
        DocListKit::newButton(texts_.newLabel, [this] { openRoute(safetyWorkLogAddress + QStringLiteral("/new")); }));
}

void SafetyWorkLogListScreen::openRoute(const QString& address)
{
    // When no router is found the request is dropped and the list stays as it is.
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->push(address, {}, this, [this](const QVariant&) { reload(); });
}

} // namespace veltaro

#include "moc_safety_work_log_list_screen.cpp"
