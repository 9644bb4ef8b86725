/*
 * Implements the PDF layout containers (box, gap, column, row, stack and the wrappers for flexible
 * height and page flow) behind factory functions that return shared nodes. A parent asks its
 * children for widths, measures them at the width it grants, and paints them into rectangles. When
 * a page runs out, split() builds new head and tail nodes and leaves the original as it was, with
 * fitsIn() and headHeight() helping to choose the place. Measuring, splitting and painting have to
 * agree on sizes, so they share helpers such as itemWidths() and insetWidth().
 */
#include "platform/pdf/pdf_element.h"

#include <algorithm>
#include <numeric>

namespace veltaro::pdf {

namespace {

// Each line is a filled strip inside the rectangle, not a stroke centred on its edge. The side
// strips run the full height and are drawn last, so they cover the top and bottom ones at the
// corners.
void paintBorder(QPainter& painter, const QRectF& r, const Border& b)
{
    if (b.top.visible())
        painter.fillRect(QRectF(r.left(), r.top(), r.width(), b.top.width), b.top.color);
    if (b.bottom.visible())
        painter.fillRect(QRectF(r.left(), r.bottom() - b.bottom.width, r.width(), b.bottom.width), b.bottom.color);
    if (b.left.visible())
        painter.fillRect(QRectF(r.left(), r.top(), b.left.width, r.height()), b.left.color);
    if (b.right.visible())
        painter.fillRect(QRectF(r.right() - b.right.width, r.top(), b.right.width, r.height()), b.right.color);
}

// Frames an optional child with fill, lines and padding. A set width or height is the outer one,
// with lines and padding counted in: a box 100 wide with padding 5 and lines of 1 on both sides
// leaves its child 88. A value of 0 counts as not set.
class BoxElement final : public Element {
public:
    BoxElement(Node child, BoxStyle style) : child_(std::move(child)), style_(std::move(style)) {}

    double naturalWidth(LayoutContext& ctx) const override
    {
        if (style_.width > 0)
            return style_.width;
        return (child_ ? child_->naturalWidth(ctx) : 0) + insetWidth();
    }

    double minWidth(LayoutContext& ctx) const override
    {
        if (style_.width > 0)
            return style_.width;
        return (child_ ? child_->minWidth(ctx) : 0) + insetWidth();
    }

    // The cell's fill and lines without its content.
    Node continuation() const override { return std::make_shared<BoxElement>(nullptr, brokenStyle()); }

    // Breaks the content: both parts keep the fill, lines and padding, not a set height.
    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        // A box of set height is not divided, and one without a child has no content to divide.
        if (!child_ || style_.height > 0)
            return std::nullopt;
        const double inner = std::max(0.0, width - insetWidth());
        // Each part draws its own top and bottom lines and padding, so the content gets the space
        // less the whole inset: 200 available with an inset of 12 leaves 188.
        auto part = child_->split(ctx, inner, available - insetHeight(), mustProgress);
        if (!part)
            return std::nullopt;
        return Split{std::make_shared<BoxElement>(part->head, brokenStyle()),
                     std::make_shared<BoxElement>(part->tail, brokenStyle())};
    }

    // The smallest piece of the box that can open on a page: the child's opening piece plus the
    // inset, and never more than the whole box.
    double headHeight(LayoutContext& ctx, double width) const override
    {
        if (!child_ || style_.height > 0)
            return height(ctx, width);
        const double inner = std::max(0.0, width - insetWidth());
        return std::min(height(ctx, width), child_->headHeight(ctx, inner) + insetHeight());
    }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        // Painting runs from back to front: fill, content, then lines, so the lines stay visible
        // over content that reaches them.
        if (style_.fill.isValid())
            painter.fillRect(rect, style_.fill);
        if (child_) {
            const Border& b = style_.border;
            const Edges& p = style_.padding;
            const QRectF inner = rect.adjusted(b.left.width + p.left, b.top.width + p.top, -(b.right.width + p.right),
                                               -(b.bottom.width + p.bottom));
            // A height of 0 is let through because a fillGiven() child asks for none and must
            // still be painted.
            if (inner.width() > 0 && inner.height() >= 0)
                child_->paint(ctx, painter, inner);
        }
        paintBorder(painter, rect, style_.border);
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        // A set height wins even over taller content, while minHeight is only a floor. With an
        // inset of 12 and a minHeight of 40, content of 20 measures 40 and content of 50 measures
        // 62.
        if (style_.height > 0)
            return style_.height;
        const double inner = child_ ? child_->height(ctx, std::max(0.0, width - insetWidth())) : 0;
        return std::max(style_.minHeight, inner + insetHeight());
    }

private:
    // The style for the parts of a divided box. Heights meant for the whole box are cleared, since
    // each part would otherwise claim them again on its own page; width, fill, lines and padding
    // stay.
    BoxStyle brokenStyle() const
    {
        BoxStyle broken = style_;
        broken.minHeight = 0;
        broken.height = 0;
        return broken;
    }
    double insetWidth() const { return style_.padding.width() + style_.border.left.width + style_.border.right.width; }
    double insetHeight() const
    {
        return style_.padding.height() + style_.border.top.width + style_.border.bottom.width;
    }

