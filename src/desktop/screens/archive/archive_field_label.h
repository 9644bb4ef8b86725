#pragma once

#include <QString>

class QLabel;

namespace veltaro {

// The caption above a field of the archive's editors (notices, library posts).
QLabel* archiveFieldLabel(const QString& text);

} // namespace veltaro
