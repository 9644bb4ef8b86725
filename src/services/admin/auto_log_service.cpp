#include "services/admin/auto_log_service.h"

#include "models/daily/daily_check.h"
#include "models/daily/safety_work_log.h"
#include "models/kit/json_fields.h"
#include "models/sites/site.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "services/archive/archive_entry.h"
#include "services/archive/archive_retry.h"
#include "services/archive/document_archive_service.h"
#include "services/daily/daily_check_pdf.h"
#include "services/daily/daily_check_service.h"
#include "services/daily/safety_work_log_pdf.h"
#include "services/daily/safety_work_log_service.h"
#include "services/home/accident_free.h"
#include "services/home/home_memo_service.h"
#include "services/kit/unreadable_rows.h"
#include "services/sites/site_approval_settings_service.h"
#include "services/sites/site_attendance_defaults_service.h"
#include "services/sites/site_auto_log_service.h"
#include "services/sites/site_service.h"

#include <QDebug>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <functional>

namespace veltaro {

namespace {
namespace C = WorkLogContent;

constexpr qint64 kDaySecs = 24 * 60 * 60;
constexpr qint64 kWindowSecs = 14 * kDaySecs;
const QString kNoNotes = QStringLiteral("특이사항 없음");
const QString kLinePrefix = QStringLiteral("[자동생성] ");
// Keeps each archive read's address short.
constexpr qsizetype kIdsPerRead = 100;

// The moment a run reads once: now, today's midnight and the earliest day it serves, all
// in the sites' zone, so a machine set to another zone serves the same days.
struct RunWindow {
    QDateTime now;
    QDateTime today;
    QDateTime earliest;

