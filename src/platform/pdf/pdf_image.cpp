/*
 * Turns pictures into layout nodes and decodes them when they are painted. The factory functions
 * at the end wrap an image, its bytes or a reader in an ImageElement, which measures from the
 * pixel size alone; paint places the picture and asks sized() for pixels that suit the printed
 * size. Nodes from storedImage also share decoded pictures through one program-wide store, guarded
 * by its mutex. That store fills only while a StoredPictureScope is open and empties when the last
 * one closes.
 */
#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_stored_pictures.h"

#include "platform/image/scaled_image.h"

#include <QHash>
#include <QMutex>
#include <QStringList>

#include <algorithm>
#include <optional>

namespace veltaro::pdf {

namespace {

// Photos are embedded at no more than this density; more only grows the file.
constexpr double kMaxImageDpi = 200.0;
// ...and at no less than this one where a picture is larger: a photo prints sharp at 150 dpi,
// and the decoder reaches a size between the two at half the cost of exactly 200.
constexpr double kMinImageDpi = 150.0;

// What the open scopes keep: pixel sizes by stored object, and decoded pictures by object
// and printed size, dropped oldest first beyond StoredPictureScope::maxKeptBytes.
struct StoredPictures {
    QMutex mutex;
    // Open StoredPictureScope objects, on whatever thread; at zero nothing is added to the store.
    int scopes = 0;
    QHash<QString, QSize> sizes;
    QHash<QString, QImage> pictures;
    QStringList order; // keys of `pictures`, oldest first
    // Sum of sizeInBytes() over `pictures`; it has to change together with `pictures` and `order`,
    // under the mutex.
    qint64 bytes = 0;

    static QString pictureKey(const QString& key, const QSize& box)
    {
        // One object printed at two sizes gets two entries, such as "a|200x100" and "a|400x200".
        return QStringLiteral("%1|%2x%3").arg(key).arg(box.width()).arg(box.height());
    }
    // Takes no lock itself: the caller must already hold the mutex.
    void clear()
    {
        sizes.clear();
        pictures.clear();
        order.clear();
        bytes = 0;
    }
};

StoredPictures& storedPictures()
{
    static StoredPictures kept;
    return kept;
}

std::optional<QImage> keptPicture(const QString& key, const QSize& box)
{
    StoredPictures& kept = storedPictures();
    QMutexLocker lock(&kept.mutex);
    const auto found = kept.pictures.constFind(StoredPictures::pictureKey(key, box));
    // The returned QImage shares its pixels with the stored one, so it stays valid if the entry is
    // dropped later.
    return found == kept.pictures.cend() ? std::nullopt : std::optional(*found);
}

void keepPicture(const QString& key, const QSize& box, const QImage& picture)
{
    StoredPictures& kept = storedPictures();
    QMutexLocker lock(&kept.mutex);
    const qint64 size = picture.sizeInBytes();
    // The scope count is checked again because reading and decoding ran unlocked: the last scope
    // may have closed meanwhile, and a picture added now would outlast it. A picture over the
    // whole limit is refused before it pushes everything else out.
    if (kept.scopes == 0 || size > StoredPictureScope::maxKeptBytes)
        return;
    const QString pictureKey = StoredPictures::pictureKey(key, box);
    // Two threads can miss and decode the same picture; a second entry would list its key twice in
    // `order` and count its bytes twice.
    if (kept.pictures.contains(pictureKey))
        return;
    // Room is made before inserting, so the total never passes the limit. As the new picture fits
    // the limit by itself, the loop ends at the latest when the store is empty.
    while (kept.bytes + size > StoredPictureScope::maxKeptBytes && !kept.order.isEmpty())
        kept.bytes -= kept.pictures.take(kept.order.takeFirst()).sizeInBytes();
    kept.pictures.insert(pictureKey, picture);
    kept.order.append(pictureKey);
    kept.bytes += size;
}

bool keepingPictures()
{
    StoredPictures& kept = storedPictures();
    QMutexLocker lock(&kept.mutex);
    return kept.scopes > 0;
}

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
    // The size comes from the caller, so layout never has to call `read`.
    ImageElement(std::function<QByteArray()> read, QSize size, ImageStyle style, QString key = {})
        : read_(std::move(read)), key_(std::move(key)), size_(size), style_(style)
    {
    }

    double naturalWidth(LayoutContext&) const override
    {
        if (style_.width > 0)
            return style_.width;
        // A set height gives the width through the proportions: 1600x1200 pixels at height 60 want
        // 80 points.
        if (style_.height > 0 && !empty())
            return style_.height * aspect();
        return 0;
    }

