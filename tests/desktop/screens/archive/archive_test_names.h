#pragma once

#include <QString>

namespace veltaro {

// The document type the archive's tests file TBM logs under.
inline const QString kTbm = QStringLiteral("TBM 일지");

} // namespace veltaro
