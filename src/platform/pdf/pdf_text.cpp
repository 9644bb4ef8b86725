#include "platform/pdf/pdf_clipped_text.h"
#include "platform/pdf/pdf_element.h"
#include "platform/pdf/pdf_prepared_faces.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace veltaro::pdf {

namespace {

Qt::Alignment horizontal(Qt::Alignment a) { return a & Qt::AlignHorizontal_Mask; }

double verticalOffset(Qt::Alignment a, double free)
{
    if (free <= 0)
        return 0;
    if (a & Qt::AlignBottom)
        return free;
    if (a & Qt::AlignVCenter)
        return free / 2;
    return 0;
}

double horizontalOffset(Qt::Alignment a, double free)
{
    if (free <= 0)
        return 0;
    if (a & Qt::AlignRight)
        return free;
    if (a & Qt::AlignHCenter)
        return free / 2;
    return 0;
}

// Tabs become blanks and other control characters go: the PDF writer cannot name them.
// Half a surrogate pair and the replacement character would print as "�": a character
// that cannot be printed is left out, as the font's missing glyphs are.
QString printable(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            out += c;
            out += text[++i];
        } else if (c == QLatin1Char('\t')) {
            out += QLatin1Char(' ');
        } else if (!c.isSurrogate() && c != QChar::ReplacementCharacter
                   && (c.unicode() >= 0x20 || c == QLatin1Char('\n'))) {
            out += c;
        }
    }
    return out;
}

// The text of lines [from, to) of a layout.
QString textOfLines(const QTextLayout& layout, int from, int to)
{
    const int start = layout.lineAt(from).textStart();
    const QTextLine last = layout.lineAt(to - 1);
    return layout.text().mid(start, last.textStart() + last.textLength() - start);
}

// Draws lines [from, to) of a laid-out text at `at` (the layout's origin): through the
// document's prepared faces where it has them, one run per font for all the lines, as
// QTextLayout::glyphRuns() gives them but without its copying of the growing run for each line.
void paintLaidOut(LayoutContext& ctx, QPainter& painter, const QTextLayout& layout, int from, int to, const QPointF& at)
{
    DocumentGlyphs* glyphs = ctx.glyphs();
    if (!glyphs) {
        for (int i = from; i < to; ++i)
            layout.lineAt(i).draw(&painter, at);
        return;
    }
    struct Merged {
        QGlyphRun first;
        QList<quint32> indexes;
        QList<QPointF> positions;
        QRectF bounds;
    };
    QList<Merged> runs;
    for (int i = from; i < to; ++i) {
        for (const QGlyphRun& run : layout.lineAt(i).glyphRuns()) {
            if (run.isEmpty())
                continue;
            auto same = std::find_if(runs.begin(), runs.end(), [&run](const Merged& m) {
                return m.first.rawFont() == run.rawFont() && m.first.flags() == run.flags();
            });
            if (same == runs.end())
                same = runs.insert(runs.end(), Merged{run, {}, {}, {}});
            same->indexes += run.glyphIndexes();
            same->positions += run.positions();
            same->bounds = same->bounds.united(run.boundingRect());
        }
    }
    if (runs.isEmpty())
        return;
    // The characters the lines were shaped from, for the PDF's Unicode map.
    const QString text = textOfLines(layout, from, to);
    for (Merged& m : runs) {
        QGlyphRun run = m.first;
        run.setGlyphIndexes(m.indexes);
        run.setPositions(m.positions);
        run.setBoundingRect(m.bounds);
        glyphs->draw(painter, run, at, text);
    }
}

// One line with its baseline at `baseline`, as QPainter::drawText places it.
void paintTextLine(LayoutContext& ctx, QPainter& painter, const QFont& font, const QString& text,
                   const QPointF& baseline)
{
    if (!ctx.glyphs()) {
        painter.drawText(baseline, text);
        return;
    }
    QTextLayout layout(text, font, ctx.device());
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (!line.isValid()) {
        layout.endLayout();
        return;
    }
    line.setPosition(QPointF(0, 0));
    layout.endLayout();
    paintLaidOut(ctx, painter, layout, 0, 1, QPointF(baseline.x(), baseline.y() - line.ascent()));
}

