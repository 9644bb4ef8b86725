/*
 * Resolves fonts and remembers measured heights for layout nodes. Element::height asks the
 * context's cache first and calls the node's measure only on a miss, then stores the answer under
 * the node's serial and rounded width. The caches are filled without a lock, even from the const
 * font(), so threads must not use one context at the same time.
 */
#include "platform/pdf/pdf_element.h"

#include "platform/pdf/pdf_fonts.h"

#include <atomic>
#include <cmath>

namespace veltaro::pdf {

QFont LayoutContext::font(const TextStyle& style, double scale) const
{
    const double points = std::max(0.5, style.size * scale);
    // Size 10 at scale 0.8 gives key 80000. Only size and weight count, since nothing else in the
    // style reaches the font.
    const QPair<qint64, bool> key{qRound64(points * 10000), style.bold};
    if (const auto it = fonts_.constFind(key); it != fonts_.cend())
        return *it;
    QFont f(documentFontFamily());
    f.setPointSizeF(points);
    f.setWeight(style.bold ? QFont::Bold : QFont::Normal);
    // Unhinted outlines keep advances linear in the size, so measuring matches painting.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    const QFont resolved(f, device_);
    fonts_.insert(key, resolved);
    return resolved;
}

LayoutContext::Key LayoutContext::keyOf(const Element* e, double width) const
{
    // Rounding to thousandths (100.5 becomes 100500) lets widths differing by floating-point noise
    // share an entry.
    return {e->serial(), qRound64(width * 1000)};
}

std::optional<double> LayoutContext::cachedHeight(const Element* e, double width) const
{
    const auto it = heights_.constFind(keyOf(e, width));
    if (it == heights_.cend())
        return std::nullopt;
    return *it;
}

void LayoutContext::storeHeight(const Element* e, double width, double height)
{
    heights_.insert(keyOf(e, width), height);
}

Element::Element()
{
    static std::atomic<quint64> next{1};
    // Relaxed order is enough: only uniqueness matters.
    serial_ = next.fetch_add(1, std::memory_order_relaxed);
}

double Element::height(LayoutContext& ctx, double width) const
{
    if (const auto cached = ctx.cachedHeight(this, width))
        return *cached;
    const double h = measure(ctx, width);
    ctx.storeHeight(this, width, h);
    return h;
}

double Element::naturalWidth(LayoutContext&) const { return 0; }

std::optional<Split> Element::split(LayoutContext&, double, double, bool) const { return std::nullopt; }

} // namespace veltaro::pdf
