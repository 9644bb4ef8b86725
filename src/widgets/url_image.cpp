/*
 * Loads one picture in the background and paints it within rounded corners. The constructor hands
 * fetching and decoding to runAsync; its callbacks store the outcome in state_ and image_, request
 * a repaint and emit settled(). paintEvent reads those fields and does no loading itself.
 */
#include "widgets/url_image.h"

#include "platform/async/async.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"
#include "theme/app_colors.h"
#include "widgets/svg_icon.h"

#include <QPainter>
#include <QPainterPath>

namespace veltaro {

UrlImage::UrlImage(const QString& url, QSize size, Fit fit, QWidget* parent) : QWidget(parent), url_(url), fit_(fit)
{
    setFixedSize(size);
    // The decode size is in device pixels, so a 100x80 widget at ratio 2 asks for 200x160.
    const QSize pixels = size * devicePixelRatioF();
    runAsync(
        this,
        [url, pixels, fit] {
            // This step captures copies and not the widget, because it runs off the UI thread.
            const std::optional<QByteArray> bytes = fetchImage(url);
            // A null image stands for a failed fetch; the next callback turns it into
            // State::broken.
            if (!bytes)
                return QImage();
            return fit == Fit::cover ? decodeToCover(*bytes, pixels) : decodeToFit(*bytes, pixels);
        },
        [this](QImage image) {
            image_ = std::move(image);
            state_ = image_.isNull() ? State::broken : State::loaded;
            update();
            emit settled();
        },
        [this](std::exception_ptr) {
            state_ = State::broken;
            update();
            emit settled();
        });
}

void UrlImage::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 6, 6);
    p.setClipPath(clip);
    if (state_ != State::loaded) {
        p.fillRect(rect(), AppColors::pageBackground);
        if (state_ == State::broken) {
            // A 200x100 box gives side 50, centred at (75, 25).
            const int side = qMin(width(), height()) / 2;
            p.drawPixmap(QRect((width() - side) / 2, (height() - side) / 2, side, side),
                         svgPixmap(QStringLiteral("broken_image"), AppColors::hint, side));
        }
        return;
    }
    const Qt::AspectRatioMode mode = fit_ == Fit::cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio;
    // With cover, a 400x200 image in a 100x100 box scales to 200x100 and starts at x = -50, so the
    // clip cuts both sides.
    const QSize scaled = image_.size().scaled(size(), mode);
    const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                       scaled.height());
    p.drawImage(target, image_);
}

} // namespace veltaro

#include "moc_url_image.cpp"