    Node child_;
    BoxStyle style_;
};

// Empty space with one size for both directions, so the same node separates children in a row or
// in a column. In a row it also makes the row measure at least that tall.
class GapElement final : public Element {
public:
    explicit GapElement(double size) : size_(size) {}
    double naturalWidth(LayoutContext&) const override { return size_; }
    void paint(LayoutContext&, QPainter&, const QRectF&) const override {}

protected:
    double measure(LayoutContext&, double) const override { return size_; }

private:
    double size_;
};

// Lays out as its one child (none: nothing); wrappers override only what they add.
class SingleChild : public Element {
public:
    explicit SingleChild(Node child) : child_(std::move(child)) {}

    double naturalWidth(LayoutContext& ctx) const override { return child_ ? child_->naturalWidth(ctx) : 0; }
    double minWidth(LayoutContext& ctx) const override { return child_ ? child_->minWidth(ctx) : 0; }
    Node continuation() const override { return child_ ? child_->continuation() : nullptr; }
    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        if (child_)
            child_->paint(ctx, painter, rect);
    }
    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        return child_ ? child_->split(ctx, width, available, mustProgress) : std::nullopt;
    }
    double headHeight(LayoutContext& ctx, double width) const override
    {
        return child_ ? child_->headHeight(ctx, width) : 0;
    }
    bool fitsIn(LayoutContext& ctx, double width, double available) const override
    {
        // An absent child needs no height, so only a negative space is too small for it.
        return child_ ? child_->fitsIn(ctx, width, available) : 0 <= available;
    }

protected:
    double measure(LayoutContext& ctx, double width) const override { return child_ ? child_->height(ctx, width) : 0; }

    Node child_;
};

// Gives its child a share of the free height of a column (expanded, flexible, spacer).
class FlexElement final : public SingleChild {
public:
    // The column reads both values when it paints. A loose child takes at most its own height from
    // its share; any other is given the whole share.
    FlexElement(Node child, double flex, bool loose) : SingleChild(std::move(child)), flex_(flex), loose_(loose) {}

    double flex() const override { return flex_; }
    bool looseFlex() const override { return loose_; }

private:
    double flex_;
    bool loose_;
};

// Marks a block for the page flow; lays out as its child.
class FlowMark final : public SingleChild {
public:
    FlowMark(Node child, FlowRole role) : SingleChild(std::move(child)), role_(role) {}

    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        // Kept together unless it cannot fit even a whole page.
        if (role_ == FlowRole::keepTogether && !mustProgress)
            return std::nullopt;
        return SingleChild::split(ctx, width, available, mustProgress);
    }
    double headHeight(LayoutContext& ctx, double width) const override
    {
        if (!child_)
            return 0;
        // A keepTogether block reports its full height, so a heading placed before it in a column
        // stays on the page only if the entire block fits after it.
        return role_ == FlowRole::keepTogether ? child_->height(ctx, width) : child_->headHeight(ctx, width);
    }
    FlowRole role() const override { return role_; }

private:
    FlowRole role_;
};

// Takes the box it is given and asks for none.
class FillGiven final : public SingleChild {
public:
    using SingleChild::SingleChild;

