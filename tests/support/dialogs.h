#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace veltaro::test {

// Presses the button named `buttonName` in the next modal dialog that opens (confirmations,
// "출력"), from inside the dialog's own event loop.
inline void answerNextDialog(const char* buttonName)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name = QString::fromLatin1(buttonName)] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            if (auto* button = dialog->findChild<QPushButton*>(name)) {
                poll->stop();
                poll->deleteLater();
                button->click();
                return;
            }
        }
    });
    poll->start(1);
}

// Runs `act` on the next modal dialog of type Dialog that opens, from inside its own event
// loop: fill its fields, look at it, then press a button (or close it) there.
template <typename Dialog, typename Act>
void onNextDialog(Act act)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, act]() mutable {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<Dialog*>(widget);
            if (!dialog || !dialog->isVisible())
                continue;
            poll->stop();
            poll->deleteLater();
            act(dialog);
            return;
        }
    });
    poll->start(1);
}

} // namespace veltaro::test
