#include "widgets/controls.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>

namespace veltaro {

QToolButton* iconButton(const QIcon& icon, const QString& tooltip, std::function<void()> onPressed, int iconSize)
{
    auto* button = new QToolButton;
    button->setIcon(icon);
    if (iconSize > 0)
        button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    if (onPressed)
        QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

QProgressBar* busyBar(int width)
{
    auto* bar = new QProgressBar;
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setFixedSize(width, 6);
    return bar;
}

void makeConfirming(QPushButton* confirm, QPushButton* cancel)
{
    if (cancel) {
        cancel->setAutoDefault(false);
        cancel->setDefault(false);
    }
    confirm->setAutoDefault(true);
    confirm->setDefault(true);
}

QLineEdit* textField(const QString& hint, int minHeight)
{
    auto* field = new QLineEdit;
    field->setPlaceholderText(hint);
    if (minHeight > 0)
        field->setMinimumHeight(minHeight);
    return field;
}

QScrollArea* plainScrollArea(QWidget* content)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    return scroll;
}

} // namespace veltaro
