#include "models/kit/json_fields.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltaro::json {

namespace {
QJsonValue field(const QJsonObject& row, const char* key) { return row.value(QLatin1String(key)); }

// Cast rather than clamp would be undefined outside int.
int clampedWhole(double value)
{
    constexpr double lo = std::numeric_limits<int>::min();
    constexpr double hi = std::numeric_limits<int>::max();
    return static_cast<int>(std::clamp(std::trunc(value), lo, hi));
}

[[noreturn]] void fail(const char* key, const char* expected)
{
    throw RowFormatError(std::string("행 형식 오류: ") + key + " (" + expected + ")");
}
} // namespace

QString text(const QJsonObject& row, const char* key, const QString& fallback)
{
    return valueText(field(row, key), fallback);
}

std::optional<QString> optText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    return text(row, key);
}

bool flag(const QJsonObject& row, const char* key, bool fallback) { return optFlag(row, key).value_or(fallback); }

std::optional<bool> optFlag(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isBool())
        return v.toBool();
    return std::nullopt;
}

int integer(const QJsonObject& row, const char* key, int fallback) { return optInteger(row, key).value_or(fallback); }

std::optional<int> optInteger(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isDouble())
        return static_cast<int>(v.toDouble());
    if (v.isString()) {
        bool ok = false;
        const int parsed = v.toString().trimmed().toInt(&ok);
        if (ok)
            return parsed;
    }
    return std::nullopt;
}

std::optional<int> optWhole(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    return v.isDouble() ? std::optional<int>(clampedWhole(v.toDouble())) : optInteger(row, key);
}

double number(const QJsonObject& row, const char* key, double fallback)
{
    const QJsonValue v = field(row, key);
    if (v.isDouble())
        return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        const double parsed = v.toString().trimmed().toDouble(&ok);
        if (ok)
            return parsed;
    }
    return fallback;
}

std::optional<double> optNumber(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double parsed = v.isString() ? v.toString().trimmed().toDouble(&ok) : 0.0;
    return ok ? std::optional<double>(parsed) : std::nullopt;
}

QJsonArray array(const QJsonObject& row, const char* key) { return field(row, key).toArray(); }
QJsonObject object(const QJsonObject& row, const char* key) { return field(row, key).toObject(); }

QString requiredText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (!v.isString())
        fail(key, "text required");
    return v.toString();
}

std::optional<QString> strictOptText(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isString())
        fail(key, "text expected");
    return v.toString();
}

std::optional<bool> strictOptFlag(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        fail(key, "true/false expected");
    return v.toBool();
}

std::optional<double> strictOptNumber(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        fail(key, "number expected");
    return v.toDouble();
}

std::optional<int> strictOptWhole(const QJsonObject& row, const char* key)
{
    const std::optional<double> value = strictOptNumber(row, key);
    return value ? std::optional<int>(clampedWhole(*value)) : std::nullopt;
}

std::optional<QDate> strictOptDate(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
        return std::nullopt;
    if (!v.isString())
        fail(key, "date expected");
    // Qt's own ISO reader also takes other separators; only "yyyy-MM-dd[T...]" is a date here.
    static const QRegularExpression shape(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}(T.*)?$"));
    const QString raw = v.toString();
    if (!shape.match(raw).hasMatch())
        fail(key, "date expected");
    const QDate date = raw.size() == 10 ? QDate::fromString(raw, QStringLiteral("yyyy-MM-dd"))
                                        : QDateTime::fromString(raw, Qt::ISODateWithMs).date();
    if (!date.isValid())
        fail(key, "date expected");
    return date;
}

void requireTimestamp(const QJsonObject& row, const char* key, bool nullable)
{
    const QJsonValue v = field(row, key);
    if (nullable && (v.isUndefined() || v.isNull()))
        return;
    if (!v.isString() || !QDateTime::fromString(v.toString(), Qt::ISODateWithMs).isValid())
        fail(key, "timestamp expected");
}

void requireTimestampUnlessBlank(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (v.isString() && v.toString().isEmpty())
        return;
    requireTimestamp(row, key, true);
}

QString wireDate(const QDate& date) { return date.toString(wireDateFormat); }

QJsonValue wireDateOrNull(const std::optional<QDate>& date)
{
    return date ? QJsonValue(wireDate(*date)) : QJsonValue();
}

std::optional<QDate> lenientDate(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.size() == 10) {
        const QDate date = QDate::fromString(trimmed, wireDateFormat);
        return date.isValid() ? std::optional<QDate>(date) : std::nullopt;
    }
    // The day as written: a stored date must not move with the reader's time zone.
    const QDateTime parsed = QDateTime::fromString(trimmed, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional<QDate>(parsed.date()) : std::nullopt;
}

std::optional<QDate> lenientDate(const QJsonObject& row, const char* key, bool textRequired)
{
    if (textRequired) {
        const std::optional<QString> text = strictOptText(row, key);
        return text ? lenientDate(*text) : std::nullopt;
    }
    const QJsonValue v = field(row, key);
    return v.isString() ? lenientDate(v.toString()) : std::nullopt;
}

std::optional<QDateTime> lenientTimestamp(const QJsonObject& row, const char* key)
{
    const QJsonValue v = field(row, key);
    if (!v.isString())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(v.toString(), Qt::ISODateWithMs);
    return at.isValid() ? std::optional(at) : std::nullopt;
}

QJsonValue orNull(const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue(); }
QJsonValue orNull(const std::optional<bool>& value) { return value ? QJsonValue(*value) : QJsonValue(); }
QJsonValue orNull(const std::optional<int>& value) { return value ? QJsonValue(*value) : QJsonValue(); }
QJsonValue orNull(const std::optional<double>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

} // namespace veltaro::json
