/*
 * Sets up the generic month list for work permits: how to read, title, search, copy, delete and
 * print them. The list page calls the functions handed to its constructor, and most of these lead
 * to the static helpers below or to WorkPermitService. Editing leaves the page through the router
 * and reloads the list on return. Copying stores a new permit first, because its manager, risk and
 * check rows need the new permit's id.
 */
#include "desktop/screens/workplan/work_permit_tab.h"

#include "constants/workplan/work_permit_type.h"
#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/workplan/work_permit_pdf.h"
#include "services/workplan/work_permit_service.h"

#include <QVariant>

namespace veltaro {

WorkPermitTab::WorkPermitTab(QWidget* parent)
    : MonthListPage(
        {.list = {.docType = WorkPermitService::docType,
                  .texts = {.newLabel = QStringLiteral("새 작업허가서"),
                            .deleteTitle = QStringLiteral("삭제"),
                            .deleteQuestion = QStringLiteral("이 작업허가서를 삭제할까요?")},
                  .revision = &WorkPermitService::revision(),
                  .list = [](const QString& siteId) { return WorkPermitService::listLogs(siteId); },
                  .idOf = [](const WorkPermitLog& l) { return l.id; },
                  .row =
                      [](const WorkPermitLog& l) {
                          return DocRowView{{}, title(l), subtitle(l)};
                      },
                  .editor = [this](const Site& site, const std::optional<WorkPermitLog>& log, auto) -> QWidget* {
                      // The editor is a route of its own; the list stays as it is meanwhile.
                      QVariantMap extra{{QStringLiteral("site"), QVariant::fromValue(site)}};
                      if (log)
                          extra.insert(QStringLiteral("log"), QVariant::fromValue(*log));
                      // The editor opens through the router, so there is no widget to hand back to
                      // the list and the function returns null.
                      openPermitEditor(extra);
                      return nullptr;
                  }},
         .texts = {.searchHint = QStringLiteral("작업명·종류 검색"),
                   .emptyMonth = QStringLiteral("%1년 %2월에 작성한 작업허가서가 없습니다."),
                   .deleteTicked = QStringLiteral("선택한 %1개 작업허가서를 삭제할까요?"),
                   .noSite = QStringLiteral("먼저 현장을 등록하세요.")},
         .monthOf = [](const WorkPermitLog& l) { return l.permitDate; },
         .searchKeys = &WorkPermitTab::searchKeys,
         .copy = [](const WorkPermitLog& l) { storeCopy(l, Clock::instance().now()); },
         .pdf =
             [](const WorkPermitLog& l) {
                 // The child rows are read when the build function runs, not when it is made, so
                 // the PDF gets the rows stored at that moment. The file name is worked out right
                 // away from the list's record.
                 return std::pair{DocOutput::Build([l] {
                                      const WorkPermitChildren c = WorkPermitService::children(l.id);
                                      return WorkPermitPdf::buildBytes(l, c.checks, c.managers, c.risks, l.signatures);
                                  }),
                                  WorkPermitPdf::fileName(l)};
             },
         .pdfFailureWord = QStringLiteral("PDF 저장"),
         .deleteAction = ConfirmDialog::Action::destructiveFilled},
        parent)
{
    setObjectName(QStringLiteral("workPermitTab"));
}

QString WorkPermitTab::title(const WorkPermitLog& log)
{
    const QString name = log.workName.value_or(QString());
    return name.isEmpty() ? QStringLiteral("(작업명 없음)") : name;
}

QString WorkPermitTab::subtitle(const WorkPermitLog& log)
{
    QStringList labels;
    // Kinds whose key yields no label are left out, so the joined text has no stray commas. Two
    // known kinds on 2025-03-07 give "A, B   ·   2025.03.07".
    for (const QString& key : log.workTypes)
        if (const QString label = WorkPermitType::labelOf(key); !label.isEmpty())
            labels.append(label);
    QString text = labels.isEmpty() ? log.siteName.value_or(QString()) : labels.join(QStringLiteral(", "));
    if (log.permitDate)
        text += QStringLiteral("   ·   ") + log.permitDate->toString(QStringLiteral("yyyy.MM.dd"));
    return text;
}

QStringList WorkPermitTab::searchKeys(const WorkPermitLog& log)
{
    QStringList labels;
    // Labels are not filtered here as in subtitle(); an empty one only adds a space to the search
    // text.
    for (const QString& key : log.workTypes)
        labels.append(WorkPermitType::labelOf(key));
    return {log.workName.value_or(QString()), labels.join(QLatin1Char(' '))};
}

WorkPermitLog WorkPermitTab::copyOf(const WorkPermitLog& log, const QDateTime& now)
{
    WorkPermitLog copy = log;
    // The copy is to be stored as a permit of its own, so it must not carry the source's id.
    copy.id.clear();
    copy.permitDate = now.date();
    copy.writeDate = now.date();
    const QString name = log.workName.value_or(QString());
    // The suffix is added on every copy, so copying a copy gives "X (복사) (복사)". A permit without a
    // name stays without one.
    copy.workName = name.isEmpty() ? QString() : name + QStringLiteral(" (복사)");
    return copy;
}

void WorkPermitTab::storeCopy(const WorkPermitLog& log, const QDateTime& now)
{
    // The permit is created first for its id; the calls below read rows by the source's id and
    // write them under the new one.
    const QString id = WorkPermitService::createLog(copyOf(log, now)).id;
    // The rows are written as new ones under the new permit, numbered as they are listed.
    WorkPermitService::replaceManagers(id, WorkPermitService::listManagers(log.id));
    WorkPermitService::replaceRisks(id, WorkPermitService::listRisks(log.id));
    WorkPermitService::replaceChecks(id, WorkPermitService::listChecks(log.id));
}

void WorkPermitTab::openPermitEditor(const QVariantMap& extra)
{
    // Without a router above this widget nothing opens. The result is ignored: the list reloads
    // however the editor was left.
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->push(QStringLiteral("/desktop/workplan/permit-write"), extra, this,
                     [this](const QVariant&) { reload(); });
}

} // namespace veltaro
