#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace veltaro {

// Photos are decoded at the size they are shown, never at the camera's: a 6500 x 5000
// JPEG is 130 MB decoded. The decoder scales while reading (JPEG decodes at 1/2, 1/4,
// 1/8 directly), so the full-size picture never exists in memory. Thread-safe.

// The image's size from its header, without decoding; invalid when the bytes are no image.
QSize encodedImageSize(const QByteArray& encoded);

// Decoded to fit inside `box` keeping its aspect ratio, never enlarged; a null image when
// the bytes do not decode. An empty box decodes at full size.
QImage decodeToFit(const QByteArray& encoded, const QSize& box);

// Throws (with a Korean message naming the file) unless the bytes decode as a picture:
// a text file named ".png" must never be stored as a photo. Decodes small, so cheap.
void requireDecodableImage(const QByteArray& encoded, const QString& fileName);

// Decoded to cover a square of `side` pixels and cut to it from the centre (a thumbnail).
QImage decodeSquareThumbnail(const QByteArray& encoded, int side);

} // namespace veltaro
