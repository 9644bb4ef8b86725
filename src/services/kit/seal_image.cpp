/*
 * Reads a picked picture file under the slot's size limit and encodes its bytes as base64 text;
 * reading and refusing are left to readImageFile.
 */
#include "services/kit/seal_image.h"

#include "platform/image/scaled_image.h"

namespace veltaro::SealImage {

const QStringList& extensions()
{
    static const QStringList pickable =
        imageFileExtensions() + QStringList{QStringLiteral("tif"), QStringLiteral("tiff")};
    return pickable;
}

QByteArray readFile(const QString& path) { return readImageFile(path, maxBytes); }

QString encodeFile(const QString& path) { return QString::fromLatin1(readFile(path).toBase64()); }

} // namespace veltaro::SealImage
