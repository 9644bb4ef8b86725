#pragma once

#include <QColor>
#include <QMargins>
#include <QPixmap>
#include <QWidget>

#include <functional>

namespace veltaro {

// A soft shadow under one child with rounded corners, painted from a small blurred
// image cut in nine pieces. QGraphicsDropShadowEffect renders the whole child off-screen
// and blurs it on every paint; this costs a few small draws, so a page with a shadowed
// card still paints its first frame at once.
class SoftShadow : public QWidget {
public:
    struct Style {
        int blur = 24; // how far the shadow fades out
        QPoint offset{0, 4};
        QColor color{0, 0, 0, 0x14};
        int cornerRadius = 20; // the child's
    };

    SoftShadow(QWidget* child, Style style, QWidget* parent = nullptr);
    QWidget* child() const { return child_; }

    // The same shadow without a wrapper, painted by the card's parent just before the
    // parent's own paint: the card keeps its place in any layout. For parents that paint
    // no background of their own (plain containers), like a graphics effect's shadow.
    static void under(QWidget* card, Style style);
    // The same, drawn at strength() (0 to 1) each time: a shadow that fades in on hover.
    // The card asks its parent to repaint when the strength changes.
    static void under(QWidget* card, Style style, std::function<qreal()> strength);

    // Blurs the style's tile ahead, on any thread, for a page about to be built.
    static void prepare(const Style& style);
    // How far the shadow reaches beyond each side of its card: a container keeps this much
    // room around its cards, or cuts their shadows at its edges.
    static QMargins reach(const Style& style);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* child_;
    Style style_;
    QPixmap tile_; // the shadow of a small rounded box; corners and edges are cut from it
};

} // namespace veltaro
