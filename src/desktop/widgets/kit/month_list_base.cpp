/*
 * Holds the parts of a month list that do not depend on the record type: the filter by month and
 * search, the tick list, and the two loops over ticked records. The loops touch no page state and
 * return a result struct, so a page can run them on a worker thread and show the outcome
 * afterwards.
 */
#include "desktop/widgets/kit/month_list_base.h"

#include "platform/clock/clock.h"
#include "services/archive/doc_source_delete.h"
#include "widgets/toast.h"

#include <QHash>

namespace veltaro {

MonthListState MonthListState::thisMonth() { return MonthListState(Clock::instance().today()); }

bool MonthListState::shows(const std::optional<QDate>& date, const QStringList& keys) const
{
    if (!date || date->year() != month.year() || date->month() != month.month())
        return false;
    // Keys are joined before matching, so a search may span two of them: "a b" finds the keys
    // "Alpha" and "Beta".
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || keys.join(QLatin1Char(' ')).toLower().contains(needle);
}

void MonthListState::shiftMonth(int months)
{
    month = month.addMonths(months);
    ticked.clear();
}

void MonthListState::setTicked(const QString& id, bool on)
{
    // Removing first keeps an id in the list once; ticking it again moves it to the end.
    ticked.removeAll(id);
    if (on)
        ticked.append(id);
}

QString TickedDownloadRun::toast() const
{
    if (failed > 0)
        return QStringLiteral("%1개 저장 / %2개 실패").arg(saved).arg(failed);
    return QStringLiteral("%1개 저장 완료").arg(saved)
           + (saved > 0 ? QStringLiteral(" · 위치: ") + lastPath : QString());
}

TickedDownloadRun saveNumbered(const QStringList& names, const std::function<QString(int index, int copy)>& save)
{
    TickedDownloadRun run;
    QHash<QString, int> written;
    for (int i = 0; i < names.size(); ++i) {
        try {
            // Names A, B, A get copies 0, 0, 1. The count rises only after save() returns, so a
            // failed save leaves its number to the next file of that name.
            run.lastPath = save(i, written.value(names[i]));
            written[names[i]] += 1;
            ++run.saved;
        } catch (...) {
            ++run.failed;
        }
    }
    return run;
}

TickedDeleteRun deleteTickedIds(const QStringList& ids, const QString& docType)
{
    TickedDeleteRun run;
    for (const QString& id : ids) {
        try {
            DocSourceDelete::deleteDocument(docType, id);
        } catch (...) {
            run.error = failureMessage(QStringLiteral("삭제"), std::current_exception());
            break;
        }
        run.deleted << id;
    }
    return run;
}

} // namespace veltaro
