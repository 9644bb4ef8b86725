/*
 * Configures a month-by-month list page for PPE issue records. The constructor hands MonthListPage
 * a set of callbacks that list, show, edit, copy, delete and print records, and the static
 * functions below supply what those callbacks return. They work only from their arguments, so they
 * can be called without a page.
 */
#include "desktop/screens/heat/ppe_ledger_tab.h"

#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/heat/ppe_log_service.h"
#include "services/heat/ppe_pdf.h"

namespace veltaro {

namespace {
std::optional<QDate> issueDateOf(const PpeLog& log) { return log.issueDate; }
} // namespace

// All behaviour is passed to the base as callbacks, so the body stays empty. issueDateOf and
// searchKeys are also what shownIn filters with; a change to either affects both.
PpeLedgerTab::PpeLedgerTab(QWidget* parent)
    : MonthListPage(
        {.list = {.docType = PpeLogService::docType,
                  .texts = {.newLabel = QStringLiteral("새 지급대장"),
                            .emptyText = {},
                            .deleteTitle = QStringLiteral("지급대장 삭제"),
                            .deleteQuestion = QStringLiteral("이 지급대장을 삭제할까요?")},
                  .revision = &PpeLogService::revision(),
                  .list = [](const QString& siteId) { return PpeLogService::listLogs(siteId); },
                  .idOf = [](const PpeLog& log) { return log.id; },
                  .row =
                      [](const PpeLog& log) {
                          return DocRowView{{}, title(log), subtitle(log)};
                      },
                  .editor = [](const Site& site, const std::optional<PpeLog>& log, std::function<void()> close)
                      -> QWidget* { return new PpeLedgerWrite(site, log, std::move(close)); }},
         .texts = {.searchHint = QStringLiteral("성명·업체 검색"),
                   .emptyMonth = QStringLiteral("%1년 %2월에 작성한 보호구 지급대장이 없습니다."),
                   .deleteTicked = QStringLiteral("선택한 %1개 보호구 지급대장을 삭제할까요?")},
         .monthOf = &issueDateOf,
         .searchKeys = &PpeLedgerTab::searchKeys,
         .copy = [](const PpeLog& log) { PpeLogService::create(copyOf(log)); },
         .pdf =
             [this](const PpeLog& log) {
                 // The site name is read when a PDF is asked for and copied into the build step,
                 // which therefore never touches the page. Without a selected site the name is
                 // empty.
                 const QString siteName = selectedSite() ? selectedSite()->name : QString();
                 return std::pair{DocOutput::Build([log, siteName] { return PpePdf::buildBytes(log, siteName); }),
                                  PpePdf::fileName(log)};
             },
         .quietTickedDelete = true},
        parent)
{
}

QList<PpeLog> PpeLedgerTab::shownIn(const QList<PpeLog>& logs, QDate month, const QString& search)
{
    MonthListState state(month);
    state.search = search;
    return state.filter(logs, &issueDateOf, &searchKeys);
}

QString PpeLedgerTab::title(const PpeLog& log)
{
    // Trimming first means a name of only spaces counts as missing and gives the bare title, not
    // an empty pair of brackets.
    const QString name = log.workerName.value_or(QString()).trimmed();
    return name.isEmpty() ? PpeLogService::docType
                          : PpeLogService::docType + QStringLiteral(" (") + name + QLatin1Char(')');
}

QString PpeLedgerTab::subtitle(const PpeLog& log)
{
    return DocListKit::metaLine({log.company, log.workType, DocListKit::dottedDate(log.issueDate)});
}

QStringList PpeLedgerTab::searchKeys(const PpeLog& log)
{
    return {DocListKit::dottedDate(log.issueDate).value_or(QString()), log.workerName.value_or(QString()),
            log.company.value_or(QString()), log.workType.value_or(QString())};
}

PpeLog PpeLedgerTab::copyOf(const PpeLog& log)
{
    PpeLog copy = log;
    // The id and PDF address belong to the original record, so the copy must not carry them into
    // PpeLogService::create. Whatever is not reset here, such as the birth date, health history
    // and issued items, is kept.
    copy.id.clear();
    copy.pdfUrl.reset();
    copy.issueDate = Clock::instance().today();
    copy.receiverName.reset();
    copy.receiverSign.reset();
    copy.photoUrls.clear();
    copy.coverIndex = 0;
    return copy;
}

} // namespace veltaro

#include "moc_ppe_ledger_tab.cpp"
