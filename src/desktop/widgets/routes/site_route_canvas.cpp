/*
 * Shows a route drawing that can be zoomed and panned, and turns mouse input into calls on the
 * shared editor state. Points pass through three systems: widget pixels, canvas pixels (before
 * zoom and pan) and fractions of the canvas, the form in which elements and the crop are stored. A
 * press is matched to one target by hitTest, and that target steers the whole gesture, which ends
 * as a drag or a tap. The state's changed signal requests images and repaints. Painting and hit
 * testing repeat the same sizes and stacking order, so they change together.
 */
#include "desktop/widgets/routes/site_route_canvas.h"

#include "desktop/widgets/routes/route_painters.h"
#include "desktop/widgets/routes/zoom_percent_dialog.h"
#include "platform/http/image_fetch.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/svg_icon.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmapCache>
#include <QWheelEvent>

#include <cmath>

namespace veltaro {

namespace {
using Endpoint = SiteRouteEditorState::Endpoint;

constexpr double iconBoxSide = 44;
// The hit squares are larger than the marks drawn in them (11 to 15 across), which makes small
// handles easier to catch. They are compared in canvas pixels, so they grow and shrink on screen
// with the zoom.
constexpr double handleHitSide = 26;
constexpr double knobHitSide = 28;
constexpr double knobRise = 18;
// In widget pixels, whatever the zoom: a press that moves no farther than this is still a tap.
constexpr double dragSlop = 2;
constexpr double zoomBarMargin = 12;
constexpr double zoomBarHeight = 32;
// Marks of the selection and the handles.
const QColor markColor = AppColors::primary;
const QColor zoomTextColor = AppColors::primaryStrong;

bool isTool(const SiteRouteEditorState& s, const char* name) { return s.tool == QLatin1String(name); }

QRectF centred(const QPointF& centre, double side)
{
    return {centre.x() - side / 2, centre.y() - side / 2, side, side};
}

QPointF scaled(const QPointF& fraction, const QSizeF& size)
{
    return {fraction.x() * size.width(), fraction.y() * size.height()};
}

// The upright selection box, which ignores the icon's rotation. At scale 1 it is 44 across while
// the picture fills at most 36, so 4 stay free on each side.
QRectF iconBox(const RouteEl& el, const QSizeF& size)
{
    return centred(scaled({el.x, el.y}, size), iconBoxSide * SiteRouteEditorState::iconScale(el));
}

// A shape being drawn up or left has a negative size until the drag ends; it shows normalised.
QRectF shapeBox(const RouteEl& el, const QSizeF& size)
{
    double x = el.x, w = el.w, y = el.y, h = el.h;
    // Moves the origin to the other edge: x 0.6 with w -0.2 becomes x 0.4 with w 0.2.
    if (w < 0)
        x += w, w = -w;
    if (h < 0)
        y += h, h = -h;
    // The size is held between one pixel and the whole canvas, while the position is not limited.
    // The inner max keeps the upper bound from falling below 1 on an empty canvas, where
    // std::clamp would be undefined.
    return {x * size.width(), y * size.height(), std::clamp(w * size.width(), 1.0, std::max(1.0, size.width())),
            std::clamp(h * size.height(), 1.0, std::max(1.0, size.height()))};
}

// Expects a crop with sides that are not negative: unlike shapeBox it does not flip them, and a
// negative side would come out as one pixel.
QRectF cropRect(const QRectF& crop, const QSizeF& size)
{
    return {crop.left() * size.width(), crop.top() * size.height(),
            std::clamp(crop.width() * size.width(), 1.0, std::max(1.0, size.width())),
            std::clamp(crop.height() * size.height(), 1.0, std::max(1.0, size.height()))};
}

bool hasImage(const RouteEl& el) { return el.imageUrl && !el.imageUrl->isEmpty(); }

// Symbols drawn crisply at any zoom: rendered for the painter's own scale.
void drawSymbol(QPainter& p, const QString& name, const QColor& color, const QRectF& target)
{
    const QTransform t = p.deviceTransform();
    // The root of the determinant is the length scale without the rotation: a view at zoom 2 has
    // determinant 4 and gives 2, at any angle. Below 1 the symbol is rendered at 1 and scaled
    // down, and above 8 it is stretched, which limits the pixmap size.
    const qreal scale = std::clamp(std::sqrt(std::abs(t.determinant())), 1.0, 8.0);
    const int side = int(std::ceil(target.width()));
    // The key has to name everything that changes the pixels. Rotation is left out because the
    // painter applies it when drawing.
    const QString key = QStringLiteral("route:%1:%2:%3:%4").arg(name, color.name(QColor::HexArgb)).arg(side).arg(scale);
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = svgPixmap(name, color, side, scale);
        QPixmapCache::insert(key, pixmap);
    }
    // The source rectangle counts the pixmap's own pixels, so the whole symbol fills the target at
    // any render scale.
    p.drawPixmap(target, pixmap, QRectF(QPointF(0, 0), QSizeF(pixmap.size())));
}

void drawHandleDot(QPainter& p, const QRectF& rect)
{
    p.setPen(QPen(markColor, 1.6));
    p.setBrush(Qt::white);
    p.drawRoundedRect(rect, 2, 2);
}

void drawEndpointDot(QPainter& p, const QPointF& at)
{
    p.setPen(QPen(markColor, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(centred(at, 13));
}

// The three plain corner marks of a selected box; the fourth corner has its handle.
void drawCornerMarks(QPainter& p, const QRectF& box)
{
    // Each mark reaches 5 outside the box and 6 inside: with the right edge at 100 it runs from 94
    // to 105. Of the four, the bottom right one has a hit area in hitElements; the others are
    // decoration.
    drawHandleDot(p, QRectF(box.left() - 5, box.top() - 5, 11, 11));
    drawHandleDot(p, QRectF(box.right() + 5 - 11, box.top() - 5, 11, 11));
    drawHandleDot(p, QRectF(box.left() - 5, box.bottom() + 5 - 11, 11, 11));
    drawHandleDot(p, centred(box.bottomRight(), 11));
}

void drawSelectionOutline(QPainter& p, const QRectF& box)
{
    p.setPen(QPen(markColor, 1.3));
    p.setBrush(Qt::NoBrush);
    p.drawRect(box);
}

QFont zoomFont(double pixelSize, bool bold)
{
    QFont font(AppTheme::ensureFonts());
    // Pixel sizes are whole numbers, so 12.5 is rounded to 13.
    font.setPixelSize(int(std::round(pixelSize)));
    font.setBold(bold);
    return font;
}

QString percentText(double zoom) { return QString::number(std::lround(zoom * 100)) + QLatin1Char('%'); }
} // namespace

SiteRouteCanvas::SiteRouteCanvas(SiteRouteEditorState* state, QWidget* parent)
    : QWidget(parent), state_(state), base_(maxBaseSide, maxBaseBytes), icons_(maxIconSide, maxFetchedImageBytes)
{
    // Without tracking, Qt sends move events only while a button is held, and updateCursor would
    // not run on a plain hover.
    setMouseTracking(true);
    setMinimumSize(200, 160);
    connect(state_, &SiteRouteEditorState::changed, this, [this] {
        requestImages();
        update();
    });
    for (RouteImageCache* cache : {&base_, &icons_}) {
        // Either cache repaints as soon as one image settles, so pictures appear one by one. The
        // signal to the outside waits until imagesLoading() is false.
        connect(cache, &RouteImageCache::imageSettled, this, [this] {
            update();
            if (!imagesLoading())
                emit imagesSettled();
        });
    }
}

// The results of state() are dropped here; the calls are made for their effect on the caches.
// as_const keeps the loop from detaching the shared list.
void SiteRouteCanvas::requestImages()
{
    if (state_->baseUrl && !state_->baseUrl->isEmpty())
        base_.state(*state_->baseUrl);
    for (const RouteEl& el : std::as_const(state_->elements))
        if (el.isIcon() && hasImage(el))
            icons_.state(*el.imageUrl);
}

// Leaves one pixel on each side for the border. Its top left is the origin for every conversion
// between widget and canvas, and its size becomes the canvas size.
QRect SiteRouteCanvas::area() const { return rect().adjusted(1, 1, -1, -1); }

// Goes from fraction to canvas pixels, then through the view, then to the widget. With an identity
// view and a canvas 400 wide, x 0.5 gives 200 and ends at widget x 201.
QPointF SiteRouteCanvas::widgetPoint(const QPointF& fraction) const
{
    return QPointF(area().topLeft()) + state_->viewMatrix().map(scaled(fraction, state_->canvasSize));
}

QPointF SiteRouteCanvas::canvasAt(const QPointF& widgetPos) const
{
    return state_->toCanvas(widgetPos - QPointF(area().topLeft()));
}

// A canvas side of zero gives 0 instead of dividing by it. The result is not clamped, so a drag
// that leaves the canvas yields values below 0 or above 1.
QPointF SiteRouteCanvas::fractionAt(const QPointF& widgetPos) const
{
    const QPointF c = canvasAt(widgetPos);
    const QSizeF size = state_->canvasSize;
    return {size.width() > 0 ? c.x() / size.width() : 0, size.height() > 0 ? c.y() / size.height() : 0};
}

void SiteRouteCanvas::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Elements keep their relative places when the widget changes size, because they are stored as
    // fractions of this value.
    state_->canvasSize = QSizeF(area().size());
}

// ---- Painting ----

void SiteRouteCanvas::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half pixel inset puts the one pixel pen exactly on a pixel row, so the border stays
    // sharp with antialiasing on.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(area()), 11, 11);
    p.save();
    p.setClipPath(clip);
    p.fillRect(area(), Qt::white);
    p.translate(area().topLeft());
    // Combined with the translation instead of replacing it: a point first goes through the view
    // and is then shifted to the area. The restore below drops both and the clip, so the border
    // and the zoom bar keep their size at any zoom.
    p.setTransform(state_->viewMatrix(), true);
    paintScene(p, state_->canvasSize, false);
    p.restore();
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(frame, 12, 12);
    paintZoomBar(p);
}

