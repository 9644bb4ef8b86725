/*
 * Converts route drawings between their stored JSON and the RouteLayout and RouteEl structs. A
 * column value passes through decode to an object and through read to a layout, where
 * RouteEl::fromMap builds the elements; toJson and toJsonText go the other way. Both writers draw
 * on fields() and baseFields(), so a key added there reaches both, and they differ only in key
 * order. Reading puts defaults in place of bad values instead of failing, and an element of an
 * unknown type travels as its original object.
 */
#include "models/routes/route_layout.h"

#include "models/kit/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace veltaro {

namespace {
const QString kType = QStringLiteral("type");
const QString kZ = QStringLiteral("z");
const QString kWidth = QStringLiteral("width");
const QString kStrokeStyle = QStringLiteral("strokeStyle");
const QString kColor = QStringLiteral("color");

// The text a stored value reads as; nothing for null or a missing key.
std::optional<QString> textForm(const QJsonValue& value)
{
    // Nothing, as opposed to a text, is what lets textOr and the base photo lookup in
    // RouteLayout::read pick their fallback.
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return json::valueOrJsonText(value);
}

QString textOr(const QJsonValue& value, const QString& fallback) { return textForm(value).value_or(fallback); }

// The integer part of a stored number when it lies in [low, high]; else the fallback.
qint64 integerPart(const QJsonValue& value, qint64 low, qint64 high, qint64 fallback)
{
    // Stricter than routeNumber: text is not parsed, so a z stored as "3" gives the fallback.
    if (!value.isDouble())
        return fallback;
    // Cuts toward zero before the range test, so 3.9 gives 3, and -0.5 gives 0 and passes a low
    // bound of 0.
    const double v = std::trunc(value.toDouble());
    // Tested while still a double, because casting an out-of-range double to an integer is
    // undefined.
    if (!std::isfinite(v) || v < double(low) || v > double(high))
        return fallback;
    return qint64(v);
}

QByteArray jsonText(const QJsonValue& value)
{
    // A QJsonDocument holds only an array or an object, so a bare value is wrapped in an array and
    // the two brackets are cut off again: ["a"] becomes "a" with its quotes and escapes. This
    // needs the compact form, which adds no whitespace outside the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

QByteArray objectText(const QList<QPair<QString, QJsonValue>>& fields)
{
    // Built by hand because QJsonObject sorts its keys, while this text must keep the order of the
    // list.
    QByteArray out = "{";
    for (qsizetype i = 0; i < fields.size(); ++i) {
        if (i > 0)
            out += ',';
        out += jsonText(fields[i].first) + ':' + jsonText(fields[i].second);
    }
    return out + '}';
}

QList<QPair<QString, QJsonValue>> baseFields(const RouteLayout& layout)
{
    return {{QStringLiteral("url"), json::orNull(layout.baseUrl)},
            {QStringLiteral("path"), json::orNull(layout.basePath)}};
}

QJsonArray cropArray(const QRectF& crop) { return {crop.x(), crop.y(), crop.width(), crop.height()}; }
} // namespace

double routeNumber(const QJsonValue& value, double fallback)
{
    double v = fallback;
    if (value.isDouble()) {
        v = value.toDouble();
    } else {
        bool ok = false;
        // Null or a missing key becomes empty text, which does not parse, so v stays at the
        // fallback.
        const double parsed = textForm(value).value_or(QString()).trimmed().toDouble(&ok);
        if (ok)
            v = parsed;
    }
    // Bounded well inside 2^53: a larger whole number is written without an exponent and
    // read back as a different integer, so a drawing would change on each open and save.
    constexpr double kLimit = 1e9;
    // The finite test is needed for text too, since "nan" and "inf" parse successfully. A finite
    // value beyond the limit is clamped, not refused: 5e12 reads as 1e9.
    return std::isfinite(v) ? std::clamp(v, -kLimit, kLimit) : fallback;
}

// ---- RouteEl ----

QList<QPair<QString, QJsonValue>> RouteEl::fields() const
{
    // The colour is widened to qint64 so that it stays positive: the default 0xFFC9A227 is written
    // as 4291404327, which fits the range fromMap accepts.
    QList<QPair<QString, QJsonValue>> out{
        {kType, type}, {kZ, z}, {kWidth, width}, {kStrokeStyle, strokeStyle}, {kColor, qint64(color)}};
    if (isLine()) {
        QJsonArray pairs;
        for (const QPointF& p : points)
            pairs.append(QJsonArray{p.x(), p.y()});
        out.append({QStringLiteral("points"), pairs});
    } else if (isArrow()) {
        out.append({{QStringLiteral("x1"), x1},
                    {QStringLiteral("y1"), y1},
                    {QStringLiteral("x2"), x2},
                    {QStringLiteral("y2"), y2}});
    } else if (isShape()) {
        out.append({{QStringLiteral("shape"), shape},
                    {QStringLiteral("x"), x},
                    {QStringLiteral("y"), y},
                    {QStringLiteral("w"), w},
                    {QStringLiteral("h"), h}});
    } else {
        // An unknown type would also land in this branch; toMap and toJsonText prevent that by
        // testing isKnownType() first.
        out.append({{QStringLiteral("icon"), icon},
                    {QStringLiteral("x"), x},
                    {QStringLiteral("y"), y},
                    {QStringLiteral("scale"), scale},
                    {QStringLiteral("rotation"), rotation}});
        // An empty URL is left out, so it reads back as none.
        if (imageUrl && !imageUrl->isEmpty())
            out.append({QStringLiteral("imageUrl"), *imageUrl});
    }
    return out;
}

QJsonObject RouteEl::toMap() const
{
    if (!isKnownType())
        return foreign;
    QJsonObject map;
    for (const auto& [key, value] : fields())
        map.insert(key, value);
    return map;
}

RouteEl RouteEl::fromMap(const QJsonObject& map)
{
    // A z that is not a number or does not fit an int becomes 0; 2.7 becomes 2.
    RouteEl el(int(integerPart(map.value(kZ), std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), 0)));
    // A missing or null type counts as "icon", which is a known type, so such an object is
    // rewritten with the icon keys and is not kept in `foreign`.
    el.type = textOr(map.value(kType), QStringLiteral("icon"));
    el.icon = textOr(map.value(QStringLiteral("icon")), QString());
    el.shape = textOr(map.value(QStringLiteral("shape")), QStringLiteral("rect"));
    el.strokeStyle = textOr(map.value(kStrokeStyle), QStringLiteral("solid"));
    el.imageUrl = textForm(map.value(QStringLiteral("imageUrl")));
    el.x = routeNumber(map.value(QStringLiteral("x")), 0.5);
    el.y = routeNumber(map.value(QStringLiteral("y")), 0.5);
    el.scale = routeNumber(map.value(QStringLiteral("scale")), 1);
    el.rotation = routeNumber(map.value(QStringLiteral("rotation")), 0);
    el.x1 = routeNumber(map.value(QStringLiteral("x1")), 0);
    el.y1 = routeNumber(map.value(QStringLiteral("y1")), 0);
    el.x2 = routeNumber(map.value(QStringLiteral("x2")), 0);
    el.y2 = routeNumber(map.value(QStringLiteral("y2")), 0);
    el.w = routeNumber(map.value(QStringLiteral("w")), 0);
    el.h = routeNumber(map.value(QStringLiteral("h")), 0);
    el.width = routeNumber(map.value(kWidth), 4);
    el.color = quint32(integerPart(map.value(kColor), 0, 0xFFFFFFFFLL, defaultColor));
    const QJsonValue points = map.value(QStringLiteral("points"));
    if (points.isArray()) {
        for (const QJsonValue& entry : points.toArray()) {
            const QJsonArray pair = entry.toArray();
            // An entry that is not an array, or has fewer than two items, is dropped; further
            // items are ignored. [0.1, "0.2", 9] gives the point (0.1, 0.2), and an unreadable
            // coordinate gives 0.
            if (entry.isArray() && pair.size() >= 2)
                el.points.append(QPointF(routeNumber(pair.at(0), 0), routeNumber(pair.at(1), 0)));
        }
    }
    // The other fields stay filled, so z still places a foreign element in the sort of
    // RouteLayout::read. Changing them has no effect on what is saved, because the writers emit
    // `foreign` alone.
    if (!el.isKnownType())
        el.foreign = map;
    return el;
}