    // Never breaks, and fits in whatever space is not negative, so it cannot stop a row from
    // breaking: the row puts it whole in the upper part.
    std::optional<Split> split(LayoutContext&, double, double, bool) const override { return std::nullopt; }
    double headHeight(LayoutContext&, double) const override { return 0; }
    bool fitsIn(LayoutContext&, double, double available) const override { return 0 <= available; }

protected:
    // With no height of its own it leaves the height of a stack or a stretched row to its
    // siblings, and then receives the full rectangle in paint(). Its widths are still the child's.
    double measure(LayoutContext&, double) const override { return 0; }
};

// Puts children one below the other at the full column width. Free height goes to the flex
// children first, and the alignment moves the content only by what they leave.
class ColumnElement final : public Element {
public:
    ColumnElement(QList<Node> children, MainAlign align) : children_(std::move(children)), align_(align)
    {
        // Null stands for an absent child; removing it here lets the loops below use each node
        // unchecked.
        children_.removeAll(nullptr);
    }

    double naturalWidth(LayoutContext& ctx) const override
    {
        double w = 0;
        for (const Node& c : children_)
            w = std::max(w, c->naturalWidth(ctx));
        return w;
    }

    double minWidth(LayoutContext& ctx) const override
    {
        double w = 0;
        for (const Node& c : children_)
            w = std::max(w, c->minWidth(ctx));
        return w;
    }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const QList<double> heights = childHeights(ctx, rect.width(), rect.height());
        const double used = std::accumulate(heights.begin(), heights.end(), 0.0);
        double y = rect.top();
        // Negative when the content is taller than the rectangle; the column then starts at the
        // top whatever its alignment.
        const double free = rect.height() - used;
        if (free > 0 && align_ == MainAlign::center)
            y += free / 2;
        else if (free > 0 && align_ == MainAlign::end)
            y += free;
        for (int i = 0; i < children_.size(); ++i) {
            children_[i]->paint(ctx, painter, QRectF(rect.left(), y, rect.width(), heights[i]));
            y += heights[i];
        }
    }

    // Walks down the children until one does not fit, or is a heading whose follower cannot start
    // in the space left. There it tries to break the child, then to move it with the headings
    // before it, and under mustProgress to break it by force or let it overflow. No result means
    // that everything fits or that the column stays whole.
    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        double used = 0;
        for (int i = 0; i < children_.size(); ++i) {
            const Node& child = children_[i];
            const double h = childHeightIfItFits(ctx, i, width, used, available);
            const bool first = i == 0;
            const bool fits = h >= 0;
            if (fits && !keptFromNext(ctx, i, width, available - used - h, mustProgress && first)) {
                used += h;
                continue;
            }
            if (!fits) {
                // Only the first child is forced to break here, as a later one may still move to
                // the next page.
                if (auto part = child->split(ctx, width, available - used, mustProgress && first))
                    return Split{withHead(i, part->head), withTail(i, part->tail)};
            }
            // Child i starts the next page, and the headings kept with it go along: a page never
            // ends on a heading.
            int from = i;
            // For a text, a heading and a table that stops at index 2, `from` drops to 1: the text
            // stays, and heading and table move together.
            while (from > 0 && children_[from - 1]->role() == FlowRole::keepWithNext)
                --from;
            // At 0 there are only headings, or nothing, before child i. A cut there would leave an
            // empty head and a tail equal to the whole column.
            if (from > 0)
                return Split{withHead(from, nullptr), withTail(from, nullptr)};
            if (!mustProgress)
                return std::nullopt;
            // The page holds nothing else: what cannot move breaks here, or overflows the page.
            if (!first && !fits) {
                // The attempt above was unforced for a child after the first. It is repeated with
                // force because the headings before it cannot move either.
                if (auto part = child->split(ctx, width, available - used, true))
                    return Split{withHead(i, part->head), withTail(i, part->tail)};
            }
            // Child i stays here even if it overflows, so the tail is at least one child shorter
            // and repeated splitting comes to an end. If i is the last child the tail would be
            // empty, so nothing is split.
            return i + 1 < children_.size() ? std::optional(Split{withHead(i + 1, nullptr), withTail(i + 1, nullptr)})
                                            : std::nullopt;
        }
        // Reached only when each child fitted.
        return std::nullopt;
    }

    // A leading heading counts with the start of what it is kept with.
    double headHeight(LayoutContext& ctx, double width) const override
    {
        // A heading of 20 before a paragraph that can open with 12 gives 32; a column of headings
        // alone gives its full height.
        double h = 0;
        for (const Node& c : children_) {
            if (c->role() != FlowRole::keepWithNext)
                return h + c->headHeight(ctx, width);
            h += c->height(ctx, width);
        }
        return h;
    }

    bool fitsIn(LayoutContext& ctx, double width, double available) const override
    {
        // Stops at the first child that overruns, so a long column need not be measured to its end
        // to learn that it is too tall.
        double used = 0;
        for (int i = 0; i < children_.size(); ++i) {
            const double h = childHeightIfItFits(ctx, i, width, used, available);
            if (h < 0)
                return false;
            used += h;
        }
        return true;
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        double h = 0;
        for (const Node& c : children_)
            h += c->height(ctx, width);
        return h;
    }

