#pragma once

#include <QString>

namespace veltaro {

// A name from stored data made fit for a file: the characters Windows and most file systems
// refuse (\ / : * ? " < > |) and control characters become "_". Every file the program
// names after a record goes through it.
QString safeFileName(const QString& text);

} // namespace veltaro
