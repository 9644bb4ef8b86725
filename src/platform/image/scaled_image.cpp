#include "platform/image/scaled_image.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QImageWriter>

#include <stdexcept>

namespace veltaro {

namespace {
bool turnsSideways(QImageIOHandler::Transformations transformation)
{
    return transformation.testFlag(QImageIOHandler::TransformationRotate90);
}

// The reader answers the size as stored; a camera held upright stores it sideways.
QSize shownSize(QImageReader& reader)
{
    const QSize stored = reader.size();
    return stored.isValid() && turnsSideways(reader.transformation()) ? stored.transposed() : stored;
}

// Readers other than JPEG's scale while reading pixel by pixel, several times slower than
// scaling the whole picture after it is read: a picture up to this many pixels (16 MB
// decoded, a signature or a screenshot) is read whole; a larger scan is scaled while read,
// so it never exists in memory at full size.
constexpr qint64 kWholeDecodePixels = 4'000'000;

QImage decodeAt(const QByteArray& encoded, const QSize& box, Qt::AspectRatioMode mode)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    const QSize full = shownSize(reader);
    QSize scaledAfter;
    if (full.isValid() && !box.isEmpty()) {
        const QSize target = full.scaled(box, mode);
        if (target.width() < full.width() && target.height() < full.height()) {
            if (reader.format() != "jpeg" && qint64(full.width()) * full.height() <= kWholeDecodePixels)
                scaledAfter = target;
            else
                reader.setScaledSize(turnsSideways(reader.transformation()) ? target.transposed() : target);
        }
    }
    QImage image;
    if (!reader.read(&image))
        return {};
    return scaledAfter.isValid() ? image.scaled(scaledAfter, Qt::IgnoreAspectRatio, Qt::SmoothTransformation) : image;
}

[[noreturn]] void refuse(const QString& text, const QString& fileName)
{
    throw std::runtime_error(text.arg(fileName).toStdString());
}

void requireAtMost(qint64 size, qint64 maxBytes, const QString& fileName)
{
    if (size > maxBytes)
        refuse(QStringLiteral("이미지 파일은 %1MB 이하만 등록할 수 있습니다: ").arg(maxBytes / (1024 * 1024))
                   + QStringLiteral("%1"),
               fileName);
}

// Whether a JPEG's compressed data reaches its end marker. A copy cut off half-way still
// decodes (the decoder greys the rest), so the marker is what tells.
bool jpegReachesItsEnd(const QByteArray& bytes)
{
    const auto at = [&](qsizetype i) { return quint8(bytes.at(i)); };
    qsizetype i = 2; // after the start marker
    while (i + 4 <= bytes.size()) {
        if (at(i) != 0xFF)
            return false;
        const quint8 marker = at(i + 1);
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xD9)
            return true;
        const qsizetype length = (qsizetype(at(i + 2)) << 8) | at(i + 3);
        if (marker == 0xDA) {
            // Inside compressed data 0xFF is followed only by 0x00 or a restart marker, so
            // the first FF D9 after a scan is the end (progressive files have several scans).
            return bytes.indexOf(QByteArrayView("\xFF\xD9", 2), i + 2 + length) >= 0;
        }
        i += 2 + length;
    }
    return false;
}

bool isJpeg(const QByteArray& bytes) { return bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3)); }

// A picture of 16 bits a sample whose whole decoding exceeds what the readers allocate: those
// readers cannot scale while reading (8-bit ones can), so it cannot be shown or printed at
// all. Answers its size, or an invalid one.
QSize tooLargeToDecode(const QByteArray& encoded)
{
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    switch (reader.imageFormat()) {
    case QImage::Format_RGBX64:
    case QImage::Format_RGBA64:
    case QImage::Format_RGBA64_Premultiplied:
    case QImage::Format_Grayscale16: break;
    default: return {};
    }
    const qint64 bytes =
        qint64(size.width()) * size.height() * QImage::toPixelFormat(reader.imageFormat()).bitsPerPixel() / 8;
    return bytes > qint64(QImageReader::allocationLimit()) * 1024 * 1024 ? size : QSize();
}
} // namespace

bool namesImageFile(const QString& fileName)
{
    const QString name = fileName.toLower();
    for (const QString& extension : imageFileExtensions())
        if (name.endsWith(QLatin1Char('.') + extension))
            return true;
    return false;
}

