/*
 * Draws four 32-bit words from the system generator and writes their 16 bytes as hexadecimal, two
 * digits for each byte.
 */
#include "services/core/object_key.h"

#include <QByteArray>
#include <QRandomGenerator>

#include <array>

namespace veltaro {

QString randomObjectKeyPart()
{
    std::array<quint32, 4> words{};
    QRandomGenerator::system()->fillRange(words.data(), words.size());
    const QByteArray bytes(reinterpret_cast<const char*>(words.data()), qsizetype(sizeof(words)));
    return QString::fromLatin1(bytes.toHex());
}

} // namespace veltaro
