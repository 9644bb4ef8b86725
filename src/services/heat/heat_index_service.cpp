/*
 * Reads and writes a site's daily heat-index logs with their measurement rounds, and turns a
 * stored log into a PDF that is uploaded, archived or both. The editor's save sends header, rounds
 * and captions in one DocumentSave request and leaves the PDF to a background job, while copying
 * and re-archiving go step by step. A new log's day is checked by a look-up first and by the
 * backend's unique-violation code second, both ending in HeatDayTakenError. Row writes bump the
 * shared revision after the backend has answered, so a refused write does not make lists reload.
 */
#include "services/heat/heat_index_service.h"

#include "models/kit/json_fields.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/storage_client.h"
#include "platform/clock/clock.h"
#include "services/archive/archive_background.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/heat/heat_index_pdf.h"
#include "services/kit/child_embed.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/kit/object_key.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"

#include <QDebug>
#include <QJsonArray>

#include <cmath>
#include <stdexcept>

namespace veltaro {

namespace {
// A version-4 UUID in its 36-character form, from the system's secure random source.
QString randomUuid()
{
    // The digits are later cut into groups of 8-4-4-4-12, so index 12 opens the third group (the
    // version) and index 16 the fourth (the variant).
    QString hex = randomObjectKeyPart();
    hex[12] = QLatin1Char('4');
    // The variant digit has to be 8, 9, a or b. The character code modulo 4 picks one: '7' is 55,
    // 55 % 4 is 3, which gives 'b'.
    hex[16] = QLatin1Char("89ab"[hex.at(16).toLatin1() % 4]);
    return QStringLiteral("%1-%2-%3-%4-%5")
        .arg(hex.mid(0, 8), hex.mid(8, 4), hex.mid(12, 4), hex.mid(16, 4), hex.mid(20, 12));
}
} // namespace

QList<HeatIndexLog> HeatIndexService::listLogs(const QString& siteId)
{
    return recordsOf<HeatIndexLog>(Backend::client()
                                       .from(HeatIndexLog::table)
                                       .select()
                                       .eq(QStringLiteral("site_id"), siteId)
                                       .order(QStringLiteral("log_date"), false)
                                       .execute());
}

QList<HeatIndexLogSummary> HeatIndexService::listLogSummaries(const QString& siteId)
{
    // The select embeds each log's rounds, with their level only, under the name of the rounds
    // table; the same name is the key read from each row below.
    const QJsonArray rows = Backend::client()
                                .from(HeatIndexLog::table)
                                .select(QStringLiteral("*,%1(level)").arg(HeatIndexMeasurement::table))
                                .eq(QStringLiteral("site_id"), siteId)
                                .order(QStringLiteral("log_date"), false)
                                .execute();
    QList<HeatIndexLogSummary> out;
    out.reserve(rows.size());
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        const QJsonArray rounds = row.value(HeatIndexMeasurement::table).toArray();
        QList<std::optional<QString>> levels;
        for (const QJsonValue& round : rounds) {
            const QJsonValue level = round.toObject().value(QStringLiteral("level"));
            // A null or missing level stays in the list as an empty entry. The count comes from
            // the rounds array, so such a round is still counted.
            levels << (level.isString() ? std::optional(level.toString()) : std::nullopt);
        }
        out.append({HeatIndexLog::fromMap(row), int(rounds.size()), HeatLevel::highest(levels)});
    }
    return out;
}

std::optional<HeatIndexLog> HeatIndexService::getLogByDate(const QString& siteId, const QDate& date)
{
    const std::optional<QJsonObject> row = Backend::client()
                                               .from(HeatIndexLog::table)
                                               .select()
                                               .eq(QStringLiteral("site_id"), siteId)
                                               .eq(QStringLiteral("log_date"), json::wireDate(date))
                                               .maybeSingle();
    return row ? std::optional<HeatIndexLog>(HeatIndexLog::fromMap(*row)) : std::nullopt;
}

