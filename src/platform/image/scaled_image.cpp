#include "platform/image/scaled_image.h"

#include <QBuffer>
#include <QImageReader>

#include <stdexcept>

namespace veltaro {

namespace {
QImage decodeAt(const QByteArray& encoded, const QSize& box, Qt::AspectRatioMode mode)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    if (full.isValid() && !box.isEmpty()) {
        const QSize target = full.scaled(box, mode);
        if (target.width() < full.width() && target.height() < full.height())
            reader.setScaledSize(target);
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return image;
}
} // namespace

QSize encodedImageSize(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() ? reader.size() : QSize();
}

QImage decodeToFit(const QByteArray& encoded, const QSize& box)
{
    return encoded.isEmpty() ? QImage() : decodeAt(encoded, box, Qt::KeepAspectRatio);
}

void requireDecodableImage(const QByteArray& encoded, const QString& fileName)
{
    if (decodeToFit(encoded, QSize(16, 16)).isNull())
        throw std::runtime_error(QStringLiteral("이미지 파일이 아닙니다: %1").arg(fileName).toStdString());
}

QImage decodeSquareThumbnail(const QByteArray& encoded, int side)
{
    if (encoded.isEmpty() || side <= 0)
        return {};
    const QImage covering = decodeAt(encoded, QSize(side, side), Qt::KeepAspectRatioByExpanding);
    if (covering.isNull())
        return {};
    const QImage filled = covering.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - side) / 2, (filled.height() - side) / 2, side, side);
}

} // namespace veltaro
