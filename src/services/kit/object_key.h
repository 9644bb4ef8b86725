#pragma once

#include <QString>

namespace veltaro {

// 32 lowercase hexadecimal digits (128 bits) from the system's secure random source: the
// part of a public bucket's object key that keeps its URL from being guessed.
QString randomObjectKeyPart();

// The extension of a picked file's name as it may stand in an object key: what follows the
// last "." when it is only ASCII letters and digits (case kept), else "png".
QString plainExtension(const QString& fileName);

// The content type of an object by its key's extension; "application/octet-stream" when unknown.
QString contentTypeForKey(const QString& key);

} // namespace veltaro
