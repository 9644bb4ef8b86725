#pragma once

#include <QMainWindow>

namespace veltaro {

// The program's one window: fixed title, 1440 x 900 opening size, 1200 x 760 minimum,
// centred on the screen that holds the mouse pointer.
class AppWindow : public QMainWindow {
    Q_OBJECT
public:
    static constexpr QSize openingSize{1440, 900};
    static constexpr QSize smallestSize{1200, 760};
    static QString title();

    explicit AppWindow(QWidget* parent = nullptr);

    // Leaves maximised, minimised or full-screen state, sizes and centres the window.
    void prepare();
    void showAndFocus();
};

} // namespace veltaro
