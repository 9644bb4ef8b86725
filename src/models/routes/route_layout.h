#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointF>
#include <QRectF>
#include <QString>

#include <optional>

namespace veltaro {

// Reads a stored number: a finite JSON number as it is, anything else through its text
// ("0.25" reads like 0.25); what does not parse, and anything not finite, gives `fallback`.
double routeNumber(const QJsonValue& value, double fallback);

// One element of a route drawing. Positions and sizes are fractions of the drawing pane
// (0 = left or top edge, 1 = right or bottom edge); `width` is in logical pixels. Every
// element carries every field; only those of its kind are written.
struct RouteEl {
    static constexpr quint32 defaultColor = 0xFFC9A227;

    explicit RouteEl(int z) : z(z) {}

    QString type = QStringLiteral("icon");
    QString icon;
    std::optional<QString> imageUrl;
    double x = 0.5;
    double y = 0.5;
    double scale = 1;
    double rotation = 0; // degrees, clockwise
    QList<QPointF> points;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0; // arrow tail and head
    QString shape = QStringLiteral("rect");
    double w = 0, h = 0;
    double width = 4;
    QString strokeStyle = QStringLiteral("solid");
    quint32 color = defaultColor; // ARGB
    int z;
    // The stored object of a kind this program does not draw; written back unchanged, so
    // what another client stored survives a save.
    QJsonObject foreign;

    bool isLine() const { return type == QLatin1String("line"); }
    bool isArrow() const { return type == QLatin1String("arrow"); }
    bool isShape() const { return type == QLatin1String("shape"); }
    bool isIcon() const { return type == QLatin1String("icon"); }
    bool isKnownType() const { return isLine() || isArrow() || isShape() || isIcon(); }

    // The element object, its keys in stored order: type, z, width, strokeStyle, color,
    // then those of the kind.
    QList<QPair<QString, QJsonValue>> fields() const;
    QJsonObject toMap() const;
    // Tolerant: a missing or unreadable key takes its default.
    static RouteEl fromMap(const QJsonObject& map);
};

// The `layout` column: the base photo, the elements back to front and the crop.
struct RouteLayout {
    std::optional<QString> baseUrl;
    std::optional<QString> basePath;
    QList<RouteEl> elements;
    // Left, top, width, height, as stored.
    std::optional<QRectF> crop;

    // The column as an object: an object is taken, JSON text of one is parsed; anything else
    // (null, an array, "", text that is not JSON) gives an empty object. Never fails.
    static QJsonObject decode(const QJsonValue& column);
    // The base photo falls back to the row's own columns; elements are ordered by z (stable);
    // a crop needs at least four entries.
    static RouteLayout read(const QJsonObject& layout, const std::optional<QString>& rowBaseUrl = std::nullopt,
                            const std::optional<QString>& rowBasePath = std::nullopt);

    QJsonObject toJson() const;
    // Compact JSON text with the keys in stored order (base, elements, crop; element keys as
    // in RouteEl::fields).
    QByteArray toJsonText() const;
};

} // namespace veltaro
