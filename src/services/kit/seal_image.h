#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace veltaro {

// A seal or signature picture taken from a file. It is kept as base64 text inside its
// document's row (or the site's settings), which every printed page of that document carries:
// every slot takes one the same way, under one limit.
namespace SealImage {

// The largest file a slot takes: a phone photo of a seal is refused, not stored as 15 MB of
// text in one row.
constexpr qint64 maxBytes = 2LL * 1024 * 1024;

// What the pickers offer.
const QStringList& extensions();

// The file's bytes as picked. Throws with a Korean message naming the file when it cannot be
// read, is larger than maxBytes, or is not a whole picture the program can print (a picture
// too large to decode is said to be too large).
QByteArray readFile(const QString& path);
// The same as the base64 text the rows keep.
QString encodeFile(const QString& path);

} // namespace SealImage

} // namespace veltaro