// Draws the whole canvas without the view's zoom and pan. An image still loading leaves its place
// empty in the result, so a caller that needs a full picture has to wait for the images first. A
// null image comes back when none could be created, for example for an empty canvas.
QImage SiteRouteCanvas::render(qreal pixelRatio) const
{
    const QSizeF size = state_->canvasSize;
    QImage image(QSize(int(std::round(size.width() * pixelRatio)), int(std::round(size.height() * pixelRatio))),
                 QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // Lets the scene be painted in canvas units: at ratio 2 a canvas of 400 by 300 fills an image
    // of 800 by 600.
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    paintScene(p, size, true);
    return image;
}

// Paints from bottom to top: base image, lines and arrows, icons and shapes, endpoint handles,
// crop. A line therefore lies under every icon and shape, even when it comes later in the list.
void SiteRouteCanvas::paintScene(QPainter& p, const QSizeF& size, bool capturing) const
{
    const SiteRouteEditorState& s = *state_;
    // No index equals -1, so a capture shows no selection marks.
    const int selected = capturing ? -1 : s.selected;
    paintBase(p, size, capturing);
    ShapesPainter(s.elements, selected).paint(p, size);
    for (qsizetype i = 0; i < s.elements.size(); ++i) {
        const RouteEl& el = s.elements[i];
        if (el.isIcon())
            paintIcon(p, el, size, i == selected);
        else if (el.isShape())
            paintShape(p, el, size, i == selected);
    }
    if (capturing)
        return;
    if (const RouteEl* el = s.selectedElement(); el && (el->isLine() || el->isArrow()))
        paintEndpointHandles(p, *el, size);
    if (s.crop)
        paintCrop(p, size);
}

void SiteRouteCanvas::paintBase(QPainter& p, const QSizeF& size, bool capturing) const
{
    const QString url = state_->baseUrl.value_or(QString());
    // A missing address counts as broken, so both cases lead to the hint below.
    const RouteImageCache::State loaded = url.isEmpty() ? RouteImageCache::State::broken : base_.state(url);
    if (loaded == RouteImageCache::State::loaded) {
        const QImage image = base_.image(url);
        // The picture is fitted inside the canvas and centred: 800 by 600 in a 400 by 400 canvas
        // becomes 400 by 300 with 50 free above and below.
        const QSizeF fitted = QSizeF(image.size()).scaled(size, Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted),
                    image);
        return;
    }
    // The hint belongs to the screen, never to the finished image.
    if (loaded == RouteImageCache::State::loading || capturing)
        return;
    const QString hint = QStringLiteral("[바탕사진 등록]으로 현장 배치도를 올리세요");
    const QFont font = zoomFont(12.5, false);
    const double textHeight = QFontMetricsF(font).height();
    // Centres symbol, gap and text as one block; the text then starts 50 below its top.
    const double top = (size.height() - (40 + 10 + textHeight)) / 2;
    drawSymbol(p, QStringLiteral("photo"), AppColors::secondaryText, QRectF(size.width() / 2 - 20, top, 40, 40));
    p.setFont(font);
    p.setPen(AppColors::secondaryText);
    p.drawText(QRectF(0, top + 50, size.width(), textHeight), Qt::AlignHCenter | Qt::AlignTop, hint);
}

