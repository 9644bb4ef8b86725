/*
 * Turns JSON values into display text: valueOrJsonText() handles containers and passes the rest to
 * valueText(), which leaves numbers to numberText().
 */
#include "platform/json/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>

namespace veltaro::json {

QString numberText(double value, const QString& fallback)
{
    if (!std::isfinite(value))
        return fallback;
    // Below 1e21 a whole double prints as digits; 'g' would switch to an exponent at 1e15.
    if (std::trunc(value) == value && std::abs(value) < 1e21) {
        // Below 2^53 the cast to qint64 is exact, and it also makes negative zero read "0".
        if (std::abs(value) < 9007199254740992.0)
            return QString::number(static_cast<qint64>(value));
        return QString::number(value, 'f', 0);
    }
    // Fractions land here, and whole numbers from 1e21 on, which do take an exponent: 1e21 reads
    // "1e+21".
    return QString::number(value, 'g', 15);
}

QString valueText(const QJsonValue& value, const QString& fallback)
{
    switch (value.type()) {
    case QJsonValue::String: return value.toString();
    case QJsonValue::Double: return numberText(value.toDouble(), fallback);
    case QJsonValue::Bool: return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default: return fallback;
    }
}

QString valueOrJsonText(const QJsonValue& value, const QString& fallback)
{
    // QJsonDocument holds an array or an object at its top, so each is wrapped by its own
    // constructor; scalars fall through to valueText().
    if (value.isArray())
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    if (value.isObject())
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    return valueText(value, fallback);
}

} // namespace veltaro::json
