// Any bytes stored as a drawing's `layout` column: read, written, read and written again.
// Nothing may throw, hang or crash; every number read is finite; the second write equals
// the first, so opening and saving a drawing never drifts what is stored.
#include "models/routes/route_layout.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace veltaro;

namespace {
void require(bool condition)
{
    if (!condition)
        std::abort();
}

void requireFinite(const RouteLayout& layout)
{
    for (const RouteEl& el : layout.elements) {
        for (double v : {el.x, el.y, el.scale, el.rotation, el.x1, el.y1, el.x2, el.y2, el.w, el.h, el.width})
            require(std::isfinite(v));
        for (const QPointF& p : el.points)
            require(std::isfinite(p.x()) && std::isfinite(p.y()));
    }
    if (layout.crop)
        for (double v : {layout.crop->x(), layout.crop->y(), layout.crop->width(), layout.crop->height()})
            require(std::isfinite(v));
}

void roundTrip(const QJsonValue& column)
{
    const RouteLayout first = RouteLayout::read(RouteLayout::decode(column));
    requireFinite(first);
    const QByteArray written = first.toJsonText();
    require(QJsonDocument::fromJson(written).object() == first.toJson());
    const RouteLayout second = RouteLayout::read(RouteLayout::decode(QString::fromUtf8(written)));
    requireFinite(second);
    require(second.toJsonText() == written);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The column as JSON text, and as the JSON value itself when the bytes are one.
    roundTrip(QString::fromUtf8(bytes));
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]");
    if (doc.isArray() && doc.array().size() == 1)
        roundTrip(doc.array().at(0));
    return 0;
}