// Wrapped text: QTextLayout breaks at word boundaries, or anywhere in a word wider than the box.
// The text is shaped once per width: measuring keeps the laid-out lines for painting, and the
// parts of a text broken across pages keep showing lines of that one layout.
class WrappedText final : public Element {
    struct Lines;

public:
    WrappedText(const QString& text, TextStyle style, int maxLines = 0)
        : text_(printable(text)), style_(std::move(style)), maxLines_(maxLines)
    {
        text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
    }
    // Lines [from, to) of `laid`, laid out at `width`: a part of a text broken across pages.
    // At another width its text is laid out anew.
    WrappedText(std::shared_ptr<const Lines> laid, double width, int from, int to, TextStyle style)
        : text_(textOfLines(laid->layout, from, to)), style_(std::move(style)),
          maxLines_(0), part_{std::move(laid), width, from, to}
    {
    }

    double naturalWidth(LayoutContext& ctx) const override
    {
        const QFontMetricsF fm(ctx.font(style_), ctx.device());
        double widest = 0;
        for (const QString& line : text_.split(QChar::LineSeparator))
            widest = std::max(widest, fm.horizontalAdvance(line));
        return std::ceil(widest * 100) / 100;
    }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const Range lines = linesAt(ctx, rect.width());
        const double dy = verticalOffset(style_.align, rect.height() - lines.height());
        // Every text sets its own pen and nothing else draws with one, so no save and restore
        // (each pair is a graphics-state push and pop in the page stream). Most texts keep
        // the last one's colour: no new pen for them.
        if (painter.pen().color() != style_.color)
            painter.setPen(style_.color);
        if (lines.count() > 0)
            paintLaidOut(ctx, painter, lines.laid->layout, lines.from, lines.to,
                         QPointF(rect.left(), rect.top() + dy - lines.laid->layout.lineAt(lines.from).y()));
        ctx.release(this, rect.width());
    }

    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        const Range lines = linesAt(ctx, width);
        int fit = 0;
        while (fit < lines.count() && lines.bottom(fit) <= available)
            ++fit;
        if (fit == 0 && mustProgress)
            fit = 1;
        if (fit == 0 || fit >= lines.count())
            return std::nullopt;
        const int cut = lines.from + fit;
        // The parts hold the layout from here on: it goes with the last of them, not with the document.
        ctx.release(this, width);
        return Split{std::make_shared<WrappedText>(lines.laid, width, lines.from, cut, style_),
                     std::make_shared<WrappedText>(lines.laid, width, cut, lines.to, style_)};
    }

    double headHeight(LayoutContext& ctx, double width) const override
    {
        const Range lines = linesAt(ctx, width);
        return lines.count() > 0 ? lines.bottom(0) : 0;
    }

protected:
    double measure(LayoutContext& ctx, double width) const override { return linesAt(ctx, width).height(); }

