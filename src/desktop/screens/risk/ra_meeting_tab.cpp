/*
 * Plugs risk-assessment meetings into the generic month-by-month list page. The constructor hands
 * MonthListPage a set of texts and callbacks and holds no state of its own; the base class calls
 * back for the site's meetings, their rows, the editor, copies and PDFs. Reads and copies go
 * through RaMeetingService, while opening a meeting hands control to RaMeetingWrite together with
 * the callback that closes it.
 */
#include "desktop/screens/risk/ra_meeting_tab.h"

#include "desktop/screens/risk/ra_meeting_write.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/sites/site.h"
#include "services/kit/row_writes.h"
#include "services/risk/ra_meeting_pdf.h"
#include "services/risk/ra_meeting_service.h"

#include <stdexcept>

namespace veltaro {

RaMeetingTab::RaMeetingTab(QWidget* parent)
    : MonthListPage({.list = {.docType = RaMeetingService::docType,
                              .texts = {.newLabel = QStringLiteral("새 회의록"),
                                        .emptyText = {},
                                        .deleteTitle = QStringLiteral("회의록 삭제"),
                                        .deleteQuestion = QStringLiteral("이 회의록을 삭제할까요?")},
                              .revision = &RaMeetingService::revision(),
                              .list = [](const QString& siteId) { return RaMeetingService::listLogs(siteId); },
                              .idOf = [](const RaMeetingLog& meeting) { return meeting.id; },
                              .row =
                                  [](const RaMeetingLog& meeting) {
                                      // The document type serves as the row's title, so the meta
                                      // line is what tells one meeting from another.
                                      return DocRowView{{}, RaMeetingService::docType, meta(meeting)};
                                  },
                              .editor = [](const Site& site, const std::optional<RaMeetingLog>& meeting,
                                           std::function<void()> close) -> QWidget* {
                                  // An absent meeting makes the editor start a new one. The close
                                  // callback becomes the editor's onSaved.
                                  return new RaMeetingWrite(site, meeting, std::move(close));
                              }},
                     .texts = {.searchHint = QStringLiteral("회의명·공종 검색"),
                               .emptyMonth = QStringLiteral("%1년 %2월에 작성한 위험성평가 회의록이 없습니다."),
                               .deleteTicked = QStringLiteral("선택한 %1개 위험성평가 회의록을 삭제할까요?")},
                     .monthOf = [](const RaMeetingLog& meeting) { return meeting.meetDate; },
                     .searchKeys = &RaMeetingTab::searchKeys,
                     .copy = [](const RaMeetingLog& meeting) { RaMeetingService::copyLog(meeting); },
                     .pdf =
                         [](const RaMeetingLog& meeting) {
                             // The build step captures its own copy of the meeting, so it doesn't
                             // depend on the list entry still existing when it runs. The file name
                             // is worked out at once.
                             return std::pair{
                                 DocOutput::Build([meeting] { return RaMeetingPdf::buildStored(meeting); }),
                                 RaMeetingPdf::fileName(meeting)};
                         }},
                    parent)
{
}

// Optional parts are passed on as they are and metaLine drops the missing ones: a meeting with
// only a time and a date gives two parts and one separator.
QString RaMeetingTab::meta(const RaMeetingLog& meeting)
{
    return DocListKit::metaLine({meeting.workType, meeting.meetTime, DocListKit::attendance(meeting.attendeeCount),
                                 DocListKit::dottedDate(meeting.meetDate)});
}

QStringList RaMeetingTab::searchKeys(const RaMeetingLog& meeting)
{
    // Missing values become empty strings, so the list has six entries whatever the meeting holds.
    // The date is searched in the dotted form that the row displays, not as it is stored.
    return {DocListKit::dottedDate(meeting.meetDate).value_or(QString()),
            meeting.workType.value_or(QString()),
            meeting.meetTime.value_or(QString()),
            meeting.place.value_or(QString()),
            meeting.writer.value_or(QString()),
            meeting.content.value_or(QString())};
}

} // namespace veltaro

#include "moc_ra_meeting_tab.cpp"