std::optional<HeatIndexDayRead> HeatIndexService::getDayWithPhotos(const QString& siteId, const QDate& date)
{
    const QJsonValue answer =
        Backend::client().rpc(QStringLiteral("heat_index_day"), {{QStringLiteral("p_site_id"), siteId},
                                                                 {QStringLiteral("p_log_date"), json::wireDate(date)}});
    // A null answer means the day has no log; any other answer that is not an object is a format
    // failure and not an empty day.
    if (answer.isNull() || answer.isUndefined())
        return std::nullopt;
    if (!answer.isObject())
        throw json::RowFormatError("heat_index_day: not an object");
    const QJsonObject row = answer.toObject();
    // The log's columns sit at the top level of the answer with the rounds and photos nested
    // beside them, so the same object feeds all three reads. Without a "photos" array the loop
    // runs zero times and the list stays empty.
    HeatIndexDayRead day{HeatIndexLog::fromMap(row), childRecordsIn<HeatIndexMeasurement>(row), {}};
    for (const QJsonValue& item : row.value(QStringLiteral("photos")).toArray())
        day.photos.append(PhotoSheetItem::fromMap(item.toObject()));
    return day;
}

HeatIndexLog HeatIndexService::createLog(const HeatIndexLog& log)
{
    const HeatIndexLog created =
        HeatIndexLog::fromMap(Backend::client().from(HeatIndexLog::table).insert(log.toJson()).select().single());
    revision().bump();
    return created;
}

void HeatIndexService::updateLog(const QString& id, const QJsonObject& values)
{
    RowWrites::update(HeatIndexLog::table, id, values);
    revision().bump();
}

void HeatIndexService::deleteLog(const QString& id)
{
    RowWrites::remove(HeatIndexLog::table, id);
    revision().bump();
}

// toStdString encodes the message as UTF-8, so what() has to be decoded as UTF-8 for the Korean
// text to come out right.
HeatDayTakenError::HeatDayTakenError(const QDate& date)
    : std::runtime_error(QStringLiteral("그 날짜(%1)에 이미 일지가 있습니다. 다른 날짜를 선택하세요.")
                             .arg(date.toString(QStringLiteral("yyyy-MM-dd")))
                             .toStdString())
{
}

