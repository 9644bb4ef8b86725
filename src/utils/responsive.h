#pragma once

#include <QSizeF>

#include <optional>

class QWidget;

namespace veltaro {

// Size rules derived from the window, in logical pixels: fonts grow with the
// window's shorter side up to 1.3 times, and wide windows cap form width.
class Responsive {
public:
    explicit Responsive(QSizeF windowSize) : windowSize_(windowSize) {}
    // The window that holds `widget` (the active window when null).
    static Responsive of(const QWidget* widget = nullptr);

    double shortest() const;
    double uiScale() const;                     // shortest / 400, clamped to 1.0 .. 1.3
    double fs(double x) const;                  // x * uiScale, clamped to 13 .. 40
    double inputFs() const;                     // 16 * uiScale, clamped to 16 .. 24
    double btnFs() const;                       // 15 * uiScale, clamped to 15 .. 22
    bool isTablet() const;                      // shortest >= 600
    std::optional<double> maxFormWidth() const; // 760 on tablets, else unbounded

private:
    QSizeF windowSize_;
};

} // namespace veltaro
