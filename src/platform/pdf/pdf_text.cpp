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

// Draws a laid-out text at `at`: through the document's prepared faces where it has them.
void paintLaidOut(LayoutContext& ctx, QPainter& painter, const QTextLayout& layout, const QPointF& at)
{
    DocumentGlyphs* glyphs = ctx.glyphs();
    if (!glyphs) {
        layout.draw(&painter, at);
        return;
    }
    for (const QGlyphRun& run : layout.glyphRuns())
        glyphs->draw(painter, run, at, layout.text());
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
    paintLaidOut(ctx, painter, layout, QPointF(baseline.x(), baseline.y() - line.ascent()));
}

// Wrapped text: QTextLayout breaks at word boundaries, or anywhere in a word wider than the box.
// The text is shaped once per width: measuring keeps the laid-out lines for painting.
class WrappedText final : public Element {
public:
    WrappedText(const QString& text, TextStyle style, int maxLines = 0)
        : text_(printable(text)), style_(std::move(style)), maxLines_(maxLines)
    {
        text_.replace(QLatin1Char('\n'), QChar::LineSeparator);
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
        const auto lines = shaped(ctx, rect.width());
        const double used = lines->bottoms.isEmpty() ? 0 : lines->bottoms.back();
        const double dy = verticalOffset(style_.align, rect.height() - used);
        // Every text sets its own pen and nothing else draws with one, so no save and restore
        // (each pair is a graphics-state push and pop in the page stream). Most texts keep
        // the last one's colour: no new pen for them.
        if (painter.pen().color() != style_.color)
            painter.setPen(style_.color);
        paintLaidOut(ctx, painter, lines->layout, QPointF(rect.left(), rect.top() + dy));
        ctx.release(this, rect.width());
    }

    std::optional<Split> split(LayoutContext& ctx, double width, double available, bool mustProgress) const override
    {
        const auto lines = shaped(ctx, width);
        const QList<double>& bottoms = lines->bottoms;
        int fit = 0;
        while (fit < bottoms.size() && bottoms[fit] <= available)
            ++fit;
        if (fit == 0 && mustProgress)
            fit = 1;
        if (fit == 0 || fit >= bottoms.size())
            return std::nullopt;
        const int cut = lines->layout.lineAt(fit).textStart();
        return Split{std::make_shared<WrappedText>(text_.left(cut), style_),
                     std::make_shared<WrappedText>(text_.mid(cut), style_)};
    }

    double headHeight(LayoutContext& ctx, double width) const override
    {
        const auto lines = shaped(ctx, width);
        return lines->bottoms.isEmpty() ? 0 : lines->bottoms.front();
    }

protected:
    double measure(LayoutContext& ctx, double width) const override
    {
        const auto lines = shaped(ctx, width);
        return lines->bottoms.isEmpty() ? 0 : lines->bottoms.back();
    }

private:
    struct Lines final : Shaped {
        Lines(const QString& text, const QFont& font, QPaintDevice* device) : layout(text, font, device) {}
        QTextLayout layout;
        QList<double> bottoms; // the bottom of each line
    };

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

    QString text_;
    TextStyle style_;
    int maxLines_; // > 0: the lines after it are cut, the last kept one ending in "…"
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
        for (const QString& line : set->lines) {
            const double x = rect.left() + horizontalOffset(style_.align, rect.width() - lineWidth(fm, line, s));
            drawSpaced(ctx, painter, font, fm, line, QPointF(x, y + fm.ascent()), s);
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
        const QFontMetricsF fm(ctx.font(style_, s), ctx.device());
        double w = 0;
        for (const QString& line : lines_)
            w = std::max(w, lineWidth(fm, line, s));
        return w;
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
        QStringList lines; // as drawn
    };

    // Worked out once per width: finding it measures every line, maybe several times.
    std::shared_ptr<const Set> laidOut(LayoutContext& ctx, double width) const
    {
        return ctx.shaped<Set>(this, width, [&] {
            auto set = std::make_shared<Set>();
            if (pinned_) {
                set->scale = *pinned_;
                set->lines = lines_;
                return set;
            }
            set->scale = findScale(ctx, width);
            set->lines = lines_;
            const double floor = floorScale();
            if (set->scale < floor && mode_ == FitMode::wrapWords) {
                set->scale = floor;
                const QFontMetricsF fm(ctx.font(style_, floor), ctx.device());
                QStringList wrapped;
                for (const QString& line : lines_)
                    wrapped += wrapLine(fm, line, width, floor);
                set->lines = wrapped;
            }
            return set;
        });
    }

    double findScale(LayoutContext& ctx, double width) const
    {
        if (blank_)
            return 1.0;
        const double natural = widest(ctx, 1.0);
        if (natural <= width || natural <= 0)
            return 1.0;
        // Advances are nearly linear in the size; shrink a hair more where rounding disagrees.
        double s = width / natural;
        const double stop = mode_ == FitMode::wrapWords ? floorScale() : 0.05;
        while (s > stop && widest(ctx, s) > width)
            s *= 0.99;
        return s;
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
