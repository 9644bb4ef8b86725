#pragma once

#include <QColor>
#include <QString>

#include <functional>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace veltaro {

class BusySpinner;

// Small building blocks shared by the site and site-settings screens.
namespace SettingsKit {

// A compact filled button in the primary colour ("settingsFilled").
QPushButton* filledButton(const QString& text, std::function<void()> onPressed);
QPushButton* outlinedButton(const QString& text, std::function<void()> onPressed);
// A label whose look is the style sheet's rule for `role`.
QLabel* label(const QString& text, const char* role);
// A single-line input with a thin outline; `hint` as placeholder.
QLineEdit* input(const QString& hint = {}, const QString& text = {});
// A white spinner drawn over a button while it is busy; the button is disabled and its
// text hidden meanwhile.
class ButtonBusy {
public:
    explicit ButtonBusy(QPushButton* button);
    void set(bool busy);
    BusySpinner* spinner() const { return spinner_; }

private:
    QPushButton* button_;
    QString text_;
    BusySpinner* spinner_;
};

} // namespace SettingsKit
} // namespace veltaro
