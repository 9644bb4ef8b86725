/*
 * Builds the styled widgets that daily editors assemble into forms. Each function returns a new
 * widget without a parent, which the caller has to place in a layout or give a parent. Looks come
 * from the role names set here, not from colours in the code.
 */
#include "desktop/widgets/daily/daily_form_parts.h"

#include "theme/theme_roles.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace veltaro {

// The layouts take over the body and the trailing widgets: body becomes a child of the returned
// host, the trailing ones of its band, so they are deleted with them.
QWidget* DailyForm::section(const QString& title, QWidget* body, const QList<QWidget*>& trailing)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* band = new QFrame;
    setRole(band, "dailyBand");
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(10, 4, 6, 4);
    row->addWidget(styledLabel(title, "dailyBandTitle"));
    row->addStretch(1);
    for (QWidget* widget : trailing)
        row->addWidget(widget);
    column->addWidget(band);
    column->addWidget(body);
    return host;
}

// The connection is bound to receiver, so onClick is no longer called once receiver is destroyed.
QPushButton* DailyForm::bandButton(const QString& text, QObject* receiver, std::function<void()> onClick)
{
    auto* button = new QPushButton(text);
    setRole(button, "dailyBandButton");
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, receiver, std::move(onClick));
    return button;
}

QLabel* DailyForm::labelCell(const QString& text, int width)
{
    QLabel* label = styledLabel(text, "dailyGridHead");
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(width);
    return label;
}

QLineEdit* DailyForm::cellInput(const QString& hint)
{
    auto* input = new QLineEdit;
    input->setPlaceholderText(hint);
    setRole(input, "dailyGridCell");
    return input;
}

// The grid is handed back through the pointer, which must not be null; the frame owns it.
QFrame* DailyForm::gridFrame(QGridLayout** grid)
{
    auto* frame = new QFrame;
    setRole(frame, "dailyGrid");
    *grid = new QGridLayout(frame);
    (*grid)->setContentsMargins(0, 0, 0, 0);
    (*grid)->setSpacing(0);
    return frame;
}

} // namespace veltaro
