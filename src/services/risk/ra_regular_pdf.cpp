/*
 * Describes the yearly assessment as a Form and leaves grouping, page breaks and drawing to
 * RaSheetPdf. The rendered bytes come from the same build as the document, so both outputs share
 * one layout.
 */
#include "services/risk/ra_regular_pdf.h"

#include "platform/files/file_names.h"
#include "services/archive/archive_entry.h"

namespace veltaro {

using pdf::Col;

pdf::PdfDocument RaRegularPdf::build(const RaRegular& regular, const QList<RaRegularItem>& items,
                                     const std::optional<QString>& constructionPeriod)
{
    // Labels, flex values and info values are matched by position, so the three lists must keep
    // the same length and order. Eleven item columns make the shared table add owner and checker.
    // Page breaks are estimated from `widths`, not from these columns, so a change to one calls
    // for a look at the other.
    const RaSheetPdf::Form form{
        .title = title,
        .infoLabels = {QStringLiteral("현장명"), QStringLiteral("공사기간"), QStringLiteral("평가연도"),
                       QStringLiteral("평가일자")},
        .infoFlex = {3, 3, 2, 2},
        .infoValues = {regular.siteName.value_or(QString()), constructionPeriod.value_or(QString()),
                       regular.year ? QString::number(*regular.year) : QString(),
                       RaSheetPdf::fmtDate(regular.assessedAt)},
        .itemColumns = {Col::fixed(28), Col::flex(2), Col::flex(3), Col::flex(1.2), Col::fixed(32), Col::fixed(32),
                        Col::fixed(28), Col::fixed(32), Col::flex(3), Col::fixed(50), Col::fixed(50)},
        .widths = widths,
    };
    return RaSheetPdf::build(form, RaSheetPdf::linesOf(items));
}

QByteArray RaRegularPdf::buildBytes(const RaRegular& regular, const QList<RaRegularItem>& items,
                                    const std::optional<QString>& constructionPeriod)
{
    return build(regular, items, constructionPeriod).toPdf();
}

ArchiveEntry RaRegularPdf::archiveEntry(const RaRegular& regular)
{
    // Only assessedAt dates the entry; the assessment year is not a fallback here.
    return RaSheetPdf::archiveEntry(QStringLiteral("정기 위험성평가"), regular.id, regular.siteId, regular.siteName,
                                    regular.assessedAt);
}

QString RaRegularPdf::fileName(const RaRegular& regular)
{
    QString label;
    // The date wins over the year: 2025-03-07 gives "3월 7일", while year 2025 alone gives "2025년".
    if (regular.assessedAt)
        label = QStringLiteral("%1월 %2일").arg(regular.assessedAt->month()).arg(regular.assessedAt->day());
    else if (regular.year)
        label = QStringLiteral("%1년").arg(*regular.year);
    return cleanFileName(label + QStringLiteral(" 위험성평가표(정기).pdf"));
}

} // namespace veltaro
