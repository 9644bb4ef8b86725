/*
 * Turns request text and JSON into the form a column stores, and computes column defaults.
 * fromJson() settles null, jsonb and the values whose JSON type matters, then renders the rest
 * with jsonText() and passes it to fromText(), which picks a parser by column type. Body values
 * and URL filters thus share the same parsers, and a uuid, date or timestamp gets one spelling
 * whichever way it came in. Input that does not fit its type throws RestError.
 */
#include "platform/embedded/value_codec.h"

#include "platform/clock/clock.h"
#include "platform/embedded/rest_error.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUuid>

#include <cmath>
#include <limits>

namespace veltaro::embedded {

namespace {

RestError invalidSyntax(const Column& column, const QString& text)
{
    return RestError(400, "22P02",
                     QString("invalid input syntax for type %1: \"%2\"").arg(columnTypeName(column.type), text));
}

QString jsonText(const QJsonValue& value)
{
    if (value.isString())
        return value.toString();
    if (value.isBool())
        return value.toBool() ? "true" : "false";
    if (value.isDouble()) {
        const double d = value.toDouble();
        // Whole numbers print plainly, 3.0 as "3", since toInteger() reads neither fraction nor
        // exponent. The bound stays under 2^53 (about 9.007e15), up to which a double holds every
        // whole number exactly.
        if (std::floor(d) == d && std::fabs(d) < 9.0e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    const QJsonDocument doc = value.isArray() ? QJsonDocument(value.toArray()) : QJsonDocument(value.toObject());
    return QString::fromUtf8(doc.toJson(QJsonDocument::Compact));
}

QVariant toInteger(const Column& column, const QString& text)
{
    bool ok = false;
    const qint64 number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw invalidSyntax(column, text);
    // Text beyond 64 bits has already failed above as a syntax error. 2147483648 parses but is one
    // past the 32-bit maximum, so an integer column answers 22003 while a bigint column takes it.
    if (column.type == ColumnType::Integer
        && (number > std::numeric_limits<qint32>::max() || number < std::numeric_limits<qint32>::min()))
        throw RestError(400, "22003", QString("value \"%1\" is out of range for type integer").arg(text));
    return number;
}

QVariant toNumeric(const Column& column, const QString& text)
{
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(number))
        throw invalidSyntax(column, text);
    return number;
}

QVariant toBoolean(const Column& column, const QString& text)
{
    const QString t = text.trimmed().toLower();
    if (t == "true" || t == "t" || t == "yes" || t == "on" || t == "1")
        return true;
    if (t == "false" || t == "f" || t == "no" || t == "off" || t == "0")
        return false;
    throw invalidSyntax(column, text);
}

QVariant toUuid(const Column& column, const QString& text)
{
    static const QRegularExpression form(
        "^[0-9a-fA-F]{8}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{4}-?[0-9a-fA-F]{12}$");
    if (!form.match(text).hasMatch())
        throw invalidSyntax(column, text);
    // Dashes are optional on input, so they are dropped and put back as 8-4-4-4-12, and equal
    // uuids compare equal as text.
    QString hex = text.toLower();
    hex.remove('-');
    return hex.left(8) + '-' + hex.mid(8, 4) + '-' + hex.mid(12, 4) + '-' + hex.mid(16, 4) + '-' + hex.mid(20);
}

QVariant toDate(const Column& column, const QString& text)
{
    const QString t = text.trimmed();
    const QDate date = QDate::fromString(t.left(10), "yyyy-MM-dd");
    // A timestamp is accepted for its date: the first ten characters count, and what follows a 'T'
    // or a space is dropped unread, with no zone applied.
    const bool restIsTime = t.size() == 10 || (t.size() > 10 && (t.at(10) == 'T' || t.at(10) == ' '));
    if (!date.isValid() || !restIsTime)
        throw invalidSyntax(column, text);
    return date.toString("yyyy-MM-dd");
}

QVariant toJsonb(const Column& column, const QString& text)
{
    QJsonParseError error;
    // Wrap so scalars parse too.
    const QJsonDocument doc = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    // Inside the brackets "1,2" parses as two elements and empty text as none; the size check
    // refuses both.
    if (error.error != QJsonParseError::NoError || doc.array().size() != 1)
        throw RestError(400, "22P02", "invalid input syntax for type json",
                        "Token \"" + text.left(40) + "\" is invalid.");
    Q_UNUSED(column);
    const QByteArray compact = doc.toJson(QJsonDocument::Compact);
    // Takes the wrapping brackets off again: [5] is stored as 5.
    return QString::fromUtf8(compact.mid(1, compact.size() - 2));
}

} // namespace

QString ValueCodec::nowTimestamp()
{
    return Clock::instance().now().toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "+00:00";
}

QString ValueCodec::normalizeTimestamp(const QString& text, bool* ok)
{
    QString t = text.trimmed();
    t.replace(' ', 'T');
    // Fractions beyond milliseconds are cut: Qt reads at most three digits.
    static const QRegularExpression fraction("(\\.\\d{3})\\d+");
    t.replace(fraction, "\\1");
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid()) {
        const QDate date = QDate::fromString(t, "yyyy-MM-dd");
        if (date.isValid())
            at = QDateTime(date, QTime(0, 0), Qt::UTC);
    }
    *ok = at.isValid();
    if (!*ok)
        return {};
    // Only the zone label changes here, not the clock time: 09:00 without a zone becomes 09:00
    // UTC, while 09:00+09:00 becomes 00:00 UTC in the last step.
    if (at.timeSpec() == Qt::LocalTime) // no zone given: the server's zone, UTC
        at.setTimeSpec(Qt::UTC);
    // One width and one zone, so for four-digit years the stored text sorts in time order.
    return at.toUTC().toString("yyyy-MM-ddTHH:mm:ss.zzz") + "+00:00";
}

QVariant ValueCodec::fromText(const Column& column, const QString& text)
{
    switch (column.type) {
    case ColumnType::Text: return text;
    case ColumnType::Uuid: return toUuid(column, text);
    case ColumnType::Integer:
    case ColumnType::BigInt: return toInteger(column, text);
    case ColumnType::Numeric: return toNumeric(column, text);
    case ColumnType::Boolean: return toBoolean(column, text);
    case ColumnType::Date: return toDate(column, text);
    case ColumnType::Jsonb: return toJsonb(column, text);
    case ColumnType::Timestamptz: {
        bool ok = false;
        const QString normalized = normalizeTimestamp(text, &ok);
        if (!ok)
            throw invalidSyntax(column, text);
        return normalized;
    }
    }
    return text;
}

QVariant ValueCodec::fromJson(const Column& column, const QJsonValue& value)
{
    if (value.isNull() || value.isUndefined())
        return {};
    // A JSON string must keep its quotes to stay a string: "5" is written as the array ["5"], and
    // cutting the brackets leaves it quoted, where jsonText() alone would give the number 5.
    if (column.type == ColumnType::Jsonb)
        return toJsonb(column, value.isString() ? jsonText(QJsonArray{value}).mid(1).chopped(1) : jsonText(value));
    if ((column.type == ColumnType::Boolean) && value.isBool())
        return value.toBool();
    if ((column.type == ColumnType::Integer || column.type == ColumnType::BigInt) && value.isDouble()) {
        const double d = value.toDouble();
        if (std::floor(d) != d)
            throw invalidSyntax(column, jsonText(value));
    }
    // A text column takes arrays and objects as compact JSON text; the other types still left here
    // refuse them.
    if (column.type != ColumnType::Text && (value.isArray() || value.isObject()))
        throw invalidSyntax(column, jsonText(value));
    return fromText(column, jsonText(value));
}

QVariant ValueCodec::defaultFor(const Column& column, const QString& userId)
{
    switch (column.defaultValue.kind) {
    case ColumnDefault::Kind::None: return {};
    // Returned as the schema holds it, without passing a parser, so the literal must already be in
    // stored form.
    case ColumnDefault::Kind::Literal: return column.defaultValue.literal;
    case ColumnDefault::Kind::RandomUuid: return QUuid::createUuid().toString(QUuid::WithoutBraces);
    case ColumnDefault::Kind::Now:
        if (column.type == ColumnType::Date)
            return Clock::instance().now().toUTC().date().toString("yyyy-MM-dd");
        return nowTimestamp();
    // With no account given the default is NULL, not an empty text.
    case ColumnDefault::Kind::CurrentUser: return userId.isEmpty() ? QVariant() : QVariant(userId);
    }
    return {};
}

} // namespace veltaro::embedded
