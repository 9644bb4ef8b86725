#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QString>

namespace veltaro::test {

// A solid-colour image encoded as `encoding` ("PNG", "JPG"), as an upload or a download carries it.
inline QByteArray imageBytes(QSize size, const QColor& color = Qt::red, QImage::Format format = QImage::Format_RGB32,
                             const char* encoding = "PNG")
{
    QImage image(size, format);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, encoding);
    return bytes;
}

// An image as the base64 text of its PNG file, as seals and signatures are stored.
inline QString pngBase64(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QString::fromLatin1(bytes.toBase64());
}

} // namespace veltaro::test