private:
    struct Lines final : Shaped {
        Lines(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {}
        QTextLayout layout;
        QList<double> bottoms; // the bottom of each line
    };

    // Lines [from, to) of a layout, measured from the top of the first.
    struct Range {
        std::shared_ptr<const Lines> laid;
        int from = 0, to = 0;
        double spacing = 0;

        int count() const { return to - from; }
        double top() const { return from == 0 ? 0 : laid->bottoms[from - 1] + spacing; }
        double bottom(int i) const { return laid->bottoms[from + i] - top(); }
        double height() const { return count() > 0 ? bottom(count() - 1) : 0; }
    };

    Range linesAt(LayoutContext& ctx, double width) const
    {
        if (part_.laid && qRound64(part_.width * 1000) == qRound64(width * 1000))
            return {part_.laid, part_.from, part_.to, style_.lineSpacing};
        auto laid = shaped(ctx, width);
        const int count = int(laid->bottoms.size());
        return {std::move(laid), 0, count, style_.lineSpacing};
    }

    std::shared_ptr<const Lines> shaped(LayoutContext& ctx, double width) const
    {
        return ctx.shaped<Lines>(this, width, [&] {
            const QFont font = ctx.font(style_);
            auto lines = std::make_shared<Lines>(text_, font, ctx.device());
            lines->bottoms = lay(lines->layout, width);
            if (maxLines_ > 0 && lines->bottoms.size() > maxLines_) {
                // The lines before the last kept one stay; the rest is one line cut with "…".
                const int keep = lines->layout.lineAt(maxLines_ - 1).textStart();
                QString rest = text_.mid(keep);
                rest.replace(QChar::LineSeparator, QLatin1Char(' '));
                const QFontMetricsF fm(font, ctx.device());
                lines = std::make_shared<Lines>(text_.left(keep) + fm.elidedText(rest, Qt::ElideRight, width), font,
                                                ctx.device());
                lines->bottoms = lay(lines->layout, width);
            }
            return lines;
        });
    }

    // Lays out every line; answers the bottom of each line. The layout keeps its shaped
    // glyphs past endLayout (by default it drops them, and drawing would shape every line again).
    QList<double> lay(QTextLayout& layout, double width) const
    {
        QTextOption option(horizontal(style_.align));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        QList<double> bottoms;
        double y = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(1.0, width));
            if (!bottoms.isEmpty())
                y += style_.lineSpacing;
            line.setPosition(QPointF(0, y));
            y += line.height();
            bottoms.append(y);
        }
        layout.endLayout();
        return bottoms;
    }

    // A part of a text broken across pages: these lines of the whole text's layout.
    struct Part {
        std::shared_ptr<const Lines> laid;
        double width = 0;
        int from = 0, to = 0;
    };

    QString text_;
    TextStyle style_;
    int maxLines_; // > 0: the lines after it are cut, the last kept one ending in "…"
    Part part_;
};

// Letter spacing is placed by hand: the PDF device ignores a font's absolute spacing.
QStringList graphemes(const QString& line)
{
    QStringList parts;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype from = 0;
    while (finder.toNextBoundary() != -1) {
        parts.append(line.mid(from, finder.position() - from));
        from = finder.position();
    }
    return parts;
}

enum class FitMode { wrapWords, keepWhole };

// One line per line break, scaled down evenly until the widest line fits the width, down to
// kMinTextSize. Past that, wrapWords breaks the lines between words (and a word wider than the
// width inside it) and keepWhole keeps shrinking: a figure is never broken.
class FittedText final : public Element {
public:
    FittedText(const QString& text, TextStyle style, FitMode mode)
        : lines_(printable(text).split(QLatin1Char('\n'))), blank_(text.trimmed().isEmpty()), style_(std::move(style)),
          mode_(mode)
    {
    }
    // A part of a text broken across pages: these lines at this scale, whatever the width.
    FittedText(QStringList lines, TextStyle style, double scale)
        : lines_(std::move(lines)), blank_(false), style_(std::move(style)), mode_(FitMode::wrapWords), pinned_(scale)
    {
    }

    double naturalWidth(LayoutContext& ctx) const override { return widest(ctx, 1.0); }

