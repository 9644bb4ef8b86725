/*
 * Works out the hours and percentage of a construction period that have passed, as calendar days
 * times daily hours; the date-time overload reduces its arguments to local dates and calls the
 * date one.
 */
#include "services/home/accident_free.h"

#include <algorithm>

namespace veltaro {

namespace {
std::optional<QDate> localDate(const std::optional<QDateTime>& at)
{
    if (!at || !at->isValid())
        return std::nullopt;
    return at->toLocalTime().date();
}
} // namespace

std::optional<AccidentFreeResult> calcAccidentFree(std::optional<QDate> constructionEnd,
                                                   std::optional<QDate> constructionStart, QDate day,
                                                   double dailyWorkHours)
{
    if (!constructionEnd || !constructionStart || !constructionEnd->isValid() || !constructionStart->isValid()
        || !day.isValid())
        return std::nullopt;
    const qint64 periodDays = constructionStart->daysTo(*constructionEnd) + 1;
    if (periodDays <= 0)
        return std::nullopt;
    // Both end days count. For 1 to 10 March at 8 hours, 4 March gives 4 of 10 days, so 32 hours
    // and a rate of 40. A day before the start gives 0, one after the end the full period.
    const qint64 elapsedDays = std::max<qint64>(0, constructionStart->daysTo(day) + 1);
    const qint64 countedDays = std::min(elapsedDays, periodDays);

    AccidentFreeResult result;
    result.hours = double(countedDays) * dailyWorkHours;
    const double totalHours = double(periodDays) * dailyWorkHours;
    // Without daily hours there is no total to divide by.
    result.rate = totalHours > 0 ? result.hours / totalHours * 100.0 : 0.0;
    return result;
}

std::optional<AccidentFreeResult> calcAccidentFree(const std::optional<QDateTime>& constructionEnd,
                                                   const std::optional<QDateTime>& constructionStart,
                                                   const QDateTime& day, double dailyWorkHours)
{
    const std::optional<QDate> today = localDate(day);
    if (!today)
        return std::nullopt;
    return calcAccidentFree(localDate(constructionEnd), localDate(constructionStart), *today, dailyWorkHours);
}

} // namespace veltaro