    static RunWindow at(const QDateTime& siteNow)
    {
        const QDateTime today(siteNow.date(), QTime(0, 0), siteTimeZone());
        return {siteNow, today, today.addSecs(-kWindowSecs)};
    }
    // A day counts once its 17:00 has passed.
    bool isDue(const QDate& day) const { return QDateTime(day, QTime(17, 0), siteTimeZone()) < now; }
};

void consoleLine(const QString& text) { qDebug().noquote() << kLinePrefix + text; }

// Counts one failure, names it in the report and writes it to the debug console.
void countFailure(AutoLogReport& report, const QString& line)
{
    ++report.failed;
    report.failures.append(line);
    consoleLine(line);
}

// The rows of a site's list that could not be read: the day each stands for, when its date
// can still be read, stays taken so that no second document is written; those of the days the
// run serves (or of no readable day) are counted.
void setAsideUnreadable(const QList<UnreadableRow>& rows, const QString& docType, const char* dateColumn,
                        const Site& site, const std::pair<QDate, QDate>& served, QSet<QString>& taken,
                        AutoLogReport& report)
{
    for (const UnreadableRow& row : rows) {
        const std::optional<QDate> day = json::lenientDate(row.row, dateColumn);
        if (day)
            taken.insert(json::wireDate(*day));
        if (day && (*day < served.first || *day > served.second))
            continue;
        const QString field = row.field.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(row.field);
        countFailure(report, QStringLiteral("읽을 수 없는 %1 %2 %3 id=%4%5")
                                 .arg(docType, site.name, day ? json::wireDate(*day) : QStringLiteral("날짜 없음"),
                                      row.id, field));
    }
}

QString errorOf(const std::exception& error) { return QString::fromUtf8(error.what()); }

QString dayAndTime(const QDate& day)
{
    return QDateTime(day, QTime(0, 0)).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Two programs may both find a date missing and both insert. The oldest live document of the
// site's day stays; a generated one that finds an older one withdraws, so both runs agree on
// one document without any lock that would keep a user from typing a second log of the day.
bool firstOfTheDay(const QString& table, const QString& dateColumn, const QString& siteId, const QDate& day,
                   const QString& id)
{
    const QJsonArray rows = Backend::client()
                                .from(table)
                                .select(QStringLiteral("id"))
                                .eq(QStringLiteral("site_id"), siteId)
                                .eq(dateColumn, json::wireDate(day))
                                .isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("created_at"))
                                .order(QStringLiteral("id"))
                                .limit(1)
                                .execute();
    return rows.isEmpty() || rows.first().toObject().value(QStringLiteral("id")).toString() == id;
}

bool hasSeal(const std::optional<QString>& seal) { return seal && !seal->isEmpty(); }

void noteMissingSeals(const std::optional<SiteApprovalSettings>& approval, const QString& docType, const Site& site,
                      const QDate& day)
{
    if (approval && (hasSeal(approval->safetySeal) || hasSeal(approval->managerSeal)))
        return;
    consoleLine(QStringLiteral("직인 미등록 — 도장 없이 생성: %1 %2 %3").arg(docType, site.name, dayAndTime(day)));
}

QJsonValue sealOrNull(const std::optional<SiteApprovalSettings>& approval,
                      std::optional<QString> SiteApprovalSettings::*seal)
{
    if (!approval || !((*approval).*seal))
        return QJsonValue::Null;
    return *((*approval).*seal);
}

QJsonArray attendanceRows(const QList<AttItem>& items, const QString& nameKey)
{
    QJsonArray rows;
    for (const AttItem& item : items)
        rows.append(QJsonObject{{nameKey, item.name}, {QStringLiteral("count"), item.count}});
    return rows;
}

QJsonObject generatedContent(const Site& site, const QDate& day, const std::optional<SiteAttendanceDefaults>& defaults,
                             const std::optional<SiteApprovalSettings>& approval, const QStringList& memos)
{
    const std::optional<AccidentFreeResult> accidentFree =
        calcAccidentFree(site.constructionEnd, site.constructionStart, day, site.workHoursPerDay());
    QJsonArray mustChecks;
    for (const QString& item : C::fixedMustChecks())
        mustChecks.append(QJsonObject{{QStringLiteral("item"), item}, {QStringLiteral("result"), C::noIssue}});
    const QList<AttItem> none;

    QJsonObject content;
    content.insert(C::siteName, site.name);
    content.insert(C::weather, QString());
    content.insert(C::staffCount, defaults ? defaults->staffCount : QString());
    content.insert(C::accidentFreeHours, accidentFree ? accidentFree->hoursText() : QString());
    content.insert(C::accidentFreeRate, accidentFree ? accidentFree->rateText() : QString());
    content.insert(C::mustChecks, mustChecks);
    content.insert(C::riskWorks, QJsonArray());
    content.insert(C::checkActions, QString());
    content.insert(C::specialNotes, memos.isEmpty() ? kNoNotes : memos.join(u'\n'));
    content.insert(C::opinions, QStringLiteral("해당 없음"));
    content.insert(C::workers, attendanceRows(defaults ? defaults->companies : none, QStringLiteral("job")));
    content.insert(C::equipment, attendanceRows(defaults ? defaults->equipment : none, QStringLiteral("name")));
    content.insert(C::accidents, QJsonArray());
    content.insert(C::notableRecord, QString());
    content.insert(C::approvalSafetyName, approval ? approval->safetyName : QString());
    content.insert(C::approvalSafetySeal, sealOrNull(approval, &SiteApprovalSettings::safetySeal));
    content.insert(C::approvalManagerName, approval ? approval->managerName : QString());
    content.insert(C::approvalManagerSeal, sealOrNull(approval, &SiteApprovalSettings::managerSeal));
    content.insert(C::isAuto, true);
    return content;
}

const QString kAuto = QStringLiteral("auto");

// `source` empty: an entry already stored keeps its mark.
bool archive(const QString& docType, const Site& site, const QString& id, const QDate& day, const QByteArray& pdf,
             const QString& source = kAuto)
{
    return DocumentArchiveService::upsert({.docType = docType,
                                           .siteId = site.id,
                                           .siteName = site.name,
                                           .sourceDocId = id,
                                           .title = DocumentArchiveService::docTitle(day, docType),
                                           .workDate = day,
                                           .source = source},
                                          pdf);
}

// Carries the day's memos into one existing log's notes; writes only when they change, and
// then answers the log as stored.
std::optional<SafetyWorkLog> syncSpecialNotes(const SafetyWorkLog& log, const Site& site)
{
    const QStringList memos = HomeMemoService::listDailyContentsForDate(site.id, log.logDate);
    if (memos.isEmpty())
        return std::nullopt;
    const QString notes = C::text(log.content, C::specialNotes);
    const QString updated = AutoLogService::notesWithMemos(notes, memos);
    if (updated == notes)
        return std::nullopt;
    QJsonObject content = log.content;
    content.insert(C::specialNotes, updated);
    return SafetyWorkLogService::update(log.id, content);
}

// The archive entries of one type for these ids: source id -> when the entry last took its
// document.
QHash<QString, QDateTime> archivedAt(const QString& docType, const QStringList& sourceIds)
{
    QHash<QString, QDateTime> archived;
    for (qsizetype from = 0; from < sourceIds.size(); from += kIdsPerRead) {
        QList<FilterValue> ids;
        for (const QString& id : sourceIds.mid(from, kIdsPerRead))
            ids.append(id);
        const QJsonArray rows = Backend::client()
                                    .from(DocumentArchiveService::table)
                                    .select(QStringLiteral("source_doc_id,updated_at"))
                                    .eq(QStringLiteral("doc_type"), docType)
                                    .in_(QStringLiteral("source_doc_id"), ids)
                                    .execute();
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            archived.insert(json::text(row, "source_doc_id"),
                            json::lenientTimestamp(row, "updated_at").value_or(QDateTime()));
        }
    }
    return archived;
}

// A run stopped between storing a generated log and archiving it (killed, or the upload
// failed) left a log the archive does not know, whose day no later run generates again; the
// 17:00 attendance fill stopped before its archive left the entry behind the log; the memos
// carried in change a log's notes. Each run archives those of the window whose entry is
// missing or older than the log.
void archiveStale(const QList<SafetyWorkLog>& logs, const Site& site, AutoLogReport& report)
{
    QStringList ids;
    for (const SafetyWorkLog& log : logs)
        ids.append(log.id);
    const QHash<QString, QDateTime> archived = archivedAt(SafetyWorkLog::docType, ids);
    for (const SafetyWorkLog& log : logs) {
        const auto entry = archived.constFind(log.id);
        if (entry != archived.constEnd() && entry->isValid() && log.updatedAt.isValid() && *entry >= log.updatedAt)
            continue;
        const QString source = log.content.value(C::isAuto).toBool() ? kAuto : QString();
        if (!archive(SafetyWorkLog::docType, site, log.id, log.logDate, SafetyWorkLogPdf::buildBytes(log), source))
            countFailure(report, QStringLiteral("보관 실패 %1 %2").arg(site.name, json::wireDate(log.logDate)));
    }
}

// The taken date keys of the site's safety work logs; the logs of the window get their notes
// synced on the way, and its automatic ones and those the notes changed are archived again
// where the archive is behind them.
QSet<QString> takenSafetyDays(const Site& site, const QDate& start, const QDate& today, AutoLogReport& report)
{
    QSet<QString> taken;
    QList<SafetyWorkLog> followed;
    QList<SafetyWorkLog> logs;
    {
        const UnreadableRows aside;
        logs = SafetyWorkLogService::getAll(site.id);
        setAsideUnreadable(aside.rows(), SafetyWorkLog::docType, "log_date", site, {start, today}, taken, report);
    }
    for (const SafetyWorkLog& log : std::as_const(logs)) {
        const QString key = json::wireDate(log.logDate);
        taken.insert(key);
        if (log.logDate < start || log.logDate > today)
            continue;
        const bool automatic = log.content.value(C::isAuto).toBool() || log.attendanceAutoAt;
        try {
            if (const std::optional<SafetyWorkLog> synced = syncSpecialNotes(log, site)) {
                followed.append(*synced);
                continue;
            }
        } catch (const std::exception& error) {
            countFailure(report, QStringLiteral("특이사항 동기화 실패 %1 %2: %3").arg(site.name, key, errorOf(error)));
        }
        if (automatic)
            followed.append(log);
    }
    archiveStale(followed, site, report);
    return taken;
}

// The taken date keys of the site's daily checks. A generated check is archived before it
// is shown, so a run stopped between the two leaves an entry whose check nobody sees: the
// window's generated entries without a live check go; and a live check of the window
// without an entry (its upload failed) is archived.
QSet<QString> takenCheckDays(const Site& site, const QDate& start, const QDate& today, AutoLogReport& report)
{
    QSet<QString> taken;
    QSet<QString> live;
    QList<DailyCheckLog> window;
    QList<DailyCheckLog> logs;
    {
        const UnreadableRows aside;
        logs = DailyCheckService::listLogs(site.id);
        setAsideUnreadable(aside.rows(), DailyCheck::docType, "check_date", site, {start, today}, taken, report);
        for (const UnreadableRow& row : aside.rows())
            live.insert(row.id);
    }
    for (const DailyCheckLog& log : std::as_const(logs)) {
        live.insert(log.id);
        if (!log.checkDate)
            continue;
        taken.insert(json::wireDate(*log.checkDate));
        if (*log.checkDate >= start && *log.checkDate <= today)
            window.append(log);
    }
    const QJsonArray entries = Backend::client()
                                   .from(DocumentArchiveService::table)
                                   .select(QStringLiteral("source_doc_id,source"))
                                   .eq(QStringLiteral("site_id"), site.id)
                                   .eq(QStringLiteral("doc_type"), DailyCheck::docType)
                                   .gte(QStringLiteral("work_date"), json::wireDate(start))
                                   .lte(QStringLiteral("work_date"), json::wireDate(today))
                                   .execute();
    QSet<QString> archived;
    for (const QJsonValue& value : entries) {
        const QJsonObject row = value.toObject();
        const QString id = json::text(row, "source_doc_id");
        archived.insert(id);
        if (!live.contains(id) && json::text(row, "source") == kAuto)
            DocumentArchiveService::remove(DailyCheck::docType, id);
    }
    for (const DailyCheckLog& log : window) {
        if (archived.contains(log.id))
            continue;
        if (!archive(DailyCheck::docType, site, log.id, *log.checkDate,
                     DailyCheckPdf::buildBytes(log, DailyCheckService::listItems(log.id)), QString()))
            countFailure(report, QStringLiteral("보관 실패 %1 %2").arg(site.name, json::wireDate(*log.checkDate)));
    }
    return taken;
}

QList<DailyCheckItem> generatedItems(const QList<TbmPair>& pairs)
{
    QList<DailyCheckItem> items;
    const auto add = [&items](const QString& category, const QString& label) {
        items.append({.category = category, .label = label, .result = DailyCheck::good, .note = QString()});
    };
    for (const TbmPair& pair : pairs)
        add(DailyCheck::tbmCategory, AutoLogService::tbmLabel(pair.cause, pair.measure));
    for (const QString& question : DailyCheck::builtInItems())
        add(DailyCheck::generalCategory, question);
    return items;
}

// One enabled row: its due, missing dates, oldest first.
void serveRow(const QJsonObject& row, const QHash<QString, Site>& sites, const RunWindow& window, AutoLogReport& report)
{
    const QJsonValue siteValue = row.value(QStringLiteral("site_id"));
    const QJsonValue typeValue = row.value(QStringLiteral("doc_type"));
    if (siteValue.isNull() || siteValue.isUndefined() || typeValue.isNull() || typeValue.isUndefined())
        return;
    const auto found = sites.constFind(json::valueText(siteValue));
    if (found == sites.constEnd())
        return;
    const Site& site = *found;
    const QString docType = json::valueText(typeValue);

    QDateTime start = window.earliest;
    if (const std::optional<QDate> on = AutoLogService::switchOnDay(json::text(row, "updated_at")))
        start = std::max(start, QDateTime(*on, QTime(0, 0), siteTimeZone()));

    QSet<QString> taken;
    std::function<bool(const Site&, const QDate&)> generate;
    if (docType == SiteAutoLogService::safetyWorkLogType) {
        taken = takenSafetyDays(site, start.date(), window.today.date(), report);
        generate = &AutoLogService::genSafety;
    } else if (docType == SiteAutoLogService::dailyCheckType) {
        taken = takenCheckDays(site, start.date(), window.today.date(), report);
        generate = &AutoLogService::genDaily;
    } else {
        return;
    }

    for (QDateTime at = start; at <= window.today; at = at.addSecs(kDaySecs)) {
        const QDate day = at.date();
        const QString key = json::wireDate(day);
        if (!window.isDue(day) || taken.contains(key))
            continue;
        try {
            if (generate(site, day))
                report.written.append(
                    QStringLiteral("%1 %2").arg(site.name, DocumentArchiveService::docTitle(day, docType)));
        } catch (const std::exception& error) {
            countFailure(report, QStringLiteral("날짜 실패 %1 %2 %3: %4").arg(docType, site.name, key, errorOf(error)));
        }
    }
}
} // namespace

