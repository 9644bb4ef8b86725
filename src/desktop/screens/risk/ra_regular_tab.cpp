/*
 * Sets up the list page of a site's regular assessments by handing DocListPage a table of
 * callbacks rather than overriding its behaviour. The callbacks list the records of a site, name
 * each by its id, turn it into a row, open RaRegularWrite on it and describe its PDF output. The
 * tab itself keeps no state of its own; the records come from RiskAssessmentService each time the
 * list callback runs.
 */
#include "desktop/screens/risk/ra_regular_tab.h"

#include "desktop/widgets/kit/doc_list_setup.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "models/sites/site.h"
#include "services/risk/ra_regular_pdf.h"
#include "services/risk/risk_assessment_service.h"

namespace veltaro {

RaRegularTab::RaRegularTab(QWidget* parent)
    : DocListPage(
        DocListSetup<RaRegular>{
            .docType = RaRegularWrite::docType,
            .texts = {.newLabel = QStringLiteral("새 정기 평가"),
                      .emptyText = QStringLiteral("작성한 정기 위험성평가가 없습니다."),
                      .deleteTitle = QStringLiteral("정기 평가 삭제"),
                      .deleteQuestion = QStringLiteral("이 정기 위험성평가를 삭제할까요?")},
            .revision = &RiskAssessmentService::revision(),
            .list = [](const QString& siteId) { return RiskAssessmentService::listRegular(siteId); },
            .idOf = [](const RaRegular& regular) { return regular.id; },
            .row = &RaRegularTab::rowView,
            .editor = [](const Site& site, const std::optional<RaRegular>& regular, std::function<void()> close)
                -> QWidget* { return new RaRegularWrite(site, regular, std::move(close)); },
            .output =
                [](const RaRegular& regular, const Site& site) {
                    // Worked out here, while the site is at hand, because the builder below
                    // receives no site.
                    const QString period = RaKit::constructionPeriod(site);
                    // The builder holds copies of the record and the period, so it can run after
                    // this callback has returned. The lines are read when it runs, not when the
                    // pair is made.
                    return std::pair{DocOutput::Build([regular, period] {
                                         return RaRegularPdf::buildBytes(
                                             regular, RiskAssessmentService::listRegularItems(regular.id), period);
                                     }),
                                     RaRegularPdf::fileName(regular)};
                },
        },
        parent)
{
}

DocRowView RaRegularTab::rowView(const RaRegular& regular)
{
    QString year;
    // The stored year wins over the date: year 2024 with a date of 2025-01-10 gives 2024, and the
    // same date without a year gives 2025. With neither, the title carries no year.
    if (regular.year)
        year = QString::number(*regular.year);
    else if (regular.assessedAt)
        year = QString::number(regular.assessedAt->year());
    return {
        .icon = QStringLiteral("autorenew"),
        .title = year + QStringLiteral(" 정기 위험성평가"),
        .subtitle =
            regular.siteName.value_or(QString()) + QStringLiteral(" · ")
            + (regular.assessedAt ? regular.assessedAt->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-")),
    };
}

} // namespace veltaro

#include "moc_ra_regular_tab.cpp"
