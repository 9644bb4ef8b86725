/*
 * Supplies the list page for ad-hoc assessments with everything specific to them: its texts, the
 * service call that lists a site's records, the line shown for each record, the editor and the PDF
 * output. The constructor only hands these over as callbacks, and DocListPage decides when to call
 * them. A record from the list goes to rowView for display, to RaSusiWrite for editing, or to the
 * output callback for its PDF.
 */
#include "desktop/screens/risk/ra_susi_tab.h"

#include "desktop/widgets/kit/doc_list_setup.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "models/sites/site.h"
#include "services/risk/ra_susi_pdf.h"
#include "services/risk/risk_assessment_service.h"

namespace veltaro {

RaSusiTab::RaSusiTab(QWidget* parent)
    : DocListPage(
        DocListSetup<RaSusi>{
            .docType = RaSusiWrite::docType,
            .texts = {.newLabel = QStringLiteral("새 평가서"),
                      .emptyText = QStringLiteral("작성한 수시 위험성평가가 없습니다."),
                      .deleteTitle = QStringLiteral("평가서 삭제"),
                      .deleteQuestion = QStringLiteral("이 수시 위험성평가를 삭제할까요?")},
            .revision = &RiskAssessmentService::revision(),
            .list = [](const QString& siteId) { return RiskAssessmentService::listSusi(siteId); },
            .idOf = [](const RaSusi& susi) { return susi.id; },
            .row = &RaSusiTab::rowView,
            // The editor reads the site's work types itself when it opens.
            .editor = [](const Site& site, const std::optional<RaSusi>& susi, std::function<void()> close) -> QWidget* {
                // No work type callback is passed, so an editor opened here only refreshes its own
                // pickers when work types change.
                return new RaSusiWrite(site, {}, susi, std::move(close));
            },
            .output =
                [](const RaSusi& susi, const Site& site) {
                    const QString period = RaKit::constructionPeriod(site);
                    // The job holds copies of the record and the period and reads the lines
                    // itself, so the lines are not fetched until the PDF is built.
                    return std::pair{DocOutput::Build([susi, period] {
                                         return RaSusiPdf::buildBytes(
                                             susi, RiskAssessmentService::listSusiItems(susi.id), period);
                                     }),
                                     RaSusiPdf::fileName(susi)};
                },
        },
        parent)
{
}

DocRowView RaSusiTab::rowView(const RaSusi& susi)
{
    QString subtitle = susi.siteName.value_or(QString());
    if (susi.period && !susi.period->isEmpty())
        subtitle += QStringLiteral(" · ") + *susi.period;
    return {
        .icon = QStringLiteral("clipboard"),
        .title = (susi.assessedAt ? susi.assessedAt->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("-"))
                 + QStringLiteral(" 수시 위험성평가"),
        .subtitle = subtitle,
    };
}

} // namespace veltaro

#include "moc_ra_susi_tab.cpp"