void SiteRouteCanvas::paintIcon(QPainter& p, const RouteEl& el, const QSizeF& size, bool selected) const
{
    const QRectF box = iconBox(el, size);
    const double scale = SiteRouteEditorState::iconScale(el);
    p.save();
    // With the origin moved to the centre, the icon turns around its own middle and the pictures
    // below are placed around (0, 0). Their sizes of 30, 36 and 28 are repeated in hitElements.
    // While an image loads nothing is drawn, though the icon can still be pressed.
    p.translate(box.center());
    p.rotate(el.rotation);
    if (!hasImage(el)) {
        drawSymbol(p, QStringLiteral("location_on"), AppColors::primary, centred({}, 30 * scale));
    } else if (const auto loaded = icons_.state(*el.imageUrl); loaded == RouteImageCache::State::loaded) {
        const QImage image = icons_.image(*el.imageUrl);
        const QSizeF fitted = QSizeF(image.size()).scaled(QSizeF(36 * scale, 36 * scale), Qt::KeepAspectRatio);
        p.drawImage(QRectF(QPointF(-fitted.width() / 2, -fitted.height() / 2), fitted), image);
    } else if (loaded == RouteImageCache::State::broken) {
        drawSymbol(p, QStringLiteral("broken_image"), AppColors::secondaryText, centred({}, 28 * scale));
    }
    p.restore();
    if (!selected)
        return;
    // Drawn after the restore, so the box, marks and knob stay upright while the picture turns.
    // hitElements looks for the handles at these same unturned places.
    drawSelectionOutline(p, box);
    drawCornerMarks(p, box);
    const QPointF knob(box.center().x(), box.top() - knobRise);
    // The stem runs from the knob's centre to the box, and the circle painted next covers its
    // upper end.
    p.fillRect(QRectF(knob.x() - 0.75, knob.y(), 1.5, knobRise), markColor);
    p.setPen(QPen(markColor, 2));
    p.setBrush(Qt::white);
    p.drawEllipse(centred(knob, 15));
    drawSymbol(p, QStringLiteral("rotate_right"), markColor, centred(knob, 10));
}

