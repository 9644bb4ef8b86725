#pragma once

#include <QString>

namespace veltaro {

// 32 lowercase hexadecimal digits (128 bits) from the system's secure random source: the
// part of a public bucket's object key that keeps its URL from being guessed.
QString randomObjectKeyPart();

} // namespace veltaro
