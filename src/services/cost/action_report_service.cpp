/*
 * Lists, deletes, registers and downloads hazard reports. Both listings start from one query that
 * keeps undeleted rows with a PDF address; the month listing narrows it by upload time and, if
 * asked, by site. Deleting stamps the improvements before the hazard, and only the hazard's write
 * must reach a row. No state is kept between calls.
 */
#include "services/cost/action_report_service.h"

#include "models/risk/ra_library_item.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/clock/iso_offset.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/row_writes.h"
#include "services/risk/risk_assessment_service.h"

#include <QJsonArray>
#include <QUrl>

#include <stdexcept>

namespace veltaro {

namespace {

// Local midnight written as UTC: on a machine at UTC+9, 2024-03-01 becomes 2024-02-29T15:00:00Z.
QString utcIso(const QDate& day) { return QDateTime(day, QTime(0, 0)).toUTC().toString(Qt::ISODate); }

PostgrestQuery liveReports()
{
    return Backend::client()
        .from(HazardReport::table)
        .select(HazardReport::columns)
        .notIsNull(QStringLiteral("report_pdf_url"))
        .isNull(QStringLiteral("deleted_at"));
}

} // namespace

QList<HazardReport> ActionReportService::listMonth(const QDate& month, const std::optional<QString>& siteId)
{
    const QDate first(month.year(), month.month(), 1);
    PostgrestQuery query = liveReports();
    // The range is half open: an upload at exactly local midnight on 1 April belongs to April, not
    // to March as well. addMonths carries December into January of the next year.
    query.gte(QStringLiteral("report_uploaded_at"), utcIso(first))
        .lt(QStringLiteral("report_uploaded_at"), utcIso(first.addMonths(1)));
    if (siteId)
        query.eq(QStringLiteral("site_id"), *siteId);
    return recordsOf<HazardReport>(query.order(QStringLiteral("report_uploaded_at"), false).execute());
}

QList<HazardReport> ActionReportService::listWithPdf() { return recordsOf<HazardReport>(liveReports().execute()); }

QString ActionReportService::soleImprovement(const QString& hazardId)
{
    try {
        const QJsonArray rows = Backend::client()
                                    .from(improvements)
                                    .select(QStringLiteral("content"))
                                    .eq(QStringLiteral("hazard_id"), hazardId)
                                    .isNull(QStringLiteral("deleted_at"))
                                    .execute();
        if (rows.size() == 1)
            return rows.first().toObject().value(QStringLiteral("content")).toString();
    } catch (const std::exception&) {
        // The dialog then offers the hazard alone, as with no improvement.
    }
    return {};
}

void ActionReportService::softDelete(const QString& hazardId)
{
    const QString now = isoWithOffset(Clock::instance().now());
    // The answer is not checked, because a hazard without improvements matches no row and that is
    // no error. Coming first, a failure here leaves the hazard itself still listed, so the delete
    // can be repeated.
    Backend::client()
        .from(improvements)
        .update({{QStringLiteral("deleted_at"), now}})
        .eq(QStringLiteral("hazard_id"), hazardId)
        .execute();
    RowWrites::update(HazardReport::table, hazardId, {{QStringLiteral("deleted_at"), now}});
}

void ActionReportService::deleteReport(const QString& hazardId)
{
    softDelete(hazardId);
    DocumentArchiveService::remove(docType, hazardId);
}

void ActionReportService::reflect(const QString& hazardId, const RaLibraryItem& entry)
{
    // Add first, mark second: when the add throws, the hazard stays unmarked, so it is never shown
    // as registered without an entry.
    RiskAssessmentService::addLibraryItem(entry);
    RowWrites::update(HazardReport::table, hazardId,
                      {{QStringLiteral("ra_reflected_at"), isoWithOffset(Clock::instance().now())}});
}

QString ActionReportService::downloadName(const HazardReport& report, const QDateTime& now)
{
    const QString site = !report.siteName             ? QString()
                         : report.siteName->isEmpty() ? QStringLiteral("현장")
                                                      : *report.siteName;
    QDateTime at = now;
    // Only a blank upload time falls back to `now`. Text that is there but cannot be read throws,
    // since a name with the wrong time would mislead.
    if (!report.reportUploadedAt.trimmed().isEmpty()) {
        at = report.uploadedLocal();
        if (!at.isValid())
            throw std::runtime_error(
                QStringLiteral("업로드 시각을 읽을 수 없습니다: %1").arg(report.reportUploadedAt).toStdString());
    }
    return cleanFileName(
        QStringLiteral("조치확인서_%1_%2.pdf").arg(site, at.toString(QStringLiteral("yyyyMMdd_HHmm"))));
}

int ActionReportService::download(const QList<HazardReport>& reports, const QString& folder)
{
    int written = 0;
    for (const HazardReport& report : reports) {
        if (report.reportPdfUrl.isEmpty())
            continue;
        // StrictMode refuses a malformed address instead of mending it. Such an address ends the
        // whole run, while an empty one above only skips its report.
        const QUrl url(report.reportPdfUrl, QUrl::StrictMode);
        if (!url.isValid() || HttpClient::originKey(url).isEmpty())
            throw std::runtime_error(QStringLiteral("잘못된 주소입니다").toStdString());
        const HttpResponse response = HttpClient::get(url);
        if (response.status != 200)
            continue;
        // Two reports of one site uploaded within the same minute get the same name; the numbered
        // write keeps both files.
        writeFileNumbered(folder, downloadName(report, Clock::instance().now()), response.body);
        ++written;
    }
    return written;
}

} // namespace veltaro
