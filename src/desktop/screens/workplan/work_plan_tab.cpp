/*
 * Configures a month-by-month list of stored work plans by passing MonthListPage one set of
 * options: callbacks that list, label, search, copy and export the plans. Opening a stored plan
 * pushes the editor route with the site and the log, while a new plan asks for its kind first and
 * pushes the site and the kind. When that route returns, the list reloads. The text helpers are
 * static and need only a log, so the callbacks can use them without a page.
 */
#include "desktop/screens/workplan/work_plan_tab.h"

#include "constants/workplan/work_plan_type.h"
#include "desktop/desktop_router.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "desktop/widgets/sites/site_equipment_panel.h"
#include "desktop/widgets/workplan/work_plan_type_picker.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/workplan/work_plan_pdf.h"
#include "services/workplan/work_plan_service.h"
#include "theme/theme_roles.h"
#include "widgets/toast.h"

#include <QPushButton>
#include <QTimer>
#include <QVariant>
#include <QVariantMap>

#include <stdexcept>

namespace veltaro {

const QString WorkPlanTab::docType = QStringLiteral("작업계획서");

namespace {
const QString kUnknownKind = QStringLiteral("알 수 없는 종류입니다.");
// Shared by the list's own no-site text and openEquipment(), so both show the same words.
const QString kPickSite = QStringLiteral("현장을 먼저 선택하세요");
} // namespace

// Only the editor callback captures the tab. It is handed over while the base is still being
// constructed, so it must not be called before the constructor has finished.
WorkPlanTab::WorkPlanTab(QWidget* parent)
    : MonthListPage(
        {.list = {.docType = docType,
                  .texts = {.newLabel = QStringLiteral("새 작업계획서"),
                            .deleteTitle = QStringLiteral("삭제"),
                            .deleteQuestion = QStringLiteral("이 작업계획서를 삭제할까요?"),
                            .pickSiteFirst = kPickSite},
                  .revision = &WorkPlanService::revision(),
                  .list = [](const QString& siteId) { return WorkPlanService::list(siteId); },
                  .idOf = [](const WorkPlanLog& l) { return l.id; },
                  .row =
                      [](const WorkPlanLog& l) {
                          return DocRowView{{}, title(l), subtitle(l)};
                      },
                  .editor = [this](const Site& site, const std::optional<WorkPlanLog>& log, auto) -> QWidget* {
                      // The editor is a route of its own; the list stays as it is meanwhile.
                      if (log)
                          openPlanEditor({{QStringLiteral("site"), QVariant::fromValue(site)},
                                          {QStringLiteral("log"), QVariant::fromValue(*log)}});
                      else
                          QTimer::singleShot(0, this, [this, site] { chooseKindAndOpen(site); });
                      // For a new plan the picker is only queued at this point. The zero timer
                      // runs it with its own copy of the site once this callback has returned, and
                      // drops it if the tab is destroyed first.
                      return nullptr;
                  }},
         .texts = {.searchHint = QStringLiteral("작업명·종류 검색"),
                   .emptyMonth = QStringLiteral("%1년 %2월에 작성한 작업계획서가 없습니다."),
                   .deleteTicked = QStringLiteral("선택한 %1개 작업계획서를 삭제할까요?")},
         .monthOf =
             [](const WorkPlanLog& l) { return l.writeDate ? std::optional(l.writeDate->date()) : std::nullopt; },
         .searchKeys = &WorkPlanTab::searchKeys,
         .copy = [](const WorkPlanLog& l) { WorkPlanService::create(copyOf(l, Clock::instance().now())); },
         .pdf =
             [](const WorkPlanLog& l) {
                 // The closure holds its own copy of the log, so it does not depend on the row it
                 // came from when it runs.
                 return std::pair{DocOutput::Build([l] {
                                      const WorkPlanType* kind = WorkPlanType::byKey(l.planType);
                                      // Without a kind there is nothing to dereference below, so
                                      // the build fails with the same text that pdfRefusal gives.
                                      if (!kind)
                                          throw std::runtime_error(kUnknownKind.toStdString());
                                      return WorkPlanPdf::buildBytes(l, *kind);
                                  }),
                                  WorkPlanPdf::fileName(l)};
             },
         .pdfRefusal = [](const WorkPlanLog& l) { return WorkPlanType::byKey(l.planType) ? QString() : kUnknownKind; },
         .pdfFailureWord = QStringLiteral("PDF 저장")},
        parent)
{
    setObjectName(QStringLiteral("workPlanTab"));
}

QString WorkPlanTab::title(const WorkPlanLog& log)
{
    // An absent name and an empty one both end in the placeholder.
    const QString name = log.workName.value_or(QString());
    return name.isEmpty() ? QStringLiteral("(작업명 없음)") : name;
}

QString WorkPlanTab::subtitle(const WorkPlanLog& log)
{
    // The dot is written even when category or label is absent. Category "A", label "B" and 5
    // March 2024 give "A · B   ·   2024.03.05".
    QString text = log.typeCategory.value_or(QString()) + QStringLiteral(" · ") + log.typeLabel.value_or(QString());
    if (log.writeDate)
        text += QStringLiteral("   ·   ") + log.writeDate->toString(QStringLiteral("yyyy.MM.dd"));
    return text;
}

QStringList WorkPlanTab::searchKeys(const WorkPlanLog& log)
{
    // Category and label form one key, joined by a space and without the subtitle's dot or date.
    return {log.workName.value_or(QString()),
            log.typeCategory.value_or(QString()) + QLatin1Char(' ') + log.typeLabel.value_or(QString())};
}

WorkPlanLog WorkPlanTab::copyOf(const WorkPlanLog& log, const QDateTime& now)
{
    WorkPlanLog copy = log;
    // The source's id must not travel on, or the record given to create() would carry another
    // plan's identity.
    copy.id.clear();
    copy.writeDate = now;
    copy.consultDate = now;
    const QString name = log.workName.value_or(QString());
    // "Pipe" becomes "Pipe (복사)", and copying that again adds a second suffix. An unnamed plan
    // stays unnamed instead of being called by the suffix alone.
    copy.workName = name.isEmpty() ? QString() : name + QStringLiteral(" (복사)");
    return copy;
}

void WorkPlanTab::openPlanEditor(const QVariantMap& extra)
{
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->push(QStringLiteral("/desktop/workplan/write"), extra, this, [this](const QVariant&) { reload(); });
}

void WorkPlanTab::chooseKindAndOpen(const Site& site)
{
    // A null result means no kind was chosen, and nothing is opened.
    if (const WorkPlanType* kind = showWorkPlanTypePicker(this))
        openPlanEditor({{QStringLiteral("site"), QVariant::fromValue(site)},
                        {QStringLiteral("type"), QVariant::fromValue(*kind)}});
}

void WorkPlanTab::openEquipment()
{
    const Site* site = selectedSite();
    // listsWithoutSite() is true, so the page can be in use with no site selected.
    if (!site) {
        Toast::show(this, kPickSite);
        return;
    }
    showSiteEquipmentPanel(this, site->id, site->name);
}

QList<QWidget*> WorkPlanTab::extraTopButtons()
{
    // Created without a parent, so whoever takes the returned list has to place the button.
    auto* equipment = new QPushButton(QStringLiteral("우리현장 장비제원"));
    equipment->setObjectName(QStringLiteral("equipmentButton"));
    equipment->setCursor(Qt::PointingHandCursor);
    setRole(equipment, "editorAction");
    connect(equipment, &QPushButton::clicked, this, [this] { openEquipment(); });
    return {equipment};
}

} // namespace veltaro