void SiteRouteCanvas::paintShape(QPainter& p, const RouteEl& el, const QSizeF& size, bool selected) const
{
    const QRectF box = shapeBox(el, size);
    p.save();
    p.translate(box.topLeft());
    ShapeOutlinePainter(el).paint(p, box.size());
    p.restore();
    if (!selected)
        return;
    drawSelectionOutline(p, box);
    drawCornerMarks(p, box);
}

void SiteRouteCanvas::paintEndpointHandles(QPainter& p, const RouteEl& el, const QSizeF& size) const
{
    if (el.isLine()) {
        if (el.points.isEmpty())
            return;
        drawEndpointDot(p, scaled(el.points.first(), size));
        drawEndpointDot(p, scaled(el.points.last(), size));
    } else {
        drawEndpointDot(p, scaled({el.x1, el.y1}, size));
        drawEndpointDot(p, scaled({el.x2, el.y2}, size));
    }
}

void SiteRouteCanvas::paintCrop(QPainter& p, const QSizeF& size) const
{
    const QRectF rect = cropRect(*state_->crop, size);
    QColor fill = AppColors::primary;
    fill.setAlphaF(0.06);
    p.fillRect(rect, fill);
    p.setPen(QPen(AppColors::primary, 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawRect(rect);
    // The corner handles show just under the crop tool, which is also the condition for
    // hitElements to react to them.
    if (!isTool(*state_, "crop"))
        return;
    const QRectF& c = *state_->crop;
    for (const QPointF& corner : {c.topLeft(), c.topRight(), c.bottomLeft(), c.bottomRight()})
        drawHandleDot(p, centred(scaled(corner, size), 11));
}

// ---- Zoom bar ----

QRectF SiteRouteCanvas::zoomBarRect() const
{
    // Twenty for padding around the measured label. zoomPartRect repeats this sum, and the two
    // have to agree or the parts would drift from the bar.
    const double fitWidth = QFontMetricsF(zoomFont(12, true)).horizontalAdvance(QStringLiteral("맞춤")) + 20;
    const double width = fitWidth + 1 + 8 + 24 + 46 + 24 + 8;
    const QRectF a(area());
    return {a.right() - zoomBarMargin - width, a.bottom() - zoomBarMargin - zoomBarHeight, width, zoomBarHeight};
}

// Serves both painting and hit testing, so a press lands on what is seen. The signs are 24 high in
// a bar of 32, which leaves 4 above and below.
QRectF SiteRouteCanvas::zoomPartRect(ZoomPart part) const
{
    const QRectF bar = zoomBarRect();
    const double fitWidth = QFontMetricsF(zoomFont(12, true)).horizontalAdvance(QStringLiteral("맞춤")) + 20;
    const double signTop = bar.top() + (zoomBarHeight - 24) / 2;
    switch (part) {
    case ZoomPart::fit: return {bar.left(), bar.top(), fitWidth, zoomBarHeight};
    case ZoomPart::zoomOut: return {bar.left() + fitWidth + 1 + 4, signTop, 24, 24};
    case ZoomPart::percent: return {bar.left() + fitWidth + 1 + 4 + 24, bar.top(), 46, zoomBarHeight};
    case ZoomPart::zoomIn: return {bar.left() + fitWidth + 1 + 4 + 24 + 46, signTop, 24, 24};
    }
    return {};
}

void SiteRouteCanvas::paintZoomBar(QPainter& p) const
{
    const QRectF bar = zoomBarRect();
    p.save();
    // A soft shadow: black at 0.08, 3 down, about 10 of blur.
    for (int i = 5; i >= 1; --i) {
        // Each layer has alpha 4, since 255 * 0.08 / 5 is 4.08 and is cut to a whole number. The
        // middle lies under all five and the outer rim under one, which gives the fade.
        QColor shade(0, 0, 0, int(255 * 0.08 / 5));
        p.setPen(Qt::NoPen);
        p.setBrush(shade);
        p.drawRoundedRect(bar.translated(0, 3).adjusted(-i, -i, i, i), 10 + i, 10 + i);
    }
    p.setPen(QPen(AppColors::border, 1));
    p.setBrush(Qt::white);
    p.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p.setPen(zoomTextColor);
    p.setFont(zoomFont(12, true));
    p.drawText(zoomPartRect(ZoomPart::fit), Qt::AlignCenter, QStringLiteral("맞춤"));
    const QRectF fit = zoomPartRect(ZoomPart::fit);
    p.fillRect(QRectF(fit.right(), bar.center().y() - 8, 1, 16), AppColors::border);
    p.setPen(zoomTextColor);
    p.setFont(zoomFont(15, true));
    p.drawText(zoomPartRect(ZoomPart::zoomOut), Qt::AlignCenter, QStringLiteral("−"));
    p.drawText(zoomPartRect(ZoomPart::zoomIn), Qt::AlignCenter, QStringLiteral("＋"));
    QFont percentFont = zoomFont(12, true);
    percentFont.setUnderline(true);
    p.setFont(percentFont);
    p.drawText(zoomPartRect(ZoomPart::percent), Qt::AlignCenter, percentText(state_->zoom));
    p.restore();
}

void SiteRouteCanvas::promptZoom()
{
    // The canvas may be deleted while the dialog is open, so the pointer is checked before state_
    // is touched. An empty result changes nothing.
    QPointer<SiteRouteCanvas> alive(this);
    const std::optional<QString> entry = ZoomPercentDialog::ask(this, std::lround(state_->zoom * 100));
    if (alive && entry)
        state_->applyZoomPercent(*entry);
}

// ---- Presses ----

SiteRouteCanvas::Target SiteRouteCanvas::hitTest(const QPointF& pos) const
{
    Target t;
    // The bar is tested first because it is painted over the drawing.
    for (ZoomPart part : {ZoomPart::fit, ZoomPart::zoomOut, ZoomPart::percent, ZoomPart::zoomIn}) {
        if (zoomPartRect(part).contains(pos)) {
            t.kind = Kind::zoomBar;
            t.zoomPart = part;
            return t;
        }
    }
    if (zoomBarRect().contains(pos))
        return t; // the bar's padding takes the press and does nothing
    if (!QRectF(area()).contains(pos))
        return t;
    // Comes before the canvas bounds check, so the hand tool can also pan from the white around a
    // drawing that is zoomed out.
    if (isTool(*state_, "hand")) {
        t.kind = Kind::hand;
        return t;
    }
    // Zoomed out, the white around the drawing takes no presses.
    const QPointF c = canvasAt(pos);
    if (!QRectF(QPointF(), state_->canvasSize).contains(c))
        return t;
    return hitElements(c);
}

// Looks from the top of the picture downwards: crop, endpoints of the selected line or arrow, then
// icons and shapes from last to first. A press on the body of a line or arrow matches none of
// these and is reported as the surface.
SiteRouteCanvas::Target SiteRouteCanvas::hitElements(const QPointF& c) const
{
    const SiteRouteEditorState& s = *state_;
    const QSizeF size = s.canvasSize;
    Target t;
    if (s.crop && isTool(s, "crop")) {
        const QRectF& crop = *s.crop;
        const QList<QPair<QString, QPointF>> corners{{QStringLiteral("br"), crop.bottomRight()},
                                                     {QStringLiteral("bl"), crop.bottomLeft()},
                                                     {QStringLiteral("tr"), crop.topRight()},
                                                     {QStringLiteral("tl"), crop.topLeft()}};
        // On a small crop the hit squares overlap and the first match wins, so the bottom right
        // corner is preferred.
        for (const auto& [name, corner] : corners) {
            if (centred(scaled(corner, size), handleHitSide).contains(c)) {
                t.kind = Kind::cropCorner;
                t.corner = name;
                return t;
            }
        }
        if (cropRect(crop, size).contains(c)) {
            t.kind = Kind::cropMove;
            return t;
        }
    }
    if (const RouteEl* el = s.selectedElement(); el && (el->isLine() || el->isArrow())) {
        const bool line = el->isLine();
        if (!line || !el->points.isEmpty()) {
            const QPointF first = line ? el->points.first() : QPointF(el->x1, el->y1);
            const QPointF last = line ? el->points.last() : QPointF(el->x2, el->y2);
            t.index = s.selected;
            // The last point is tested before the first, so it is the one that moves when both
            // ends lie together.
            if (centred(scaled(last, size), handleHitSide).contains(c)) {
                t.kind = Kind::endpoint;
                t.end = Endpoint::last;
                return t;
            }
            if (centred(scaled(first, size), handleHitSide).contains(c)) {
                t.kind = Kind::endpoint;
                t.end = Endpoint::first;
                return t;
            }
        }
    }
    // Later elements are painted on top, hence the backward walk. A selected element's handles are
    // tested at its own turn, so an element above it that covers them gets the press.
    for (int i = int(s.elements.size()) - 1; i >= 0; --i) {
        const RouteEl& el = s.elements[i];
        t.index = i;
        if (el.isIcon()) {
            const QRectF box = iconBox(el, size);
            if (i == s.selected) {
                if (centred(box.bottomRight(), handleHitSide).contains(c)) {
                    t.kind = Kind::iconResize;
                    return t;
                }
                if (centred(QPointF(box.center().x(), box.top() - knobRise), knobHitSide).contains(c)) {
                    t.kind = Kind::iconRotate;
                    return t;
                }
            }
            // The same sizes as in paintIcon: 30 for the pin, 28 for the broken symbol, 36 for a
            // picture, loaded or still loading.
            const double factor = !hasImage(el)                                                  ? 30
                                  : icons_.state(*el.imageUrl) == RouteImageCache::State::broken ? 28
                                                                                                 : 36;
            // The visual turns with the icon; so does the area that takes presses.
            QTransform unturn;
            unturn.rotate(-el.rotation);
            // Turning the point back allows a plain square test. For a picture at scale 1 turned
            // by 45 degrees, a point 20 to the right of the centre becomes about (14.1, -14.1),
            // which is inside the half side of 18.
            const QPointF local = unturn.map(c - box.center());
            const double half = factor * SiteRouteEditorState::iconScale(el) / 2;
            if (std::abs(local.x()) <= half && std::abs(local.y()) <= half) {
                t.kind = Kind::box;
                return t;
            }
        } else if (el.isShape()) {
            const QRectF box = shapeBox(el, size);
            if (i == s.selected && centred(box.bottomRight(), handleHitSide).contains(c)) {
                t.kind = Kind::shapeResize;
                return t;
            }
            // The full box counts, including the corners outside a circle or triangle.
            if (box.contains(c)) {
                t.kind = Kind::box;
                return t;
            }
        }
    }
    // The loop leaves the index of the last element tried, so it is cleared for a press on the
    // surface.
    t.index = -1;
    t.kind = Kind::surface;
    return t;
}

void SiteRouteCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // The target is fixed here and kept until release, so a drag goes on with it even after the
    // pointer leaves it. The state is not changed yet, since this may still become a tap.
    gesture_ = Gesture{hitTest(pos), pos, pos, false};
}

void SiteRouteCanvas::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF pos = event->position();
    if (!gesture_) {
        updateCursor(pos);
        return;
    }
    if (!gesture_->dragging) {
        if (QLineF(gesture_->press, pos).length() <= dragSlop)
            return;
        gesture_->dragging = true;
        // Called once, before the first update. The last position is still that of the press, so
        // the first step includes the slop: a jump from 100 to 103 moves by 3. startDrag may also
        // change the target, which is why it gets the gesture by reference.
        startDrag(*gesture_);
    }
    updateDrag(*gesture_, pos);
    gesture_->last = pos;
}

void SiteRouteCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !gesture_)
        return;
    const Gesture g = *gesture_;
    // Cleared before acting, because a tap on the percentage opens a dialog and events arriving
    // meanwhile must not find an old gesture.
    gesture_.reset();
    if (g.dragging)
        endDrag(g);
    else
        tap(g.target, g.press);
    updateCursor(event->position());
}

void SiteRouteCanvas::wheelEvent(QWheelEvent* event)
{
    // Accepted even when the turn is ignored below, so it does not pass on to a parent that
    // scrolls.
    event->accept();
    const QPointF pos = event->position();
    if (isTool(*state_, "hand") || !QRectF(area()).contains(pos) || zoomBarRect().contains(pos))
        return;
    // Qt counts a turn away from the user as positive; that is "wheel up", zooming in.
    state_->onWheel(pos - QPointF(area().topLeft()), -event->angleDelta().y());
}

void SiteRouteCanvas::startDrag(Gesture& g)
{
    SiteRouteEditorState& s = *state_;
    switch (g.target.kind) {
    case Kind::endpoint:
    case Kind::iconResize:
    case Kind::iconRotate:
    // One undo step is taken before the first change, so undoing reverts the whole drag and not a
    // single mouse move.
    case Kind::shapeResize: s.pushUndo(); break;
    case Kind::box:
        // Boxes move only under the select tool; elsewhere a drag on them does nothing.
        if (isTool(s, "select"))
            s.startBoxDrag(g.target.index);
        else
            g.target.kind = Kind::none;
        break;
    // Starts at the press point and not where the slop was passed, so a stroke begins where the
    // button went down.
    case Kind::surface: s.onPanStart(fractionAt(g.press)); break;
    default: break;
    }
}