    double minWidth(LayoutContext& ctx) const override
    {
        if (blank_)
            return 0;
        const double floor = floorScale();
        if (mode_ == FitMode::keepWhole)
            return widest(ctx, floor);
        const QFontMetricsF fm(ctx.font(style_, floor), ctx.device());
        double w = 0;
        for (const QString& line : lines_)
            for (const QString& word : line.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                w = std::max(w, lineWidth(fm, word, floor));
        return w;
    }

    void paint(LayoutContext& ctx, QPainter& painter, const QRectF& rect) const override
    {
        const auto set = laidOut(ctx, rect.width());
        ctx.release(this, rect.width());
        const double s = set->scale;
        const QFont font = ctx.font(style_, s);
        const QFontMetricsF fm(font, ctx.device());
        const double total = heightOf(fm, set->lines.size(), s);
        double y = rect.top() + verticalOffset(style_.align, rect.height() - total);
        painter.setFont(font);
        painter.setPen(style_.color);
        for (qsizetype i = 0; i < set->lines.size(); ++i) {
            const double x = rect.left() + horizontalOffset(style_.align, rect.width() - set->widths[i]);
            drawSpaced(ctx, painter, font, fm, set->lines[i], QPointF(x, y + fm.ascent()), s);
            y += fm.height() + style_.lineSpacing * s;
        }
    }

    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        const auto set = laidOut(ctx, width);
        const QFontMetricsF fm(ctx.font(style_, set->scale), ctx.device());
        qsizetype fit = 0;
        while (fit < set->lines.size() && heightOf(fm, fit + 1, set->scale) <= available)
            ++fit;
        if (fit == 0 && mustProgress)
            fit = 1;
        if (fit == 0 || fit >= set->lines.size())
            return std::nullopt;
        return Split{std::make_shared<FittedText>(set->lines.mid(0, fit), style_, set->scale),
                     std::make_shared<FittedText>(set->lines.mid(fit), style_, set->scale)};
    }

    double headHeight(LayoutContext& ctx, double width) const override
    {
        const auto set = laidOut(ctx, width);
        const QFontMetricsF fm(ctx.font(style_, set->scale), ctx.device());
        return heightOf(fm, std::min<qsizetype>(1, set->lines.size()), set->scale);
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        const auto set = laidOut(ctx, width);
        return heightOf(QFontMetricsF(ctx.font(style_, set->scale), ctx.device()), set->lines.size(), set->scale);
    }

private:
    double heightOf(const QFontMetricsF& fm, qsizetype lines, double s) const
    {
        return lines * fm.height() + std::max<qsizetype>(0, lines - 1) * style_.lineSpacing * s;
    }

    // The scale of kMinTextSize; a style below it is never shrunk.
    double floorScale() const { return style_.size > kMinTextSize ? kMinTextSize / style_.size : 1.0; }

    double lineWidth(const QFontMetricsF& fm, const QString& line, double s) const
    {
        if (style_.letterSpacing == 0 || line.isEmpty())
            return fm.horizontalAdvance(line);
        const QStringList parts = graphemes(line);
        double w = style_.letterSpacing * s * (parts.size() - 1);
        for (const QString& g : parts)
            w += fm.horizontalAdvance(g);
        return w;
    }

    void drawSpaced(LayoutContext& ctx, QPainter& painter, const QFont& font, const QFontMetricsF& fm,
                    const QString& line, QPointF at, double s) const
    {
        if (style_.letterSpacing == 0) {
            paintTextLine(ctx, painter, font, line, at);
            return;
        }
        for (const QString& g : graphemes(line)) {
            paintTextLine(ctx, painter, font, g, at);
            at.rx() += fm.horizontalAdvance(g) + style_.letterSpacing * s;
        }
    }

    double widest(LayoutContext& ctx, double s) const
    {
        const QList<double> widths = widthsAt(ctx, lines_, s);
        return widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
    }

    QList<double> widthsAt(LayoutContext& ctx, const QStringList& lines, double s) const
    {
        const QFontMetricsF fm(ctx.font(style_, s), ctx.device());
        QList<double> widths;
        widths.reserve(lines.size());
        for (const QString& line : lines)
            widths.append(lineWidth(fm, line, s));
        return widths;
    }

