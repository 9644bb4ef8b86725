/*
 * Measures the window around a widget and derives font sizes, the tablet test and the form width
 * from its shorter side.
 */
#include "utils/responsive.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace veltaro {

Responsive Responsive::of(const QWidget* widget)
{
    const QWidget* window = widget ? widget->window() : QApplication::activeWindow();
    if (window)
        return Responsive(window->size());
    // With no window the primary screen stands in. Without a screen the size is invalid (-1 by
    // -1), and uiScale still clamps to 1.0.
    const QScreen* screen = QGuiApplication::primaryScreen();
    return Responsive(screen ? QSizeF(screen->availableSize()) : QSizeF());
}

double Responsive::shortest() const { return std::min(windowSize_.width(), windowSize_.height()); }

double Responsive::uiScale() const { return std::clamp(shortest() / 400.0, 1.0, 1.3); }

// With a shorter side of 480 the scale is 1.2: fs(15) gives 18, while fs(10) gives 12 and is
// raised to 13.
double Responsive::fs(double x) const { return std::clamp(x * uiScale(), 13.0, 40.0); }

double Responsive::inputFs() const { return std::clamp(16 * uiScale(), 16.0, 24.0); }

double Responsive::btnFs() const { return std::clamp(15 * uiScale(), 15.0, 22.0); }

bool Responsive::isTablet() const { return shortest() >= 600; }

std::optional<double> Responsive::maxFormWidth() const
{
    if (isTablet())
        return 760.0;
    return std::nullopt;
}

} // namespace veltaro
