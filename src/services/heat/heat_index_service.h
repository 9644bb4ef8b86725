#pragma once

#include "models/heat/heat_index.h"
#include "models/photosheet/photo_sheet_item.h"

#include <QByteArray>
#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>
#include <utility>

namespace veltaro {

class EnsureId;
struct PhotoCaptionWrite;
class RevisionCounter;

// A log with what its list row shows of its rounds.
struct HeatIndexLogSummary {
    HeatIndexLog log;
    int rounds = 0;
    std::optional<QString> highestLevel;
};

// A day's log read whole: its rounds by sort_order and its photo items by sort_order.
struct HeatIndexDayRead {
    HeatIndexLog log;
    QList<HeatIndexMeasurement> rounds;
    QList<PhotoSheetItem> photos;
};

// The day of a new log or a copy already has a log of that site: the message says so.
class HeatDayTakenError : public std::runtime_error {
public:
    explicit HeatDayTakenError(const QDate& date);
};

// Heat-index logs and their rounds. Blocking and thread-safe: screens run these through
// runAsync. Nothing is caught: backend and row-format failures reach the caller.
class HeatIndexService {
public:
    static inline const QString docType = QStringLiteral("체감온도 측정일지");
    static inline const QString bucket = QStringLiteral("heat-index");

    // The site's logs, newest log_date first.
    static QList<HeatIndexLog> listLogs(const QString& siteId);
    // The same logs, each with its rounds' count and highest level, in one request.
    static QList<HeatIndexLogSummary> listLogSummaries(const QString& siteId);
    // The site's log of that calendar day, or none; two logs of one day fail.
    static std::optional<HeatIndexLog> getLogByDate(const QString& siteId, const QDate& date);
    // getLogByDate with the log's rounds (getMeasurements) and photos (PhotoSheetService::list),
    // in one request: the photos name their log only by its id, which a day opened by its
    // date does not know.
    static std::optional<HeatIndexDayRead> getDayWithPhotos(const QString& siteId, const QDate& date);
    // Inserts the log and answers the stored row with its new id. The backend refuses a
    // second log of one site and day.
    static HeatIndexLog createLog(const HeatIndexLog& log);
    // Fails when no row changed (log deleted elsewhere, or hidden by the rules).
    static void updateLog(const QString& id, const QJsonObject& values);
    // Deletes the log outright; its rounds go with it. Fails when no row was deleted.
    static void deleteLog(const QString& id);

    // The editor's "저장": the log created (once; HeatDayTakenError when its day has one) or
    // its header updated, its rounds made `rounds` and the photo captions written, in one
    // request; then, in the background, the PDF published as pdf_url beside its archive upload.
    // Neither fails the save: a failed run is owed and retried (ArchiveRetry).
    static void save(const EnsureId& ensureId, const HeatIndexLog& log, const QList<HeatIndexMeasurement>& rounds,
                     const QList<PhotoCaptionWrite>& captions, const QString& siteName);
    // The list's "복제": a new log of `date` with the header (but the actions) and the rounds
    // of `log`, archived; HeatDayTakenError when that day has a log. Answers the new id.
    static QString copyTo(const HeatIndexLog& log, const QDate& date, const QString& siteName);

    // The log's rounds by sort_order.
    static QList<HeatIndexMeasurement> getMeasurements(const QString& logId);
    // Publishes and archives the stored log, rounds and photos as its save does.
    static void archiveStored(const HeatIndexLog& log, const QString& siteName);
    // Makes the stored rounds exactly `rounds`, numbered 0, 1, 2, ... in list order. The new
    // rounds are stored before the old ones go, so a failure never leaves the log without them.
    static void upsertMeasurements(const QString& logId, const QList<HeatIndexMeasurement>& rounds);
    // Fails when no row changed.
    static void updateMeasurement(const QString& id, const QJsonObject& values);

    // Stores the bytes as a new "pdfs/<uuid>.pdf" of the heat-index bucket and answers its
    // public URL.
    static QString uploadPdf(const QByteArray& pdf);

    // The apparent temperature in °C from the air temperature (°C) and the relative humidity
    // (%): Stull's wet-bulb approximation, then the summer formula of the Korea Meteorological
    // Administration. Neither checks nor clamps its inputs.
    static double feelsLike(double temperature, double humidity);

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();
};

} // namespace veltaro
