#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QPainter>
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

// A PNG of `size` in `color` crossed by one line, as a drawn signature or a photo carries it.
inline QByteArray strokedPng(const QColor& color, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter(&image).drawLine(10, 40, 110, 10);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace veltaro::test