// ---- RouteLayout ----

QJsonObject RouteLayout::decode(const QJsonValue& column)
{
    if (column.isObject())
        return column.toObject();
    if (!column.isString() || column.toString().isEmpty())
        return {};
    // Malformed text gives a null document, for which isObject() is false, so it ends as an empty
    // object without a separate error check.
    const QJsonDocument doc = QJsonDocument::fromJson(column.toString().toUtf8());
    return doc.isObject() ? doc.object() : QJsonObject();
}

RouteLayout RouteLayout::read(const QJsonObject& layout, const std::optional<QString>& rowBaseUrl,
                              const std::optional<QString>& rowBasePath)
{
    RouteLayout out;
    const QJsonValue base = layout.value(QStringLiteral("base"));
    if (base.isObject()) {
        out.baseUrl = textForm(base.toObject().value(QStringLiteral("url")));
        out.basePath = textForm(base.toObject().value(QStringLiteral("path")));
    }
    // Each half falls back on its own: a base that holds only a url still takes its path from the
    // row. The writers then store the borrowed value inside base.
    if (!out.baseUrl)
        out.baseUrl = rowBaseUrl;
    if (!out.basePath)
        out.basePath = rowBasePath;
    for (const QJsonValue& entry : layout.value(QStringLiteral("elements")).toArray())
        if (entry.isObject())
            out.elements.append(RouteEl::fromMap(entry.toObject()));
    // Equal z values keep their stored order, so elements without a z, all read as 0, do not swap
    // places. Only the list is reordered; the z values are not renumbered.
    std::stable_sort(out.elements.begin(), out.elements.end(),
                     [](const RouteEl& a, const RouteEl& b) { return a.z < b.z; });
    const QJsonArray crop = layout.value(QStringLiteral("crop")).toArray();
    // [0, 0, 1] gives no crop, and entries after the fourth are ignored.
    if (crop.size() >= 4)
        out.crop = QRectF(routeNumber(crop.at(0), 0), routeNumber(crop.at(1), 0), routeNumber(crop.at(2), 0),
                          routeNumber(crop.at(3), 0));
    return out;
}

QJsonObject RouteLayout::toJson() const
{
    QJsonArray elementMaps;
    for (const RouteEl& el : elements)
        elementMaps.append(el.toMap());
    QJsonObject base;
    for (const auto& [key, value] : baseFields(*this))
        base.insert(key, value);
    QJsonObject out{{QStringLiteral("base"), base}, {QStringLiteral("elements"), elementMaps}};
    if (crop)
        out.insert(QStringLiteral("crop"), cropArray(*crop));
    return out;
}

QByteArray RouteLayout::toJsonText() const
{
    QByteArray elementsText = "[";
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (i > 0)
            elementsText += ',';
        const RouteEl& el = elements[i];
        // A foreign object comes out in QJsonObject's sorted key order, since its stored order was
        // already gone once it was parsed.
        elementsText +=
            el.isKnownType() ? objectText(el.fields()) : QJsonDocument(el.foreign).toJson(QJsonDocument::Compact);
    }
    elementsText += ']';
    QByteArray out = "{\"base\":" + objectText(baseFields(*this)) + ",\"elements\":" + elementsText;
    if (crop)
        out += ",\"crop\":" + jsonText(cropArray(*crop));
    return out + '}';
}

} // namespace veltaro
