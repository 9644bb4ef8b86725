#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>

namespace veltaro {

// Photos are decoded at the size they are shown, never at the camera's: a 6500 x 5000
// JPEG is 130 MB decoded, beyond what Qt's readers allocate at all. The decoder scales
// while reading (JPEG decodes at 1/2, 1/4, 1/8 directly, a large PNG row by row), so the
// full-size picture never exists in memory; a small picture (a signature) is read whole and
// scaled after. A camera's EXIF orientation is applied, so sizes and pictures are as the
// photo was taken. Thread-safe.

// Largest image file the program takes at a pick and fetches back to show or print: a
// 50 MP phone photo is 15 to 30 MB.
constexpr qint64 maxImageFileBytes = 64LL * 1024 * 1024;

// The picture file types every image picker offers.
const QStringList& imageFileExtensions();
// Whether the name ends in one of them (any case): a file that must pass the intake below.
bool namesImageFile(const QString& fileName);

// The image's size as shown (EXIF orientation applied), from its header without decoding;
// invalid when the bytes are no image.
QSize encodedImageSize(const QByteArray& encoded);

// Decoded to fit inside `box` keeping its aspect ratio, never enlarged; a null image when
// the bytes do not decode. An empty box decodes at full size.
QImage decodeToFit(const QByteArray& encoded, const QSize& box);

// Decoded for print into a box of `least` to `most` pixels (the same box at two densities),
// keeping its aspect ratio, never enlarged. Where the stored size halved once, twice or three
// times still covers `least` and fits `most`, the picture is decoded at exactly that size: a
// JPEG decoder reaches those sizes directly, at about half the cost of a size between them,
// which it reaches by decoding larger and scaling down. Otherwise as decodeToFit(most).
QImage decodeForPrint(const QByteArray& encoded, const QSize& least, const QSize& most);

// The long side of a stored photo's print copy: at least 150 dpi in any box of an A4 page
// (960 points), so a document never needs the camera's original to print it.
constexpr int printCopySide = 2000;

// A photo's copy for printing: a larger one decoded to fit printCopySide (the camera's EXIF
// orientation applied, so the copy stands upright and carries none) and encoded as JPEG, so
// printing decodes a tenth of the camera file; one that fits already is its own copy. Empty
// when the bytes are no picture, or a larger one transparent somewhere (JPEG is not).
QByteArray printCopy(const QByteArray& encoded);

// Decoded to cover `box` keeping its aspect ratio (the overflow is the caller's to cut),
// never enlarged; a null image when the bytes do not decode.
QImage decodeToCover(const QByteArray& encoded, const QSize& box);

// The one intake of every image picker: throws, with a Korean message naming the file,
// unless the bytes are a whole picture the program can show and print, of at most
// maxImageFileBytes (what is fetched back for showing and printing). A text file named
// ".jpg" is "이미지 파일이 아닙니다"; a cut-off JPEG (a copy that stopped half-way) is
// refused too, though its decoder would fill the missing part grey; a 16-bit scan too large to
// decode at all is said to be too large, not damaged. Decodes small, so cheap.
void requireDecodableImage(const QByteArray& encoded, const QString& fileName);

// A picked image file's bytes as picked, after the intake above; a file over `maxBytes`
// is refused before it is read. Throws with a Korean message naming the file.
QByteArray readImageFile(const QString& path, qint64 maxBytes = maxImageFileBytes);

// Decoded to cover a square of `side` pixels and cut to it from the centre (a thumbnail).
QImage decodeSquareThumbnail(const QByteArray& encoded, int side);

} // namespace veltaro
