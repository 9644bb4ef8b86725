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

} // namespace veltaro::test
