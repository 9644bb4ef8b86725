/*
 * Fills the shared risk-assessment sheet layout with one ad-hoc assessment: the title, info cells
 * and columns go into a form, and RaSheetPdf lays out the lines with it. buildBytes renders what
 * build returns, while archiveEntry and fileName need only the header record and never look at the
 * lines.
 */
#include "services/risk/ra_susi_pdf.h"

#include "platform/files/file_names.h"
#include "services/archive/archive_entry.h"

namespace veltaro {

using pdf::Col;

pdf::PdfDocument RaSusiPdf::build(const RaSusi& susi, const QList<RaSusiItem>& items,
                                  const std::optional<QString>& constructionPeriod)
{
    // "담당자" and "확인자" of the header are left for handwriting.
    const RaSheetPdf::Form form{
        .title = title,
        .infoLabels = {QStringLiteral("현장명"), QStringLiteral("공사기간"), QStringLiteral("평가일시"),
                       QStringLiteral("담당자"), QStringLiteral("확인자")},
        .infoFlex = {2.5, 1.5, 1.5, 2.25, 2.25},
        .infoValues = {susi.siteName.value_or(QString()), constructionPeriod.value_or(QString()),
                       RaSheetPdf::fmtDate(susi.assessedAt), QString(), QString()},
        .itemColumns = {Col::fixed(28), Col::flex(2.4), Col::flex(3.5), Col::flex(1.4), Col::fixed(34), Col::fixed(34),
                        Col::fixed(30), Col::fixed(34), Col::flex(3.5)},
        .widths = widths,
    };
    // The widths 140, 205, 82 and 205 stand in about the same proportions as the flex factors 2.4,
    // 3.5, 1.4 and 3.5 (roughly 58.5 per unit). Change both together, because estRowH and paginate
    // work from the widths alone.
    return RaSheetPdf::build(form, RaSheetPdf::linesOf(items));
}

QByteArray RaSusiPdf::buildBytes(const RaSusi& susi, const QList<RaSusiItem>& items,
                                 const std::optional<QString>& constructionPeriod)
{
    return build(susi, items, constructionPeriod).toPdf();
}

ArchiveEntry RaSusiPdf::archiveEntry(const RaSusi& susi)
{
    return RaSheetPdf::archiveEntry(QStringLiteral("수시 위험성평가"), susi.id, susi.siteId, susi.siteName,
                                    susi.assessedAt);
}

QString RaSusiPdf::fileName(const RaSusi& susi)
{
    // Month and day are not padded, so 5 March gives "3월 5일". The year is not part of the name.
    const QString label = susi.assessedAt
                              ? QStringLiteral("%1월 %2일").arg(susi.assessedAt->month()).arg(susi.assessedAt->day())
                              : QString();
    return cleanFileName(label + QStringLiteral(" 위험성평가표(수시).pdf"));
}

} // namespace veltaro