namespace {

// A new log of its day; the unique (site, day) index or the look-up finding one is refused.
QString createHeatDayLog(const HeatIndexLog& log)
{
    // log.logDate must be set, since it is dereferenced unchecked. The look-up refuses a taken day
    // before anything is inserted.
    if (HeatIndexService::getLogByDate(log.siteId.value_or(QString()), *log.logDate))
        throw HeatDayTakenError(*log.logDate);
    try {
        return HeatIndexService::createLog(log).id;
    } catch (const PostgrestError& error) {
        // Another client can insert the same day between the look-up and the insert. PostgreSQL
        // then answers 23505 (unique violation), which becomes the same error as above; other
        // codes pass through unchanged.
        if (error.code() == QLatin1String("23505"))
            throw HeatDayTakenError(*log.logDate);
        throw;
    }
}

// Every header column is present, with unset fields as null, so a field cleared in the editor is
// cleared in the row too. pdf_url and pdf_uploaded_at are left out because publishHeatPdf writes
// them.
QJsonObject heatHeaderValues(const HeatIndexLog& log)
{
    return {{QStringLiteral("site_id"), json::orNull(log.siteId)},
            {QStringLiteral("log_date"), json::wireDateOrNull(log.logDate)},
            {QStringLiteral("measurer"), json::orNull(log.measurer)},
            {QStringLiteral("weather"), json::orNull(log.weather)},
            {QStringLiteral("etc_actions"), json::orNull(log.etcActions)}};
}

QByteArray storedHeatPdf(const HeatIndexLog& log)
{
    // The header is printed from `log` as passed in; only the rounds are read from the backend.
    return HeatIndexPdf::buildBytes(log, HeatIndexService::getMeasurements(log.id));
}

ArchiveEntry heatArchiveEntry(const HeatIndexLog& log, const QString& siteName)
{
    return {.docType = HeatIndexService::docType,
            .siteId = log.siteId.value_or(QString()),
            .siteName = siteName,
            .sourceDocId = log.id,
            .title = HeatIndexService::docType,
            .workDate = log.logDate.value_or(Clock::instance().today())};
}

// The stored log's archive entry, built from `pdf` or, without one, from the stored rounds.
void archiveStoredHeatLog(const HeatIndexLog& log, const QString& siteName, const QByteArray& pdf = {})
{
    // An empty `pdf` stands for "not built yet". The lambda captures by reference and so must run
    // before this function returns; the background job in save captures by value instead.
    archiveNow([&] { return pdf.isEmpty() ? storedHeatPdf(log) : pdf; }, heatArchiveEntry(log, siteName));
}

// Uploads `pdf` and keeps its address as the log's pdf_url, which the list's preview and
// print read.
void publishHeatPdf(const QString& logId, const QByteArray& pdf)
{
    // The upload comes before the row update, so a failed upload leaves the log's earlier pdf_url
    // in place.
    const QString url = HeatIndexService::uploadPdf(pdf);
    HeatIndexService::updateLog(
        logId, {{QStringLiteral("pdf_url"), url},
                {QStringLiteral("pdf_uploaded_at"), Clock::instance().now().toString(Qt::ISODateWithMs)}});
}

// Builds the stored log's PDF into `pdf` and publishes it as the log's pdf_url, which the
// list's preview and print read. Answers the warning to show when the upload failed.
QString publishStoredHeatPdf(const HeatIndexLog& log, QByteArray& pdf)
{
    try {
        // `pdf` belongs to the caller and keeps the built bytes even when the upload then fails,
        // so archiving can use them without a second build. If the build itself fails it stays
        // empty.
        if (pdf.isEmpty())
            pdf = storedHeatPdf(log);
        publishHeatPdf(log.id, pdf);
        return {};
    } catch (...) {
        return QStringLiteral("PDF 업로드 경고: ") + errorText(std::current_exception());
    }
}

} // namespace

void HeatIndexService::save(const EnsureId& ensureId, const HeatIndexLog& log,
                            const QList<HeatIndexMeasurement>& rounds, const QList<PhotoCaptionWrite>& captions,
                            const QString& siteName)
{
    bool created = false;
    // `created` becomes true only if ensureId runs this callback, so the look-up for a taken day
    // applies to a new log and not to one being edited. The id is made here, before any row
    // exists, so that the log and its rounds can share it within one request.
    const QString logId = ensureId([&] {
        created = true;
        if (HeatIndexService::getLogByDate(log.siteId.value_or(QString()), *log.logDate))
            throw HeatDayTakenError(*log.logDate);
        return newRowId();
    });
    // The day's log, its rounds and the photo captions in one request.
    DocumentSave save;
    save.put(HeatIndexLog::table, logId, heatHeaderValues(log), log.toJson());
    // roundsAt marks the rounds' place in the request; the same number picks their stored rows out
    // of the answer further down.
    const int roundsAt = save.replaceRecords(logId, rounds);
    PhotoSheetService::addCaptions(save, captions);
    QJsonArray answer;
    try {
        answer = save.run();
    } catch (const PostgrestError& error) {
        // The look-up above can miss a log inserted a moment later, so the unique violation is
        // translated here as well, but only for a new log. When an existing log is saved, the
        // backend's own error goes on to the caller.
        if (created && error.code() == QLatin1String("23505"))
            throw HeatDayTakenError(*log.logDate);
        throw;
    }
    // Lists can reload without waiting for the PDF; publishHeatPdf bumps the revision again
    // through updateLog once pdf_url is written.
    revision().bump();
    HeatIndexLog stored = log;
    stored.id = logId;
    // Printed from the rounds the save stored once the editor has closed; the PDF is published
    // as pdf_url beside its archive upload. A failure there is owed and retried (ArchiveRetry).
    const QList<HeatIndexMeasurement> storedRounds = DocumentSave::records<HeatIndexMeasurement>(answer, roundsAt);
    // Both callbacks hold copies because they can run after save has returned and its reference
    // parameters are gone. The bytes built by the first are what the second publishes.
    archiveInBackground([stored, storedRounds] { return HeatIndexPdf::buildBytes(stored, storedRounds); },
                        heatArchiveEntry(stored, siteName),
                        [logId](const QByteArray& pdf) { publishHeatPdf(logId, pdf); });
}

