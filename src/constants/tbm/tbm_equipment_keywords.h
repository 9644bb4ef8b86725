#pragma once

#include <QStringList>

namespace veltaro {

// The machines a TBM attendee line can name; the daily attendance counts them apart
// from people.
class TbmEquipmentKeywords {
public:
    // The 14 keywords in table order.
    static const QStringList& all();
    // A new list, longest first, equal lengths in table order, so that "이동식크레인" is tried
    // before "크레인" and "카고트럭" before "카고".
    static QStringList bySpecificity();
};

} // namespace veltaro
