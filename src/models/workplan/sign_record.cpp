/*
 * Converts a seal or signature between its stored JSON object and the record in memory, checking
 * the image and each number separately so that one bad field does not spoil the others.
 */
#include "models/workplan/sign_record.h"

#include <cmath>

namespace veltaro {

namespace {
double numberOr(const QJsonValue& value, double fallback)
{
    if (value.isDouble())
        return std::isfinite(value.toDouble()) ? value.toDouble() : fallback;
    if (!value.isString())
        return fallback;
    bool ok = false;
    const double parsed = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(parsed) ? parsed : fallback;
}

QByteArray imageOf(const QJsonValue& value)
{
    const QString text = value.toString();
    if (text.isEmpty())
        return {};
    const QByteArray latin = text.toLatin1();
    // toLatin1 replaces characters it cannot hold, so a changed round trip means the text cannot
    // be base64.
    if (QString::fromLatin1(latin) != text)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(latin, QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}
} // namespace

SignRecord SignRecord::fromMap(const QJsonObject& map)
{
    return SignRecord{imageOf(map.value(QStringLiteral("img"))), numberOr(map.value(QStringLiteral("scale")), 1),
                      numberOr(map.value(QStringLiteral("dx")), 0), numberOr(map.value(QStringLiteral("dy")), 0)};
}

QJsonObject SignRecord::toMap() const
{
    return {{QStringLiteral("img"), QString::fromLatin1(img.toBase64())},
            {QStringLiteral("scale"), scale},
            {QStringLiteral("dx"), dx},
            {QStringLiteral("dy"), dy}};
}

} // namespace veltaro
