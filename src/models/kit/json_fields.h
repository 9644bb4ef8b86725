#pragma once

#include "platform/json/json_text.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>
#include <stdexcept>

namespace veltaro::json {

// Tolerant readers for record factories: a missing or null key gives the
// fallback (empty text, false, 0, null) instead of failing.
QString text(const QJsonObject& row, const char* key, const QString& fallback = {});
std::optional<QString> optText(const QJsonObject& row, const char* key);
bool flag(const QJsonObject& row, const char* key, bool fallback = false);
std::optional<bool> optFlag(const QJsonObject& row, const char* key);
int integer(const QJsonObject& row, const char* key, int fallback = 0);
std::optional<int> optInteger(const QJsonObject& row, const char* key);
// A number's integer part (toward zero, clamped to int), or a text such as "2".
std::optional<int> optWhole(const QJsonObject& row, const char* key);
double number(const QJsonObject& row, const char* key, double fallback = 0.0);
// A number, or a text that reads as one; anything else gives nothing.
std::optional<double> optNumber(const QJsonObject& row, const char* key);
QJsonArray array(const QJsonObject& row, const char* key);
QJsonObject object(const QJsonObject& row, const char* key);

// Strict readers for records whose rows must be well formed: they throw
// RowFormatError naming the key when the value is absent or of another type.
class RowFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
QString requiredText(const QJsonObject& row, const char* key);
std::optional<QString> strictOptText(const QJsonObject& row, const char* key);
std::optional<bool> strictOptFlag(const QJsonObject& row, const char* key);
// A number, integer or decimal; absent or null gives nothing.
std::optional<double> strictOptNumber(const QJsonObject& row, const char* key);
// A number's integer part (toward zero, clamped to int); absent or null gives nothing.
std::optional<int> strictOptWhole(const QJsonObject& row, const char* key);
// A date text ("2026-03-01" or a full ISO date-time); absent, null or "" gives nothing.
std::optional<QDate> strictOptDate(const QJsonObject& row, const char* key);
// A timestamp text such as "2026-03-01T09:00:00+09:00"; throws when it is not one.
void requireTimestamp(const QJsonObject& row, const char* key, bool nullable = false);
// As requireTimestamp, but absent, null and "" pass.
void requireTimestampUnlessBlank(const QJsonObject& row, const char* key);

// Dates on the wire are "yyyy-MM-dd" text.
inline const QString wireDateFormat = QStringLiteral("yyyy-MM-dd");
QString wireDate(const QDate& date);
QJsonValue wireDateOrNull(const std::optional<QDate>& date);

// The one lenient date reader: "yyyy-MM-dd", or an ISO-8601 date-time, read as the day it
// names (without moving it into local time); anything else (blank, another shape, an
// impossible day) gives nothing.
std::optional<QDate> lenientDate(const QString& text);
// The same for a row's key. Absent and null give nothing; a value that is not text gives
// nothing too, unless `textRequired`, where it fails the row with RowFormatError.
std::optional<QDate> lenientDate(const QJsonObject& row, const char* key, bool textRequired = false);

// An ISO-8601 timestamp text; anything else (absent, null, another type, unparseable)
// gives nothing.
std::optional<QDateTime> lenientTimestamp(const QJsonObject& row, const char* key);

// Writes null for an absent optional.
QJsonValue orNull(const std::optional<QString>& value);
QJsonValue orNull(const std::optional<bool>& value);
QJsonValue orNull(const std::optional<int>& value);
QJsonValue orNull(const std::optional<double>& value);

} // namespace veltaro::json
