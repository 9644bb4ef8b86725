#pragma once

// Inside of the layout kit: what every node can do. Builders use pdf_layout.h only.

#include "platform/pdf/pdf_layout.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QRectF>

#include <optional>
#include <utility>

class QPaintDevice;

namespace veltaro::pdf {

class DocumentGlyphs;

// A measured height this little over the room left still fits (measuring rounds).
constexpr double kFitTolerance = 0.01;

// What a node worked out while measuring at one width (shaped text, a scale), kept so
// that painting at that width does not work it out again.
struct Shaped {
    virtual ~Shaped() = default;
};

// Per-document measuring state: the 72-dpi device fonts resolve against, a height cache
// and the shaped results of measuring.
class LayoutContext {
public:
    explicit LayoutContext(QPaintDevice* device, DocumentGlyphs* glyphs = nullptr) : device_(device), glyphs_(glyphs) {}

    QPaintDevice* device() const { return device_; }
    // Where painted text goes through the prepared faces; none: text is drawn as shaped.
    DocumentGlyphs* glyphs() const { return glyphs_; }
    QFont font(const TextStyle& style, double scale = 1.0) const;

    std::optional<double> cachedHeight(const Element* e, double width) const;
    void storeHeight(const Element* e, double width, double height);

    // The shaped result of `e` at `width`, made by `make` on the first ask.
    template <typename T, typename Make>
    std::shared_ptr<const T> shaped(const Element* e, double width, Make make)
    {
        const Key key = keyOf(e, width);
        if (const auto it = shapes_.constFind(key); it != shapes_.cend())
            return std::static_pointer_cast<const T>(*it);
        std::shared_ptr<const T> made = make();
        shapes_.insert(key, made);
        ++shapesMade_;
        return made;
    }
    // How many shaped results were worked out (not taken from the cache) so far.
    int shapesMade() const { return shapesMade_; }
    // Painting is the last use of a shape at that width: dropping it keeps long documents small.
    void release(const Element* e, double width) { shapes_.remove(keyOf(e, width)); }

private:
    using Key = QPair<quint64, qint64>;
    Key keyOf(const Element* e, double width) const;

    QPaintDevice* device_;
    DocumentGlyphs* glyphs_;
    QHash<Key, double> heights_;
    QHash<Key, std::shared_ptr<const Shaped>> shapes_;
    mutable QHash<QPair<qint64, bool>, QFont> fonts_;
    int shapesMade_ = 0;
};

enum class FlowRole { block, keepTogether, keepWithNext, pageBreak };

struct Split {
    Node head; // fits the height asked for
    Node tail; // goes on to the next page
};

class Element {
public:
    Element();
    virtual ~Element() = default;
    // Unique for the life of the program, so a cache never mistakes a new node for a freed one.
    quint64 serial() const { return serial_; }

    // Natural height at the given width.
    double height(LayoutContext& ctx, double width) const;
    // Width the content wants when nothing stretches it (rows size auto items by it).
    virtual double naturalWidth(LayoutContext& ctx) const;
    // Narrowest width at which nothing has to break inside a word or a figure (tables
    // widen columns to it where other columns can give way).
    virtual double minWidth(LayoutContext&) const { return 0; }
    // What stands in the node's place on the next page when its row breaks and it has
    // nothing left to show (a cell's fill and lines); none by default.
    virtual Node continuation() const { return nullptr; }
    virtual void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const = 0;

    // Splits the node so that the head fits `available`; nothing when no useful head exists.
    // With `mustProgress` (the page is empty) the head may overflow rather than be empty.
    virtual std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const;
    // Height of the smallest piece that can open a page (a table's header and first row).
    virtual double headHeight(LayoutContext& ctx, double width) const { return height(ctx, width); }
    // Whether height(ctx, width) <= available. Containers stop measuring at the first part
    // that does not fit, so a long table is shaped a page at a time, not all before page one.
    virtual bool fitsIn(LayoutContext& ctx, double width, double available) const
    {
        return height(ctx, width) <= available;
    }

    virtual FlowRole role() const { return FlowRole::block; }
    virtual double flex() const { return 0; }
    virtual bool looseFlex() const { return false; }

protected:
    virtual double measure(LayoutContext& ctx, double width) const = 0;

private:
    quint64 serial_;
};

} // namespace veltaro::pdf
