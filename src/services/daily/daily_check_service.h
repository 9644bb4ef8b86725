#pragma once

#include "models/daily/daily_check.h"
#include "models/tbm/tbm.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

class EnsureId;
class RevisionCounter;

// The TBM log of a site's day whose hazards a check draws in, with its pairs in order.
struct TbmHazards {
    std::optional<TbmLog> log;
    QList<TbmPair> pairs;
};

// Every read and write of the daily safety and patrol checks, their lines and the sites'
// line templates. Blocking and thread-safe: screens run these through runAsync. Nothing is
// caught: backend and row-format failures reach the caller.
class DailyCheckService {
public:
    // Live checks of one site, or of every site; newest check_date first, undated last.
    static QList<DailyCheckLog> listLogs(const std::optional<QString>& siteId = std::nullopt);
    // Inserts toInsert() and answers the stored row. A `hidden` check is stored as deleted, so
    // no list, reader or rebuild sees it until reveal(): a writer that is stopped halfway
    // leaves nothing half-made in sight.
    static DailyCheckLog createLog(const DailyCheckLog& log, bool hidden = false);
    // Makes a hidden check live; fails with noRowChangedMessage when no row changed.
    static void reveal(const QString& id);
    // Writes exactly `values`; fails with noRowChangedMessage when no row changed.
    static void updateLog(const QString& id, const QJsonObject& values);
    // Fails with noRowChangedMessage when no row changed.
    static void softDeleteLog(const QString& id);
    // The editor's "저장": the check created (once) or updated with `updateValues`, its lines
    // replaced, the site's typed lines remembered, then archived as stored; an archive failure
    // does not fail the save. Answers the check's id.
    static QString save(const EnsureId& ensureId, const DailyCheckLog& log, const QJsonObject& updateValues,
                        const QList<DailyCheckItem>& items, const QList<DailyCheckTemplate>& templates);

    // A check's lines in sort_order.
    static QList<DailyCheckItem> listItems(const QString& logId);
    // Replaces a check's lines with `items`, numbered 0, 1, 2, ... in list order whatever
    // they carry. A failed write leaves the old lines; an empty list clears them.
    static void replaceItems(const QString& logId, const QList<DailyCheckItem>& items);

    // A site's remembered typed lines in sort_order.
    static QList<DailyCheckTemplate> listTemplate(const QString& siteId);
    // Replaces the site's template the same way replaceItems replaces lines.
    static void saveTemplate(const QString& siteId, const QList<DailyCheckTemplate>& templates);

    // The site's live TBM log of that day created last (drafts count) and its pairs; no log
    // and no pairs without one.
    static TbmHazards tbmHazardsOfDay(const QString& siteId, const QDate& day);

    // Raised after every write, so open lists reload.
    static RevisionCounter& revision();
};

} // namespace veltaro
