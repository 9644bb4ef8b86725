#pragma once

#include <QColor>
#include <QIcon>

namespace veltaro {

// Line icons of the document kit, drawn in one colour.
enum class KitIcon {
    add,
    download,
    upload,
    copy,
    edit,
    bin,
    sweep,
    refresh,
    close,
    expand,
    search,
    arrowLeft,
    arrowRight,
    chevronLeft,
    chevronRight,
    document,
    box,
};

QIcon kitIcon(KitIcon icon, const QColor& color, int size = 24);

} // namespace veltaro