private:
    // The child's height when `used + height <= available` (the sum as measure() makes it),
    // else -1 without measuring more of it than that takes.
    double childHeightIfItFits(LayoutContext& ctx, int i, double width, double used, double available) const
    {
        // Slack for sums that round differently inside the child. It only keeps fitsIn() from
        // refusing too early; the exact comparison below still decides.
        constexpr double rounding = 1e-6;
        const Node& child = children_[i];
        if (!child->fitsIn(ctx, width, available - used + rounding))
            return -1;
        const double h = child->height(ctx, width);
        // 0 is a valid height, so callers must test for a negative result and not for a false one.
        return used + h <= available ? h : -1;
    }

    // A keep-with-next child whose follower cannot start in the space after it.
    bool keptFromNext(LayoutContext& ctx, int i, double width, double after, bool mustProgress) const
    {
        // A heading that ends the column has no follower to wait for. split() passes mustProgress
        // on for the first child only, whose place on the page is then not questioned.
        if (mustProgress || children_[i]->role() != FlowRole::keepWithNext || i + 1 >= children_.size())
            return false;
        return children_[i + 1]->headHeight(ctx, width) > after;
    }

    // The first `count` children, followed by the upper part of the next one if that was divided.
    // Both parts of a split column align to the start, so the content runs on across the break.
    Node withHead(int count, const Node& head) const
    {
        QList<Node> nodes = children_.mid(0, count);
        if (head)
            nodes.append(head);
        return std::make_shared<ColumnElement>(nodes, MainAlign::start);
    }

    Node withTail(int from, const Node& tail) const
    {
        QList<Node> nodes;
        if (tail)
            nodes.append(tail);
        // A tail replaces child `from`, which is then skipped: with `from` at 2 the list is the
        // tail and the children from index 3 on. Without a tail, child `from` itself comes first.
        nodes.append(children_.mid(from + (tail ? 1 : 0)));
        return std::make_shared<ColumnElement>(nodes, MainAlign::start);
    }

    // Heights for painting, where flex children divide what the others leave. In a height of 300
    // with 100 taken, flexes of 1 and 3 get 50 and 150. A loose child only 30 tall keeps 30 of its
    // 50, and the remaining 20 are not shared out again.
    QList<double> childHeights(LayoutContext& ctx, double width, double height) const
    {
        QList<double> heights;
        double fixedSum = 0, flexSum = 0;
        for (const Node& c : children_) {
            const double h = c->height(ctx, width);
            heights.append(h);
            if (c->flex() > 0)
                flexSum += c->flex();
            else
                fixedSum += h;
        }
        if (flexSum <= 0)
            return heights;
        // When the other children already overfill the column, flex children shrink to 0 and not
        // below it.
        const double free = std::max(0.0, height - fixedSum);
        for (int i = 0; i < children_.size(); ++i) {
            const Node& c = children_[i];
            if (c->flex() <= 0)
                continue;
            const double share = free * c->flex() / flexSum;
            heights[i] = c->looseFlex() ? std::min(heights[i], share) : share;
        }
        return heights;
    }

    QList<Node> children_;
    MainAlign align_;
};

