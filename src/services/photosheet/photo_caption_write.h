#pragma once

#include <QString>

namespace veltaro {

// A caption to store for one attachment row.
struct PhotoCaptionWrite {
    QString itemId;
    QString caption;
};

} // namespace veltaro