std::optional<QDate> AutoLogService::switchOnDay(const QString& updatedAt)
{
    const QDateTime at = QDateTime::fromString(updatedAt.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at.timeSpec() == Qt::LocalTime ? at.date() : at.toTimeZone(siteTimeZone()).date();
}

QString AutoLogService::notesWithMemos(const QString& notes, const QStringList& memos)
{
    const QString trimmed = notes.trimmed();
    if (trimmed.isEmpty() || trimmed == kNoNotes)
        return memos.join(u'\n');
    QStringList missing;
    for (const QString& memo : memos)
        if (!notes.contains(memo))
            missing.append(memo);
    return missing.isEmpty() ? notes : notes + u'\n' + missing.join(u'\n');
}

bool AutoLogService::genSafety(const Site& site, const QDate& day)
{
    const std::optional<SiteAttendanceDefaults> defaults = SiteAttendanceDefaultsService::get(site.id);
    const std::optional<SiteApprovalSettings> approval = SiteApprovalSettingsService::get(site.id);
    const QStringList memos = HomeMemoService::listDailyContentsForDate(site.id, day);
    const QJsonObject content = generatedContent(site, day, defaults, approval, memos);
    noteMissingSeals(approval, SafetyWorkLog::docType, site, day);

    const SafetyWorkLog log = SafetyWorkLogService::create(content, day, site.id);
    if (!firstOfTheDay(SafetyWorkLog::table, QStringLiteral("log_date"), site.id, day, log.id)) {
        SafetyWorkLogService::softDelete(log.id);
        return false;
    }
    // A failed archive is mended by the next run (archiveUnarchived).
    archive(SafetyWorkLog::docType, site, log.id, day, SafetyWorkLogPdf::buildBytes(log));
    return true;
}

QString AutoLogService::tbmLabel(const std::optional<QString>& cause, const std::optional<QString>& measure)
{
    QStringList parts;
    for (const std::optional<QString>& part : {cause, measure})
        if (part && !part->trimmed().isEmpty())
            parts.append(*part);
    return parts.join(QStringLiteral(" — "));
}

bool AutoLogService::genDaily(const Site& site, const QDate& day)
{
    const std::optional<SiteApprovalSettings> approval = SiteApprovalSettingsService::get(site.id);
    const TbmHazards tbm = DailyCheckService::tbmHazardsOfDay(site.id, day);

    DailyCheckLog draft;
    draft.siteId = site.id;
    draft.siteName = site.name;
    draft.checkDate = day;
    draft.checkTime = QString();
    draft.weather = QString();
    draft.tbmLogId = tbm.log ? std::optional(tbm.log->id) : std::nullopt;
    draft.remarks = kNoNotes;
    if (approval) {
        draft.approverSafetyName = approval->safetyName;
        draft.approverManagerName = approval->managerName;
        draft.sealSafety = approval->safetySeal;
        draft.sealManager = approval->managerSeal;
    }
    // Stored hidden, and shown once its lines and its archive entry are written: a run stopped
    // halfway leaves no live check without lines, and the next run generates the day again.
    const DailyCheckLog log = DailyCheckService::createLog(draft, true);
    const QList<DailyCheckItem> items = generatedItems(tbm.pairs);
    DailyCheckService::replaceItems(log.id, items);
    noteMissingSeals(approval, DailyCheck::docType, site, day);
    // A failed archive is mended by the next run (takenCheckDays).
    archive(DailyCheck::docType, site, log.id, day, DailyCheckPdf::buildBytes(log, items));
    DailyCheckService::reveal(log.id);
    if (!firstOfTheDay(DailyCheckLog::table, QStringLiteral("check_date"), site.id, day, log.id)) {
        DailyCheckService::softDeleteLog(log.id);
        DocumentArchiveService::remove(DailyCheck::docType, log.id);
        return false;
    }
    return true;
}

AutoLogReport AutoLogService::run()
{
    const QList<QJsonObject> rows = SiteAutoLogService::listEnabled();
    QHash<QString, Site> sites;
    for (const Site& site : SiteService::getAll())
        sites.insert(site.id, site);
    const RunWindow window = RunWindow::at(Clock::instance().siteNow());

    AutoLogReport report;
    for (const QJsonObject& row : rows) {
        try {
            serveRow(row, sites, window, report);
        } catch (const std::exception& error) {
            const QString rowText = QString::fromUtf8(QJsonDocument(row).toJson(QJsonDocument::Compact));
            countFailure(report, QStringLiteral("행 실패 %1: %2").arg(rowText, errorOf(error)));
        }
    }
    return report;
}

std::optional<AutoLogReport> AutoLogService::generateDue()
{
    if (!AutoLogBusy::tryTake())
        return std::nullopt;
    struct Release {
        ~Release() { AutoLogBusy::release(); }
    } release;
    return run();
}

void AutoLogServiceJob::generateDue()
{
    // The archive runs still owed (a failure, or a program killed meanwhile) go first.
    ArchiveRetry::retryOwed();
    AutoLogService::run();
}

} // namespace veltaro