QString HeatIndexService::copyTo(const HeatIndexLog& log, const QDate& date, const QString& siteName)
{
    // The copy is filled field by field, so the old id, the actions and the published PDF address
    // do not carry over to the new day.
    HeatIndexLog copy;
    copy.siteId = log.siteId;
    copy.logDate = date;
    copy.measurer = log.measurer;
    copy.weather = log.weather;
    // The row has to exist first, because the rounds are stored under its id.
    copy.id = createHeatDayLog(copy);
    upsertMeasurements(copy.id, getMeasurements(log.id));
    // No bytes are passed, so the PDF is built from the rounds just stored under the new id.
    archiveStoredHeatLog(copy, siteName);
    return copy.id;
}

void HeatIndexService::archiveStored(const HeatIndexLog& log, const QString& siteName)
{
    QByteArray pdf;
    // Publishing runs first and fills `pdf`, which the archive step then reuses. A failed upload
    // is only logged and does not stop the archiving.
    const QString warning = publishStoredHeatPdf(log, pdf);
    if (!warning.isEmpty())
        qDebug().noquote() << warning;
    archiveStoredHeatLog(log, siteName, pdf);
}

QList<HeatIndexMeasurement> HeatIndexService::getMeasurements(const QString& logId)
{
    return childRecords<HeatIndexMeasurement>(logId);
}

void HeatIndexService::upsertMeasurements(const QString& logId, const QList<HeatIndexMeasurement>& rounds)
{
    replaceChildRecords(logId, rounds);
    revision().bump();
}

void HeatIndexService::updateMeasurement(const QString& id, const QJsonObject& values)
{
    RowWrites::update(HeatIndexMeasurement::table, id, values);
    revision().bump();
}

QString HeatIndexService::uploadPdf(const QByteArray& pdf)
{
    const auto storage = Backend::client().storage().from(bucket);
    // Each upload gets its own random name, so publishing a log again does not write over the PDF
    // published before.
    const QString key = QStringLiteral("pdfs/%1.pdf").arg(randomUuid());
    storage.upload(key, pdf, QStringLiteral("application/pdf"), QStringLiteral("3600"), true);
    return storage.getPublicUrl(key);
}

double HeatIndexService::feelsLike(double t, double rh)
{
    // rh is a percentage (50, not 0.5), and the arctangents are in radians. At 30 °C and 50 % the
    // wet-bulb value tw is about 22.3, and the line below turns it into about 29.5 °C. A negative
    // rh makes std::pow(rh, 1.5) NaN, which spreads to the result.
    const double tw = t * std::atan(0.151977 * std::sqrt(rh + 8.313659)) + std::atan(t + rh) - std::atan(rh - 1.676331)
                      + 0.00391838 * std::pow(rh, 1.5) * std::atan(0.023101 * rh) - 4.686035;
    return -0.2442 + 0.55399 * tw + 0.45535 * t - 0.0022 * tw * tw + 0.00278 * tw * t + 3.0;
}

RevisionCounter& HeatIndexService::revision() { return RevisionCounter::shared<HeatIndexService>(); }

} // namespace veltaro