void SiteRouteCanvas::updateDrag(const Gesture& g, const QPointF& pos)
{
    SiteRouteEditorState& s = *state_;
    const QPointF screenDelta = pos - g.last;
    // Mouse movement is in screen pixels and elements move in canvas pixels: at zoom 2, 10 on
    // screen is 5 on the canvas. Panning takes the undivided value, while rotation and the surface
    // use the position itself.
    const QPointF delta = screenDelta / s.zoom;
    const int i = g.target.index;
    switch (g.target.kind) {
    case Kind::hand: s.panBy(screenDelta); break;
    case Kind::cropCorner: s.dragCropCorner(g.target.corner, delta); break;
    case Kind::cropMove: s.moveCrop(delta); break;
    case Kind::endpoint: s.moveEndpoint(i, g.target.end, delta); break;
    case Kind::iconResize: s.resizeIcon(i, delta); break;
    case Kind::iconRotate: s.rotateIcon(i, canvasAt(pos)); break;
    case Kind::shapeResize: s.resizeShape(i, delta); break;
    case Kind::box: s.dragBox(i, delta); break;
    case Kind::surface: s.onPanUpdate(fractionAt(pos)); break;
    default: break;
    }
}

void SiteRouteCanvas::endDrag(const Gesture& g)
{
    // The other kinds apply their changes during the drag and have nothing to finish.
    if (g.target.kind == Kind::surface)
        state_->onPanEnd();
}

