#pragma once

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QtEndian>

#include <zlib.h>

// Image files as cameras and scanners make them, written in the test rather than kept as
// large files: each carries a red mark on its top-left quarter (as the picture is meant to
// be seen) on white, so a test can tell that it shows, which way up, and at what size.
namespace veltaro::test {

inline bool markedRedAt(const QImage& image, double x, double y)
{
    const QRgb pixel = image.pixel(qBound(0, int(x * image.width()), image.width() - 1),
                                   qBound(0, int(y * image.height()), image.height() - 1));
    return qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90;
}

// Shows the mark top-left and nothing else marked: the picture is upright and whole.
inline bool showsMarkUpright(const QImage& image)
{
    return !image.isNull() && markedRedAt(image, 0.2, 0.2) && !markedRedAt(image, 0.8, 0.2)
           && !markedRedAt(image, 0.2, 0.8) && !markedRedAt(image, 0.8, 0.8);
}

// A colour JPEG of `size` marked as above. Drawn as an 8-bit palette image (a byte a pixel),
// so a 50 MP photo costs the test 50 MB, not 200; the file is a colour JPEG all the same.
inline QByteArray markedJpeg(QSize size, int quality = 85)
{
    QImage image(size, QImage::Format_Indexed8);
    image.setColorTable({qRgb(255, 255, 255), qRgb(220, 20, 20)});
    image.fill(0);
    for (int y = 0; y < size.height() / 2; ++y)
        memset(image.scanLine(y), 1, size_t(size.width() / 2));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

// The JPEG with an EXIF block saying how the camera was held (1 upright, 6 turned right,
// 8 turned left, 3 upside down), as a phone writes it right after the start marker.
inline QByteArray withExifOrientation(const QByteArray& jpeg, quint16 orientation)
{
    QByteArray tiff("MM\0*\0\0\0\x08", 8);             // big-endian, first IFD at 8
    tiff += QByteArray("\0\x01", 2);                   // one entry
    tiff += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8); // Orientation, SHORT, 1 value
    tiff += char(orientation >> 8);
    tiff += char(orientation & 0xFF);
    tiff += QByteArray(2, '\0') + QByteArray(4, '\0'); // padding, no next IFD
    const QByteArray payload = QByteArray("Exif\0\0", 6) + tiff;
    QByteArray segment("\xFF\xE1", 2);
    segment += char((payload.size() + 2) >> 8);
    segment += char((payload.size() + 2) & 0xFF);
    return jpeg.left(2) + segment + payload + jpeg.mid(2);
}

// A camera photo stored sideways (as the sensor reads it) with EXIF orientation 6: it is
// meant to be seen `shown` (taller than wide), marked top-left once turned.
inline QByteArray sidewaysJpeg(QSize shown)
{
    // Stored turned left: the shown top-left quarter is stored at the bottom-left.
    QImage image(shown.transposed(), QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = image.height() / 2; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x)
            image.setPixel(x, y, qRgb(220, 20, 20));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 90);
    return withExifOrientation(bytes, 6);
}

// A truecolour PNG of `side` x `side` marked as above, of 8 or 16 bits a sample, written row
// by row: a 9000 x 9000 scan is 324 MB decoded whole (648 MB at 16 bits), and never exists here.
inline QByteArray markedPng(int side, int bitsPerSample = 8)
{
    const int sampleBytes = bitsPerSample / 8;
    const int pixelBytes = 3 * sampleBytes;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    const auto chunk = [&png](const char* type, const QByteArray& data) {
        char length[4];
        qToBigEndian(quint32(data.size()), length);
        png.append(length, 4);
        const QByteArray typed = QByteArray(type, 4) + data;
        png += typed;
        char crc[4];
        qToBigEndian(quint32(crc32(0, reinterpret_cast<const Bytef*>(typed.constData()), uInt(typed.size()))), crc);
        png.append(crc, 4);
    };
    QByteArray header(13, '\0');
    qToBigEndian(quint32(side), header.data());
    qToBigEndian(quint32(side), header.data() + 4);
    header[8] = char(bitsPerSample);
    header[9] = 2; // truecolour
    chunk("IHDR", header);

    z_stream stream{};
    deflateInit(&stream, 1);
    QByteArray compressed;
    const QByteArray marked = [&] {
        QByteArray row(1 + pixelBytes * side, char(0xFF));
        row[0] = 0; // no filter
        for (int x = 0; x < side / 2; ++x)
            for (int b = 0; b < sampleBytes; ++b) { // each sample's bytes alike: 220 is 0xDCDC
                row[1 + pixelBytes * x + b] = char(220);
                row[1 + pixelBytes * x + sampleBytes + b] = 20;
                row[1 + pixelBytes * x + 2 * sampleBytes + b] = 20;
            }
        return row;
    }();
    QByteArray plain(1 + pixelBytes * side, char(0xFF));
    plain[0] = 0;
    QByteArray out(1 << 16, '\0');
    for (int y = 0; y <= side; ++y) {
        const bool last = y == side;
        const QByteArray& row = y < side / 2 ? marked : plain;
        stream.next_in = last ? nullptr : reinterpret_cast<Bytef*>(const_cast<char*>(row.constData()));
        stream.avail_in = last ? 0 : uInt(row.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            compressed.append(out.constData(), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", compressed);
    chunk("IEND", {});
    return png;
}

} // namespace veltaro::test
