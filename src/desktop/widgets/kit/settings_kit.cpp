/*
 * Creates the settings screens' styled buttons, labels and inputs, and switches a button between
 * its caption and a spinner. The widgets are returned without a parent, for the caller to place.
 */
#include "desktop/widgets/kit/settings_kit.h"

#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace veltaro::SettingsKit {

QPushButton* filledButton(const QString& text, std::function<void()> onPressed)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "settingsFilled");
    // The button is also the connection's context, so the handler goes when the button does. An
    // empty function is allowed and does nothing.
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

QPushButton* outlinedButton(const QString& text, std::function<void()> onPressed)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "settingsOutlined");
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

QLabel* label(const QString& text, const char* role) { return styledLabel(text, role); }

QLineEdit* input(const QString& hint, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    setRole(edit, "settingsInput");
    return edit;
}

ButtonBusy::ButtonBusy(QPushButton* button) : button_(button), spinner_(new BusySpinner(Qt::white, 16, 2.0, button))
{
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    // An explicit hide keeps Qt from showing the spinner along with its button.
    spinner_->hide();
}

void ButtonBusy::set(bool busy)
{
    // isVisibleTo() also works while the window itself is hidden. Without this check a second
    // set(true) would save the already emptied caption, and set(false) would then restore a blank
    // one.
    if (busy == spinner_->isVisibleTo(button_))
        return;
    if (busy)
        text_ = button_->text();
    button_->setEnabled(!busy);
    button_->setText(busy ? QString() : text_);
    spinner_->setVisible(busy);
}

} // namespace veltaro::SettingsKit
