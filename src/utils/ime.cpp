#include "utils/ime.h"

#include <QApplication>
#include <QInputMethod>
#include <QTimer>
#include <QWidget>

namespace veltaro {

void commitIme(QObject* context, std::function<void()> then)
{
    QGuiApplication::inputMethod()->commit();
    // Leaving the field also makes the input method hand over what it is composing.
    if (QWidget* focused = QApplication::focusWidget())
        focused->clearFocus();
    QObject* receiver = context ? context : QCoreApplication::instance();
    QTimer::singleShot(imeCommitDelayMs, receiver, [then = std::move(then)] {
        if (then)
            then();
    });
}

} // namespace veltaro
