#pragma once

#include <QMainWindow>
#include <QMargins>
#include <QRect>

class QScreen;

namespace veltaro {

// The program's one window: fixed title, 1440 x 900 opening size, 1200 x 760 minimum,
// centred on the screen that holds the mouse pointer. A screen whose free area cannot hold
// that (a 1366 x 768 laptop, Full HD at 125 % or 150 %) gets a window that fits inside it,
// title bar included, with the minimum lowered to the area: the pages scroll instead.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize openingSize{1440, 900};
    static constexpr QSize smallestSize{1200, 760};
    // What the window system's frame is taken to add: it is known only once the window is
    // shown (X11 window managers tell it after mapping), so room for the usual title bar and
    // borders is kept.
    static constexpr QMargins reservedFrame{4, 32, 4, 4};
    static QString title();

    // Where the window goes in `available` (a screen's area without its task bars) when the
    // window system puts `frame` around it: `frame` of the placement is the whole window,
    // `size` and `minimum` its inside.
    struct Placement {
        QRect frame;
        QSize size;
        QSize minimum;
    };
    static Placement placeIn(const QRect& available, const QMargins& frame);

    explicit AppWindow(QWidget* parent = nullptr);

    // Leaves maximised, minimised or full-screen state, sizes and centres the window.
    void prepare();
    void showAndFocus();

protected:
    void showEvent(QShowEvent* event) override;
    // Closes once the open editors' unsaved changes are saved or let go.
    void closeEvent(QCloseEvent* event) override;

private:
    // Keeps the minimum inside the free area of the screen the window is on.
    void followScreen(QScreen* screen);

    bool followScreenWhenShown_ = false;
    bool editorsSettled_ = false;
    QMetaObject::Connection screenArea_;
};

} // namespace veltaro
