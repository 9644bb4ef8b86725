/*
 * Builds styled buttons, labels and line edits, and swaps a button's text for a spinner while work
 * is under way. The factory functions return widgets without a parent, so the caller has to place
 * them in a layout or otherwise own them. ButtonBusy works on an existing button and keeps its
 * text for as long as the spinner shows.
 */
#include "desktop/widgets/core/settings_kit.h"

#include "theme/app_colors.h"
#include "widgets/busy_spinner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace veltaro::SettingsKit {

// An invalid `color` selects the primary colour. The fill is written without alpha, so a
// translucent colour comes out opaque.
QPushButton* filledButton(const QString& text, std::function<void()> onPressed, const QColor& color)
{
    auto* button = new QPushButton(text);
    const QColor fill = color.isValid() ? color : AppColors::primary;
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: white; border-radius: 8px; padding: 8px 14px;"
                                         " font-size: 14px; font-weight: 600; }"
                                         "QPushButton:disabled { background: %2; color: %3; }")
                              .arg(fill.name(), AppColors::disabledBackground.name(), AppColors::hint.name()));
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        // Calling an empty std::function throws, so a button made without a handler simply does
        // nothing.
        if (onPressed)
            onPressed();
    });
    return button;
}

QPushButton* outlinedButton(const QString& text, std::function<void()> onPressed)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { border: 1px solid %1; border-radius: 8px; padding: 7px 12px;"
                                         " font-size: 14px; color: %2; background: white; }"
                                         "QPushButton:disabled { color: %3; }")
                              .arg(AppColors::border.name(), AppColors::primary.name(), AppColors::hint.name()));
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

// An invalid `color` selects the standard text colour.
QLabel* label(const QString& text, int pixelSize, int weight, const QColor& color)
{
    auto* l = new QLabel(text);
    const QColor c = color.isValid() ? color : AppColors::text;
    l->setStyleSheet(QStringLiteral("color: %1; font-size: %2px; font-weight: %3; background: transparent;")
                         .arg(c.name(QColor::HexArgb))
                         .arg(pixelSize)
                         .arg(weight));
    return l;
}

QLineEdit* input(const QString& hint, const QString& text)
{
    auto* edit = new QLineEdit(text);
    edit->setPlaceholderText(hint);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; border: 1px solid %1; border-radius: 6px;"
                                       " padding: 6px 8px; font-size: 14px; }"
                                       "QLineEdit:focus { border: 1.5px solid %2; }")
                            .arg(AppColors::border.darker(115).name(), AppColors::primary.name()));
    return edit;
}

// The layout goes on the button itself to centre the spinner over it, so the button must not
// already have a layout.
ButtonBusy::ButtonBusy(QPushButton* button)
    : button_(button), spinner_(new BusySpinner(Qt::white, 16, 2.0, button))
{
    auto* layout = new QHBoxLayout(button);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(spinner_, 0, Qt::AlignCenter);
    // The explicit hide keeps the spinner from appearing along with the button, and it is the idle
    // state that set() tests for.
    spinner_->hide();
}

// Turning busy off always enables the button and restores the saved text, so a text or disabled
// state set in between is lost.
void ButtonBusy::set(bool busy)
{
    // isVisibleTo() ignores whether the button itself is on screen, so this also works before its
    // window is shown. Without the early return, a second set(true) would save the already blanked
    // text and the original would be gone.
    if (busy == spinner_->isVisibleTo(button_))
        return;
    if (busy)
        text_ = button_->text();
    button_->setEnabled(!busy);
    button_->setText(busy ? QString() : text_);
    spinner_->setVisible(busy);
}

} // namespace veltaro::SettingsKit