// Sets children side by side, as tall as the tallest. An item has a fixed width, a share of the
// free width, or its natural width, tested in that order.
class RowElement final : public Element {
public:
    RowElement(QList<RowItem> items, CrossAlign cross, MainAlign main)
        : items_(std::move(items)), cross_(cross), main_(main)
    {
        // Items without a node go before widths are computed, so they take no room even if a fixed
        // width was set.
        items_.removeIf([](const RowItem& item) { return !item.node; });
    }

    double naturalWidth(LayoutContext& ctx) const override
    {
        double w = 0;
        // A flex item counts with its child's natural width here, although itemWidths() later
        // gives it a share of the free width instead.
        for (const RowItem& item : items_)
            w += item.fixed > 0 ? item.fixed : item.node->naturalWidth(ctx);
        return w;
    }

    double minWidth(LayoutContext& ctx) const override
    {
        double w = 0;
        for (const RowItem& item : items_)
            w += item.fixed > 0 ? item.fixed : item.node->minWidth(ctx);
        return w;
    }

    // Each child breaks at the same height; one that fits leaves its continuation (or nothing)
    // on the next page. The widths are kept, so the parts line up across the pages.
    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        const QList<double> widths = itemWidths(ctx, width);
        QList<RowItem> head, tail;
        bool broken = false;
        for (int i = 0; i < items_.size(); ++i) {
            const Node& node = items_[i].node;
            if (node->fitsIn(ctx, widths[i], available)) {
                const Node rest = node->continuation();
                head.append(fixedItem(node, widths[i]));
                // The cell's place in the lower part is held by its continuation, such as a box's
                // empty frame, or by a gap of no size. Leaving the cell out would move the later
                // cells to the left.
                tail.append(fixedItem(rest ? rest : gap(0), widths[i]));
                continue;
            }
            auto part = node->split(ctx, widths[i], available, mustProgress);
            // One cell that neither fits nor breaks keeps the whole row in one piece.
            if (!part)
                return std::nullopt;
            head.append(fixedItem(part->head, widths[i]));
            tail.append(fixedItem(part->tail, widths[i]));
            broken = true;
        }
        // All cells fitted, so a lower part would hold only continuations and show an extra row
        // without content.
        if (!broken)
            return std::nullopt;
        return Split{std::make_shared<RowElement>(head, cross_, main_),
                     std::make_shared<RowElement>(tail, cross_, main_)};
    }

    // Every cell has to open on the same page, so the largest opening piece decides.
    double headHeight(LayoutContext& ctx, double width) const override { return tallest(ctx, width, true); }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const QList<double> widths = itemWidths(ctx, rect.width());
        const double used = std::accumulate(widths.begin(), widths.end(), 0.0);
        double x = rect.left();
        const double free = rect.width() - used;
        // Flex items use up the free width, so the main alignment shows only in a row without
        // them.
        if (free > 0 && main_ == MainAlign::center)
            x += free / 2;
        else if (free > 0 && main_ == MainAlign::end)
            x += free;
        for (int i = 0; i < items_.size(); ++i) {
            const Node& node = items_[i].node;
            double h = rect.height(), y = rect.top();
            // Stretch gives each child the full row height. Otherwise it keeps its own, capped at
            // the row's, and is placed by cross_: a child of 20 in a row of 50 starts 15 down when
            // centred and 30 down at the end.
            if (cross_ != CrossAlign::stretch) {
                h = std::min(rect.height(), node->height(ctx, widths[i]));
                if (cross_ == CrossAlign::center)
                    y += (rect.height() - h) / 2;
                else if (cross_ == CrossAlign::end)
                    y += rect.height() - h;
            }
            node->paint(ctx, painter, QRectF(x, y, widths[i], h));
            x += widths[i];
        }
    }

protected:
    double measure(LayoutContext& ctx, double width) const override { return tallest(ctx, width, false); }