    // Breaks one line between words; a word wider than the width breaks between characters.
    QStringList wrapLine(const QFontMetricsF& fm, const QString& line, double width, double s) const
    {
        QStringList out;
        QString current;
        const auto close = [&out, &current] {
            while (current.endsWith(QLatin1Char(' ')))
                current.chop(1);
            out.append(current);
            current.clear();
        };
        for (const QString& word : line.split(QLatin1Char(' '))) {
            if (current.isEmpty() && word.isEmpty() && !out.isEmpty())
                continue; // blanks at a break
            const QString joined = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
            if (lineWidth(fm, joined, s) <= width) {
                current = joined;
                continue;
            }
            if (!current.isEmpty())
                close();
            if (lineWidth(fm, word, s) <= width) {
                current = word;
                continue;
            }
            for (const QString& g : graphemes(word)) {
                if (!current.isEmpty() && lineWidth(fm, current + g, s) > width)
                    close();
                current += g;
            }
        }
        if (!current.isEmpty() || out.isEmpty())
            out.append(current);
        return out;
    }

    struct Set final : Shaped {
        double scale = 1.0;
        QStringList lines;    // as drawn
        QList<double> widths; // of each line, at the scale
    };

    // Worked out once per width: finding it measures every line, maybe several times. The
    // widths it measured last are kept for placing the lines.
    std::shared_ptr<const Set> laidOut(LayoutContext& ctx, double width) const
    {
        return ctx.shaped<Set>(this, width, [&] {
            auto set = std::make_shared<Set>();
            set->lines = lines_;
            if (pinned_) {
                set->scale = *pinned_;
            } else {
                Scale found = findScale(ctx, width);
                set->scale = found.scale;
                set->widths = std::move(found.widths);
                const double floor = floorScale();
                if (set->scale < floor && mode_ == FitMode::wrapWords) {
                    set->scale = floor;
                    const QFontMetricsF fm(ctx.font(style_, floor), ctx.device());
                    QStringList wrapped;
                    for (const QString& line : lines_)
                        wrapped += wrapLine(fm, line, width, floor);
                    set->lines = wrapped;
                    set->widths.clear();
                }
            }
            if (set->widths.size() != set->lines.size())
                set->widths = widthsAt(ctx, set->lines, set->scale);
            return set;
        });
    }

    struct Scale {
        double scale = 1.0;
        QList<double> widths; // of lines_ at the scale, where measured
    };

    Scale findScale(LayoutContext& ctx, double width) const
    {
        if (blank_)
            return {};
        QList<double> widths = widthsAt(ctx, lines_, 1.0);
        const double natural = widths.isEmpty() ? 0 : *std::max_element(widths.begin(), widths.end());
        if (natural <= width || natural <= 0)
            return {1.0, std::move(widths)};
        // Advances are nearly linear in the size; shrink a hair more where rounding disagrees.
        double s = width / natural;
        const double stop = mode_ == FitMode::wrapWords ? floorScale() : 0.05;
        while (s > stop) {
            widths = widthsAt(ctx, lines_, s);
            if (*std::max_element(widths.begin(), widths.end()) <= width)
                return {s, std::move(widths)};
            s *= 0.99;
        }
        return {s, {}};
    }

    QStringList lines_;
    bool blank_;
    TextStyle style_;
    FitMode mode_;
    std::optional<double> pinned_;
};

} // namespace

Node text(const QString& t, const TextStyle& style)
{
    if (style.letterSpacing != 0)
        return std::make_shared<FittedText>(t, style, FitMode::wrapWords);
    return std::make_shared<WrappedText>(t, style);
}

Node fitText(const QString& t, const TextStyle& style)
{
    return std::make_shared<FittedText>(t, style, FitMode::wrapWords);
}

Node numberText(const QString& t, const TextStyle& style)
{
    return std::make_shared<FittedText>(t, style, FitMode::keepWhole);
}

Node clippedText(const QString& t, const TextStyle& style, int maxLines)
{
    return std::make_shared<WrappedText>(t, style, maxLines);
}

} // namespace veltaro::pdf
