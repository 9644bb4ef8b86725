#include "platform/pdf/pdf_element.h"

#include "platform/image/scaled_image.h"

#include <algorithm>
#include <optional>

namespace veltaro::pdf {

namespace {

// Photos are embedded at no more than this density; more only grows the file.
constexpr double kMaxImageDpi = 200.0;

// A decoded image, encoded bytes, or a way to read them. Bytes are decoded only while the
// page is painted, at the page's resolution: a document of forty photos never holds forty
// decoded pictures, and one that reads its bytes holds none of them between pages.
class ImageElement final : public Element {
public:
    ImageElement(QImage image, ImageStyle style) : image_(std::move(image)), size_(image_.size()), style_(style) {}
    ImageElement(QByteArray encoded, ImageStyle style)
        : encoded_(std::move(encoded)), size_(encodedImageSize(encoded_)), style_(style)
    {
    }
    ImageElement(std::function<QByteArray()> read, QSize size, ImageStyle style)
        : read_(std::move(read)), size_(size), style_(style)
    {
    }

    double naturalWidth(LayoutContext&) const override
    {
        if (style_.width > 0)
            return style_.width;
        if (style_.height > 0 && !empty())
            return style_.height * aspect();
        return 0;
    }

    void paint(LayoutContext&, QPainter& painter, const QRectF& rect) const override
    {
        if (empty() || rect.width() <= 0 || rect.height() <= 0)
            return;
        QRectF area = rect;
        if (style_.width > 0 && style_.width < area.width())
            area = QRectF(area.center().x() - style_.width / 2, area.top(), style_.width, area.height());
        if (style_.height > 0 && style_.height < area.height())
            area = QRectF(area.left(), area.center().y() - style_.height / 2, area.width(), style_.height);
        const QRectF target = style_.fit == ImageFit::cover ? coverRect(area) : containRect(area);
        painter.save();
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QImage picture = sized(target.size());
        if (!picture.isNull())
            painter.drawImage(target, picture);
        painter.restore();
    }

protected:
    double measure(LayoutContext&, double width) const override
    {
        if (style_.height > 0)
            return style_.height;
        if (empty())
            return 0;
        const double w = style_.width > 0 ? std::min(width, style_.width) : width;
        return w / aspect();
    }

private:
    bool empty() const { return size_.isEmpty(); }
    double aspect() const { return double(size_.width()) / std::max(1, size_.height()); }

    QRectF containRect(const QRectF& area) const
    {
        const double scale = std::min(area.width() / size_.width(), area.height() / size_.height());
        const QSizeF size(size_.width() * scale, size_.height() * scale);
        return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                      size.width(), size.height());
    }

    QRectF coverRect(const QRectF& area) const
    {
        const double scale = std::max(area.width() / size_.width(), area.height() / size_.height());
        const QSizeF size(size_.width() * scale, size_.height() * scale);
        return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2,
                      size.width(), size.height());
    }

    QImage sized(const QSizeF& points) const
    {
        const QSize most(qCeil(points.width() * kMaxImageDpi / 72), qCeil(points.height() * kMaxImageDpi / 72));
        if (read_)
            return decodeToFit(read_(), most);
        if (image_.isNull())
            return decodeToFit(encoded_, most);
        if (image_.width() <= most.width() && image_.height() <= most.height())
            return image_;
        return image_.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QImage image_;
    QByteArray encoded_;
    std::function<QByteArray()> read_;
    QSize size_;
    ImageStyle style_;
};

} // namespace

namespace {
std::optional<QByteArray> base64Bytes(const QString& base64)
{
    if (base64.isEmpty())
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(base64.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return std::nullopt;
    return decoded.decoded;
}
} // namespace

QImage decodeBase64Image(const QString& base64, const QSize& box)
{
    const std::optional<QByteArray> bytes = base64Bytes(base64);
    return bytes ? decodeToFit(*bytes, box) : QImage();
}

Node image(const QByteArray& encoded, const ImageStyle& style)
{
    return std::make_shared<ImageElement>(encoded, style);
}

Node image(const QImage& decoded, const ImageStyle& style)
{
    return std::make_shared<ImageElement>(decoded, style);
}

Node image(std::function<QByteArray()> read, const QSize& pixelSize, const ImageStyle& style)
{
    return std::make_shared<ImageElement>(std::move(read), pixelSize, style);
}

Node imageBase64(const QString& base64, const ImageStyle& style)
{
    const std::optional<QByteArray> bytes = base64Bytes(base64);
    return image(bytes ? *bytes : QByteArray(), style);
}

} // namespace veltaro::pdf