    void paint(LayoutContext&, QPainter& painter, const QRectF& rect) const override
    {
        if (empty() || rect.width() <= 0 || rect.height() <= 0)
            return;
        QRectF area = rect;
        // A narrower set width is centred: 100 points in a 300-point rect leave 100 on each side.
        if (style_.width > 0 && style_.width < area.width())
            area = QRectF(area.center().x() - style_.width / 2, area.top(), style_.width, area.height());
        if (style_.height > 0 && style_.height < area.height())
            area = QRectF(area.left(), area.center().y() - style_.height / 2, area.width(), style_.height);
        const QRectF target = style_.fit == ImageFit::cover ? coverRect(area) : containRect(area);
        painter.save();
        // Cover mode draws past the area, so the overhang is cut here; intersecting keeps a clip
        // already set by a parent.
        painter.setClipRect(area, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // In cover mode the target is the whole scaled picture, not just the visible part, so the
        // density holds for what is seen.
        const QImage picture = sized(target.size());
        if (!picture.isNull())
            painter.drawImage(target, picture);
        painter.restore();
    }

protected:
    double measure(LayoutContext&, double width) const override
    {
        // Tested before empty(), so a picture that cannot be shown still takes up its set height.
        if (style_.height > 0)
            return style_.height;
        if (empty())
            return 0;
        const double w = style_.width > 0 ? std::min(width, style_.width) : width;
        // 1600x1200 pixels at width 400 give a height of 300; a set width of 200 gives 150.
        return w / aspect();
    }

private:
    bool empty() const { return size_.isEmpty(); }
    double aspect() const { return double(size_.width()) / std::max(1, size_.height()); }

    QRectF containRect(const QRectF& area) const
    {
        // The smaller ratio shows the whole picture: 400x400 pixels in a 200x100 area scale by
        // 0.25 to 100x100, centred.
        const double scale = std::min(area.width() / size_.width(), area.height() / size_.height());
        const QSizeF size(size_.width() * scale, size_.height() * scale);
        return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                      size.height());
    }

    QRectF coverRect(const QRectF& area) const
    {
        // The larger ratio leaves no gap: the same 400x400 picture in 200x100 scales by 0.5 to
        // 200x200, running 50 points over at top and bottom.
        const double scale = std::max(area.width() / size_.width(), area.height() / size_.height());
        const QSizeF size(size_.width() * scale, size_.height() * scale);
        return QRectF(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(),
                      size.height());
    }

    QImage sized(const QSizeF& points) const
    {
        // A target of 72x36 points allows at most 200x100 pixels and asks for at least 150x75.
        const QSize most(qCeil(points.width() * kMaxImageDpi / 72), qCeil(points.height() * kMaxImageDpi / 72));
        const QSize least(qCeil(points.width() * kMinImageDpi / 72), qCeil(points.height() * kMinImageDpi / 72));
        if (read_ && !key_.isEmpty() && keepingPictures()) {
            if (std::optional<QImage> kept = keptPicture(key_, most))
                return *kept;
            // Reading and decoding happen without the store's lock, so other threads can use the
            // store meanwhile.
            const QImage picture = decodeForPrint(read_(), least, most);
            // A failed decode is not kept, so the next painting reads the object again.
            if (!picture.isNull())
                keepPicture(key_, most, picture);
            return picture;
        }
        if (read_)
            return decodeForPrint(read_(), least, most);
        if (image_.isNull())
            return decodeForPrint(encoded_, least, most);
        // A picture already within the limit is drawn as it is; enlarging it would add bytes but
        // no detail.
        if (image_.width() <= most.width() && image_.height() <= most.height())
            return image_;
        return image_.scaled(most, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    QImage image_;
    QByteArray encoded_;
    std::function<QByteArray()> read_;
    QString key_; // the stored object read_ reads, when it is one
    // Must stay declared after image_ and encoded_: members initialise in declaration order, and
    // two constructors work the size out from those.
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
    // Text that decodes to no bytes counts as a failure too.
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

Node image(const QImage& decoded, const ImageStyle& style) { return std::make_shared<ImageElement>(decoded, style); }

Node image(std::function<QByteArray()> read, const QSize& pixelSize, const ImageStyle& style)
{
    return std::make_shared<ImageElement>(std::move(read), pixelSize, style);
}

StoredPictureScope::StoredPictureScope()
{
    StoredPictures& kept = storedPictures();
    QMutexLocker lock(&kept.mutex);
    ++kept.scopes;
}

StoredPictureScope::~StoredPictureScope()
{
    StoredPictures& kept = storedPictures();
    QMutexLocker lock(&kept.mutex);
    // With nested or parallel scopes, closing one of two leaves everything in place for the other.
    if (--kept.scopes == 0)
        kept.clear();
}

std::optional<QSize> storedPictureSize(const QString& key)
{
    StoredPictures& kept = storedPictures();
    QMutexLocker lock(&kept.mutex);
    const auto found = kept.sizes.constFind(key);
    return found == kept.sizes.cend() ? std::nullopt : std::optional(*found);
}

Node storedImage(const QString& key, std::function<QByteArray()> read, const QSize& pixelSize, const ImageStyle& style)
{
    {
        StoredPictures& kept = storedPictures();
        QMutexLocker lock(&kept.mutex);
        // A default QSize is invalid and is not recorded; a later call with the same key replaces
        // the earlier size.
        if (kept.scopes > 0 && pixelSize.isValid())
            kept.sizes.insert(key, pixelSize);
    }
    return std::make_shared<ImageElement>(std::move(read), pixelSize, style, key);
}

Node imageBase64(const QString& base64, const ImageStyle& style)
{
    const std::optional<QByteArray> bytes = base64Bytes(base64);
    // A failed decode goes on as an empty array, so the caller gets a node and not a null pointer.
    return image(bytes ? *bytes : QByteArray(), style);
}

} // namespace veltaro::pdf
