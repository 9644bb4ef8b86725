/*
 * Supplies the TBM version of the generic document list. The constructor hands DocListPage a set
 * of functions that list a site's logs, name each one by its id, draw its row, open its editor and
 * make its PDF. rowView() works only from the log it is given, while buildStoredPdf() goes back to
 * TbmService for the child rows. Both are static, so they need no tab to run.
 */
#include "desktop/screens/tbm/ra_tbm_tab.h"

#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/widgets/kit/doc_list_setup.h"
#include "models/sites/site.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "services/tbm/tbm_service.h"
#include "theme/app_colors.h"

namespace veltaro {

RaTbmTab::RaTbmTab(QWidget* parent)
    : DocListPage(
        DocListSetup<TbmLog>{
            .docType = docType,
            .texts = {.newLabel = QStringLiteral("새 TBM 일지"),
                      .emptyText = QStringLiteral("작성한 TBM 일지가 없습니다."),
                      .deleteTitle = QStringLiteral("TBM 일지 삭제"),
                      .deleteQuestion = QStringLiteral("이 TBM 일지를 삭제할까요?")},
            .revision = &TbmService::revision(),
            .list = [](const QString& siteId) { return TbmService::listLogs(siteId); },
            .idOf = [](const TbmLog& log) { return log.id; },
            .row = &RaTbmTab::rowView,
            .editor = [](const Site& site, const std::optional<TbmLog>& log, std::function<void()> close) -> QWidget* {
                return new RaTbmWrite(site, log, std::move(close));
            },
            .output =
                [](const TbmLog& log, const Site&) {
                    // The build step holds its own copy of the log, so it does not depend on the
                    // list's record when it runs.
                    return std::pair{DocOutput::Build([log] { return buildStoredPdf(log); }),
                                     RaTbmPdf::fileName(log.tbmDate)};
                },
            .deleteColor = AppColors::secondaryText,
        },
        parent)
{
}

DocRowView RaTbmTab::rowView(const TbmLog& log)
{
    QStringList parts;
    // Unset and empty values are both skipped, so no stray separator appears. A log with a work
    // name and a company but no location reads "name · company".
    for (const std::optional<QString>& part : {log.workName, log.location, log.workCompany})
        if (part && !part->isEmpty())
            parts << *part;
    return {
        .icon = QStringLiteral("group"),
        .title = (log.tbmDate ? log.tbmDate->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-"))
                 + QStringLiteral(" TBM 일지"),
        .subtitle = parts.isEmpty() ? log.siteName.value_or(QString()) : parts.join(QStringLiteral(" · ")),
    };
}

// The three child lists are read by the log's id at build time, so the PDF shows their stored rows
// even if the listed record was loaded earlier.
QByteArray RaTbmTab::buildStoredPdf(const TbmLog& log)
{
    const QList<TbmPair> pairs = TbmService::listPairs(log.id);
    const QList<TbmPotential> potentials = TbmService::listPotentials(log.id);
    const QList<TbmAttendee> attendees = TbmService::listAttendees(log.id);
    return RaTbmPdf::buildBytes(log, attendees, pairs, potentials);
}

} // namespace veltaro

#include "moc_ra_tbm_tab.cpp"