const QStringList& imageFileExtensions()
{
    static const QStringList extensions{QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                        QStringLiteral("webp"), QStringLiteral("gif"),  QStringLiteral("bmp")};
    return extensions;
}

QSize encodedImageSize(const QByteArray& encoded)
{
    if (encoded.isEmpty())
        return {};
    QBuffer buffer;
    buffer.setData(encoded);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() ? shownSize(reader) : QSize();
}

QImage decodeToFit(const QByteArray& encoded, const QSize& box)
{
    return encoded.isEmpty() ? QImage() : decodeAt(encoded, box, Qt::KeepAspectRatio);
}

QImage decodeForPrint(const QByteArray& encoded, const QSize& least, const QSize& most)
{
    if (encoded.isEmpty())
        return {};
    const QSize full = encodedImageSize(encoded);
    if (full.isValid() && !least.isEmpty() && !most.isEmpty()) {
        const QSize needed = full.scaled(least, Qt::KeepAspectRatio);
        const QSize allowed = full.scaled(most, Qt::KeepAspectRatio);
        QSize direct;
        for (int halvings = 1; halvings <= 3; ++halvings) {
            const QSize halved(full.width() >> halvings, full.height() >> halvings);
            if (halved.width() < needed.width() || halved.height() < needed.height())
                break;
            direct = halved;
        }
        if (direct.isValid() && direct.width() <= allowed.width() && direct.height() <= allowed.height())
            return decodeAt(encoded, direct, Qt::KeepAspectRatio);
    }
    return decodeAt(encoded, most, Qt::KeepAspectRatio);
}

QImage decodeToCover(const QByteArray& encoded, const QSize& box)
{
    return encoded.isEmpty() ? QImage() : decodeAt(encoded, box, Qt::KeepAspectRatioByExpanding);
}

QByteArray printCopy(const QByteArray& encoded)
{
    const QSize full = encodedImageSize(encoded);
    if (!full.isValid())
        return {};
    if (full.width() <= printCopySide && full.height() <= printCopySide)
        return encoded;
    const QImage picture = decodeToFit(encoded, QSize(printCopySide, printCopySide));
    if (picture.isNull() || picture.hasAlphaChannel()) // JPEG has no transparency: the original prints
        return {};
    QByteArray copy;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(90);
    return writer.write(picture) ? copy : QByteArray();
}

void requireDecodableImage(const QByteArray& encoded, const QString& fileName)
{
    requireAtMost(encoded.size(), maxImageFileBytes, fileName);
    if (!encodedImageSize(encoded).isValid())
        refuse(QStringLiteral("이미지 파일이 아닙니다: %1"), fileName);
    if (decodeToFit(encoded, QSize(16, 16)).isNull()) {
        if (const QSize size = tooLargeToDecode(encoded); size.isValid())
            refuse(QStringLiteral(
                       "이미지가 너무 큽니다(%1×%2, 16비트 색). 8비트 색으로 저장하거나 더 작게 줄여 올려주세요: ")
                           .arg(size.width())
                           .arg(size.height())
                       + QStringLiteral("%1"),
                   fileName);
        refuse(QStringLiteral("이미지 파일이 손상되어 읽을 수 없습니다: %1"), fileName);
    }
    if (isJpeg(encoded) && !jpegReachesItsEnd(encoded))
        refuse(QStringLiteral("이미지 파일이 손상되어 읽을 수 없습니다: %1"), fileName);
}

QByteArray readImageFile(const QString& path, qint64 maxBytes)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        refuse(QStringLiteral("파일을 읽을 수 없습니다: %1"), name);
    requireAtMost(file.size(), maxBytes, name);
    const QByteArray bytes = file.readAll();
    requireDecodableImage(bytes, name);
    return bytes;
}

QImage decodeSquareThumbnail(const QByteArray& encoded, int side)
{
    if (encoded.isEmpty() || side <= 0)
        return {};
    const QImage covering = decodeToCover(encoded, QSize(side, side));
    if (covering.isNull())
        return {};
    const QImage filled = covering.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    return filled.copy((filled.width() - side) / 2, (filled.height() - side) / 2, side, side);
}

} // namespace veltaro
