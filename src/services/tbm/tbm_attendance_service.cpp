/*
 * Counts one day's TBM attendance at a site by work type and by equipment. aggregate walks the
 * site's logs, keeps those of the day and puts each non-blank attendee line into exactly one of
 * two counters, with matchEquipment deciding which.
 */
#include "services/tbm/tbm_attendance_service.h"

#include "constants/tbm/tbm_equipment_keywords.h"
#include "services/tbm/tbm_service.h"

#include <QRegularExpression>

#include <algorithm>

namespace veltaro {

namespace {
// Removes whitespace inside the text as well as at its ends, so a keyword typed with gaps still
// matches.
QString withoutWhitespace(const QString& text)
{
    static const QRegularExpression whitespace(QStringLiteral("\\s+"));
    return QString(text).remove(whitespace);
}

// Counts in first-met order; sorting is stable so equal counts keep that order.
class OrderedCounter {
public:
    void add(const QString& key)
    {
        for (auto& entry : entries_)
            if (entry.first == key) {
                ++entry.second;
                return;
            }
        entries_.append({key, 1});
    }
    // Sorts a copy and leaves the counter as it was. Counts A 1, B 3, C 1 come out as B 3, A 1, C
    // 1.
    QList<QPair<QString, int>> mostFirst() const
    {
        QList<QPair<QString, int>> sorted = entries_;
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        return sorted;
    }

private:
    QList<QPair<QString, int>> entries_;
};
} // namespace

std::optional<QString> TbmAttendanceService::matchEquipment(const QString& workType, const QString& name)
{
    // The two fields are joined without a separator, so a keyword split between them is still
    // found.
    const QString joined = withoutWhitespace(workType) + withoutWhitespace(name);
    if (joined.isEmpty())
        return std::nullopt;
    // The first hit wins, so a specific keyword must stand before a shorter one contained in it.
    for (const QString& keyword : TbmEquipmentKeywords::bySpecificity())
        if (joined.contains(keyword))
            return keyword;
    return std::nullopt;
}

TbmAttendanceResult TbmAttendanceService::aggregate(const QString& siteId, const QDate& day)
{
    TbmAttendanceResult result;
    OrderedCounter people;
    OrderedCounter machines;
    for (const TbmLog& log : TbmService::listLogs(siteId)) {
        // The list holds the site's logs of all dates, so the day is picked here; undated logs
        // never count.
        if (!log.tbmDate || *log.tbmDate != day)
            continue;
        // Raised before the attendees are read, so a log with no usable lines still counts as a
        // log.
        ++result.logCount;
        for (const TbmAttendee& attendee : TbmService::listAttendees(log.id)) {
            const QString workType = attendee.workType.value_or(QString()).trimmed();
            const QString name = attendee.name.value_or(QString()).trimmed();
            if (workType.isEmpty() && name.isEmpty())
                continue;
            // A machine line is left out of the persons, even when it has a work type.
            if (const std::optional<QString> keyword = matchEquipment(workType, name))
                machines.add(*keyword);
            else
                people.add(workType.isEmpty() ? directLabel : workType);
        }
    }
    result.byCompany = people.mostFirst();
    result.byEquipment = machines.mostFirst();
    return result;
}

} // namespace veltaro
