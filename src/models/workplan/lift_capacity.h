#pragma once

#include "models/workplan/wp_sections_doc.h"

#include <QString>

#include <optional>

namespace veltaro {

// The lifting arithmetic of a work plan, shared by the editor and the PDF: a rigging line's
// load is its allowable load times its quantity; the applied capacity is the smallest load
// of the selected lines, lowered to the rated load when that is given. A number that does
// not fit 64 bits, or a product that would overflow, gives no number, never a wrapped one.
struct LiftCapacity {
    // A whole number, trimmed, with an optional sign; "3,000" or "3000kg" give none.
    static std::optional<qint64> whole(const QString& text);
    // "12,500".
    static QString withCommas(qint64 value);

    static std::optional<qint64> lineLoad(const WpLiftRow& row);
    // "약 7,000kg", or "—".
    static QString lineText(const WpLiftRow& row);
    static std::optional<qint64> applied(const WpLiftData& lift);

    struct Summary {
        QString text;
        bool impossible = false; // the load is heavier than the capacity ("불가")
    };
    // The hint without a capacity; else "적용 인양능력 = 4,000kg" and, with a load to lift,
    // "   ·   인양물 3,500kg → 가능" (or "불가").
    static Summary summary(const WpLiftData& lift);
};

} // namespace veltaro
