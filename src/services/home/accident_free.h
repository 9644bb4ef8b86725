#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace veltaro {

struct AccidentFreeResult {
    double hours = 0; // accident-free hours reached by the day
    double rate = 0;  // hours as a percentage of the whole construction period

    QString hoursText() const { return QString::number(hours, 'f', 0); }
    QString rateText() const { return QString::number(rate, 'f', 1); }
};

// Accident-free hours and share of the construction period reached on `day`;
// both ends of the period count, days after the end add nothing. None when the
// start or end is missing (or null) or the end lies before the start.
std::optional<AccidentFreeResult> calcAccidentFree(std::optional<QDate> constructionEnd,
                                                   std::optional<QDate> constructionStart, QDate day,
                                                   double dailyWorkHours);
// The same for date-times: only their local calendar dates count.
std::optional<AccidentFreeResult> calcAccidentFree(const std::optional<QDateTime>& constructionEnd,
                                                   const std::optional<QDateTime>& constructionStart,
                                                   const QDateTime& day, double dailyWorkHours);

} // namespace veltaro
