/*
 * Draws the kit's line icons from short SVG paths. kitIcon() builds a key and asks the shared
 * icons for it, passing drawKitIcon() as the way to make the icon, which puts the path from
 * pathOf() into an SVG and renders it.
 */
#include "desktop/widgets/kit/kit_icons.h"

#include "widgets/icon_cache.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

namespace veltaro {

namespace {
// Path data on a 24 x 24 grid, stroked with the colour.
const char* pathOf(KitIcon icon)
{
    switch (icon) {
    // Capital letters are absolute points and small ones relative steps: from (12,5) 14 down, then
    // from (5,12) 14 to the right, which makes a plus.
    case KitIcon::add: return "M12 5v14M5 12h14";
    case KitIcon::download: return "M12 4v11M7 10l5 5 5-5M5 19h14";
    case KitIcon::upload: return "M12 15V4M7 9l5-5 5 5M5 19h14";
    case KitIcon::copy: return "M9 9h10v11H9zM5 15V4h10";
    case KitIcon::edit: return "M4 20h4L19 9l-4-4L4 16zM13 7l4 4";
    case KitIcon::bin: return "M5 7h14M10 4h4M7 7l1 13h8l1-13M10 11v6M14 11v6";
    case KitIcon::sweep: return "M3 7h10M6.5 4h3M4.5 7l1 12h5l1-12M15 8h6M15 12h5M15 16h4";
    case KitIcon::refresh: return "M19 12a7 7 0 1 1-2.05-4.95M19 4v4h-4";
    case KitIcon::close: return "M6 6l12 12M18 6L6 18";
    case KitIcon::expand: return "M14 4h6v6M10 20H4v-6M20 4l-7 7M4 20l7-7";
    case KitIcon::search: return "M10.5 17a6.5 6.5 0 1 0 0-13 6.5 6.5 0 0 0 0 13zM15.5 15.5L20 20";
    case KitIcon::arrowLeft: return "M20 12H5M11 6l-6 6 6 6";
    case KitIcon::arrowRight: return "M4 12h15M13 6l6 6-6 6";
    case KitIcon::chevronLeft: return "M15 5l-7 7 7 7";
    case KitIcon::chevronRight: return "M9 5l7 7-7 7";
    case KitIcon::document: return "M6 3h8l4 4v14H6zM14 3v4h4M9 12h6M9 16h6";
    case KitIcon::box: return "M3 8l9-4 9 4v9l-9 4-9-4zM3 8l9 4 9-4M12 12v9";
    }
    // Reached only by a value outside the enum, which gives an icon with nothing drawn.
    return "";
}
} // namespace

namespace {
QIcon drawKitIcon(KitIcon icon, const QColor& color, int size)
{
    const QString svg =
        QStringLiteral(
            "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24'><path d='%1' fill='none' stroke='%2' "
            "stroke-width='2.2' stroke-linecap='round' stroke-linejoin='round'/></svg>")
            .arg(QLatin1String(pathOf(icon)), color.name());
    QSvgRenderer renderer(svg.toUtf8());
    QIcon result;
    // One pixmap for ordinary and one for double-density screens: size 20 gives 20 and 40 pixels,
    // both shown as 20.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        // The painter must let go of the pixmap before it is copied into the icon. The ratio is
        // set after drawing, so the painter works in plain pixels.
        painter.end();
        pixmap.setDevicePixelRatio(scale);
        result.addPixmap(pixmap);
    }
    return result;
}
} // namespace

QIcon kitIcon(KitIcon icon, const QColor& color, int size)
{
    // The key must hold everything the drawing depends on, or two different icons would share one
    // entry. Opaque red at size 20 ends in "/ffff0000/20"; the zero fill keeps the colour at eight
    // digits.
    const QString key =
        QStringLiteral("kit/%1/%2/%3").arg(int(icon)).arg(color.rgba(), 8, 16, QLatin1Char('0')).arg(size);
    return sharedIcon(key, [&] { return drawKitIcon(icon, color, size); });
}

} // namespace veltaro
