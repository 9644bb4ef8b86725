#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of `home_memos`: a daily memo (with its day) or an important one (without).
struct HomeMemo {
    QString id;
    QString content;
    std::optional<QDate> memoDate;
    bool isFavorite = false;

    // Throws json::RowFormatError when id is missing or a key holds a value of the wrong
    // kind; a memo_date text that is no valid date reads as no date.
    static HomeMemo fromMap(const QJsonObject& row);
    // 2026-03-05(목)
    static QString ymdKo(const QDate& date);
};

// The weekday letter, Monday "월" to Sunday "일".
QString koreanWeekdayLetter(const QDate& date);

} // namespace veltaro