private:
    // The tallest child, whole or (head) the smallest piece that can open a page.
    double tallest(LayoutContext& ctx, double width, bool head) const
    {
        const QList<double> widths = itemWidths(ctx, width);
        double h = 0;
        for (int i = 0; i < items_.size(); ++i) {
            const Node& node = items_[i].node;
            h = std::max(h, head ? node->headHeight(ctx, widths[i]) : node->height(ctx, widths[i]));
        }
        return h;
    }

    // Works in two passes, because a share is known only after all fixed and natural widths are
    // taken. In a width of 500, a fixed 100 and a natural 100 leave 300, which flexes of 1 and 2
    // divide into 100 and 200. Widths taken in the first pass are not shrunk to fit.
    QList<double> itemWidths(LayoutContext& ctx, double width) const
    {
        QList<double> widths;
        double taken = 0, flexSum = 0;
        for (const RowItem& item : items_) {
            double w = 0;
            if (item.fixed > 0)
                w = item.fixed;
            else if (item.flex > 0)
                flexSum += item.flex;
            else
                w = item.node->naturalWidth(ctx);
            widths.append(w);
            taken += w;
        }
        const double free = std::max(0.0, width - taken);
        for (int i = 0; i < items_.size(); ++i) {
            // Picks the same items that added to flexSum above, so the divisor is above 0 here.
            if (items_[i].fixed <= 0 && items_[i].flex > 0)
                widths[i] = free * items_[i].flex / flexSum;
        }
        return widths;
    }

    QList<RowItem> items_;
    CrossAlign cross_;
    MainAlign main_;
};

// Lays children over each other in one rectangle, as wide and as tall as the largest asks. They
// are painted in list order, so a later child covers an earlier one.
class StackElement final : public Element {
public:
    explicit StackElement(QList<Node> children) : children_(std::move(children)) { children_.removeAll(nullptr); }

    double naturalWidth(LayoutContext& ctx) const override
    {
        double w = 0;
        for (const Node& c : children_)
            w = std::max(w, c->naturalWidth(ctx));
        return w;
    }
    double minWidth(LayoutContext& ctx) const override
    {
        double w = 0;
        for (const Node& c : children_)
            w = std::max(w, c->minWidth(ctx));
        return w;
    }
    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        for (const Node& c : children_)
            c->paint(ctx, painter, rect);
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        double h = 0;
        for (const Node& c : children_)
            h = std::max(h, c->height(ctx, width));
        return h;
    }

private:
    QList<Node> children_;
};

} // namespace

Node box(Node child, const BoxStyle& style) { return std::make_shared<BoxElement>(std::move(child), style); }

Node emptyBox(const BoxStyle& style) { return box(nullptr, style); }

Node column(QList<Node> children, MainAlign align)
{
    return std::make_shared<ColumnElement>(std::move(children), align);
}

Node gap(double size) { return std::make_shared<GapElement>(size); }

// Adds nothing to a column's measured height and takes its share only when the column is painted
// into a taller rectangle.
Node spacer(double flex) { return std::make_shared<FlexElement>(gap(0), flex, false); }

// The child gets its whole share, which can be more or less than its own height.
Node expanded(Node child, double flex) { return std::make_shared<FlexElement>(std::move(child), flex, false); }

Node flexible(Node child, double flex) { return std::make_shared<FlexElement>(std::move(child), flex, true); }

// The two numbers of a RowItem are the fixed width and the flex, and 0 leaves either unset.
RowItem fixedItem(Node node, double width) { return {std::move(node), width, 0}; }

RowItem flexItem(Node node, double flex) { return {std::move(node), 0, flex}; }

// With both unset, itemWidths() falls back to the child's natural width.
RowItem autoItem(Node node) { return {std::move(node), 0, 0}; }

Node row(QList<RowItem> items, CrossAlign cross, MainAlign main)
{
    return std::make_shared<RowElement>(std::move(items), cross, main);
}

Node fillGiven(Node child) { return std::make_shared<FillGiven>(std::move(child)); }

Node stack(QList<Node> children) { return std::make_shared<StackElement>(std::move(children)); }

Node keepTogether(Node child) { return std::make_shared<FlowMark>(std::move(child), FlowRole::keepTogether); }

// A column looks for this mark on its direct children.
Node keepWithNext(Node child) { return std::make_shared<FlowMark>(std::move(child), FlowRole::keepWithNext); }

// The containers here give this role no special treatment: inside them it lays out as a gap of no
// size.
Node pageBreak() { return std::make_shared<FlowMark>(gap(0), FlowRole::pageBreak); }

} // namespace veltaro::pdf
