/*
 * Lists a site's safety council minutes by month by handing MonthListPage one bundle of texts and
 * callbacks. The page calls back into it to load the logs, name and describe each row, open the
 * editor, copy, and build a PDF. The static helpers hold no state, and the page and shownIn share
 * the same date and search keys, so a change to searchKeys affects both.
 */
#include "desktop/screens/tbm/safety_council_tab.h"

#include "desktop/screens/tbm/safety_council_write.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/sites/site.h"
#include "services/tbm/safety_council_service.h"

namespace veltaro {

SafetyCouncilTab::SafetyCouncilTab(QWidget* parent)
    : MonthListPage({.list = {.docType = docType,
                              .texts = {.newLabel = QStringLiteral("새 회의록"),
                                        .emptyText = {},
                                        .deleteTitle = QStringLiteral("회의록 삭제"),
                                        .deleteQuestion = QStringLiteral("이 회의록을 삭제할까요?")},
                              .revision = &SafetyCouncilService::revision(),
                              .list = [](const QString& siteId) { return SafetyCouncilService::listLogs(siteId); },
                              .idOf = [](const SafetyCouncilLog& log) { return log.id; },
                              .row =
                                  [](const SafetyCouncilLog& log) {
                                      // Each row has the same title, docType, so the subtitle is
                                      // what tells one set of minutes from another.
                                      return DocRowView{{}, docType, subtitle(log)};
                                  },
                              .editor = [](const Site& site, const std::optional<SafetyCouncilLog>& log,
                                           std::function<void()> close) -> QWidget* {
                                  // `log` is empty for new minutes, which makes the editor create
                                  // a row of its own. No parent is passed, so the receiver has to
                                  // place the widget.
                                  return new SafetyCouncilWrite(site, log, std::move(close));
                              }},
                     .texts = {.searchHint = QStringLiteral("회의차수·참석업체 검색"),
                               .emptyMonth = QStringLiteral("%1년 %2월에 작성한 안전보건협의체 회의록이 없습니다."),
                               .deleteTicked = QStringLiteral("선택한 %1개 안전보건협의체 회의록을 삭제할까요?")},
                     .monthOf = [](const SafetyCouncilLog& log) { return log.meetDate; },
                     .searchKeys = &SafetyCouncilTab::searchKeys,
                     .copy = [](const SafetyCouncilLog& log) { SafetyCouncilService::copyLog(log); },
                     .pdf =
                         [](const SafetyCouncilLog& log) {
                             // The log is captured by value, so the build does not depend on the
                             // list still holding it when it runs. The file name comes from the
                             // meeting date alone.
                             return std::pair{DocOutput::Build([log] { return SafetyCouncilPdf::buildStored(log); }),
                                              SafetyCouncilPdf::fileName(log.meetDate)};
                         }},
                    parent)
{
}

QList<SafetyCouncilLog> SafetyCouncilTab::shownIn(const QList<SafetyCouncilLog>& logs, QDate month,
                                                  const QString& search)
{
    // The filter takes the month and the search from this state, so both must be set before it is
    // called.
    MonthListState state(month);
    state.search = search;
    return state.filter(
        logs, [](const SafetyCouncilLog& log) { return log.meetDate; }, &searchKeys);
}

QString SafetyCouncilTab::subtitle(const SafetyCouncilLog& log)
{
    // The order here is the order on screen: round, time, attendance, date. Attendance and date
    // are formatted first; round and time appear as typed.
    return DocListKit::metaLine(
        {log.round, log.meetTime, DocListKit::attendance(log.attendeeCount), DocListKit::dottedDate(log.meetDate)});
}

QStringList SafetyCouncilTab::searchKeys(const SafetyCouncilLog& log)
{
    // A missing value becomes an empty string, so the list has five entries for every log.
    return {DocListKit::dottedDate(log.meetDate).value_or(QString()), log.round.value_or(QString()),
            log.meetTime.value_or(QString()), log.place.value_or(QString()), log.writer.value_or(QString())};
}

} // namespace veltaro

#include "moc_safety_council_tab.cpp"