void SiteRouteCanvas::tap(const Target& target, const QPointF& pos)
{
    SiteRouteEditorState& s = *state_;
    switch (target.kind) {
    case Kind::zoomBar:
        switch (target.zoomPart) {
        case ZoomPart::fit: s.fitView(); break;
        // The two factors multiply to 1, so a step out undoes a step in.
        case ZoomPart::zoomOut: s.zoomBy(0.8); break;
        case ZoomPart::zoomIn: s.zoomBy(1.25); break;
        case ZoomPart::percent: promptZoom(); break;
        }
        break;
    case Kind::box: s.tapBox(target.index); break;
    case Kind::surface: s.onCanvasTap(fractionAt(pos)); break;
    // A tap on a handle ends here and does not reach the element under it.
    default: break;
    }
}

void SiteRouteCanvas::updateCursor(const QPointF& pos)
{
    // Uses the same test as a press, so the cursor tells what a press at this point would catch.
    switch (hitTest(pos).kind) {
    case Kind::hand:
    case Kind::iconRotate: setCursor(Qt::OpenHandCursor); break;
    case Kind::cropCorner:
    case Kind::endpoint: setCursor(Qt::CrossCursor); break;
    case Kind::cropMove: setCursor(Qt::SizeAllCursor); break;
    case Kind::iconResize:
    case Kind::shapeResize: setCursor(Qt::SizeFDiagCursor); break;
    case Kind::zoomBar: setCursor(Qt::PointingHandCursor); break;
    default: unsetCursor(); break;
    }
}

} // namespace veltaro

#include "moc_site_route_canvas.cpp"
