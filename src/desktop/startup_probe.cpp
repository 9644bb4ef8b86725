#include "desktop/startup_probe.h"

#include "desktop/first_paint.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <ctime>

namespace veltaro {

namespace {
void report(const char* what)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::printf("%s %lld\n", what, static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
    std::fflush(stdout);
}

QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return widget->accessibleName(); // a widget that draws its own text names it so
}

QWidget* visibleEntry(QWidget* window, const QString& text)
{
    for (QWidget* widget : window->findChildren<QWidget*>())
        if (widget->isVisible() && textOf(widget) == text)
            return widget;
    return nullptr;
}

// Waits for a press in `window`, notes every widget that stands at that moment, and reports
// the first paint of a page made after it: a new widget covering a quarter of the window or
// more (a row or a badge added to the old page meanwhile is not a page).
class NewPageWatch : public QObject {
public:
    NewPageWatch(QWidget* window, bool quit) : QObject(window), window_(window), quit_(quit)
    {
        QCoreApplication::instance()->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        auto* widget = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::MouseButtonPress && !pressed_ && widget->window() == window_) {
            pressed_ = true;
            for (QWidget* standing : window_->findChildren<QWidget*>())
                before_.insert(standing);
        } else if (event->type() == QEvent::Paint && pressed_ && widget->window() == window_ && isNewPage(widget)) {
            QCoreApplication::instance()->removeEventFilter(this);
            // The backing store is flushed right after the paint events of this pass.
            QTimer::singleShot(0, this, [this] {
                report("page-frame");
                if (quit_)
                    QCoreApplication::exit(0);
                deleteLater();
            });
        }
        return false;
    }

private:
    bool isNewPage(QWidget* widget) const
    {
        QWidget* topmostNew = nullptr;
        for (QWidget* w = widget; w && w != window_ && !before_.contains(w); w = w->parentWidget())
            topmostNew = w;
        const QSize size = topmostNew ? topmostNew->size() : QSize();
        return size.width() * size.height() * 4 >= window_->width() * window_->height();
    }

    QWidget* window_;
    bool quit_;
    bool pressed_ = false;
    QSet<const QWidget*> before_;
};
} // namespace

void installStartupProbe(QWidget* page)
{
    const QByteArray mode = qgetenv("VELTARO_STARTUP_PROBE");
    if (mode.isEmpty() || !page)
        return;
    const QString clickText = qEnvironmentVariable("VELTARO_STARTUP_CLICK");
    afterFirstPaint(page, [page, quit = mode == "quit", clickText] {
        report("first-frame");
        if (clickText.isEmpty()) {
            if (quit)
                QCoreApplication::exit(0);
            return;
        }
        QWidget* window = page->window();
        QWidget* entry = visibleEntry(window, clickText);
        if (!entry) {
            std::printf("click-target none\n");
            std::fflush(stdout);
            QCoreApplication::exit(4);
            return;
        }
        new NewPageWatch(window, quit);
        const QPoint at = entry->mapToGlobal(entry->rect().center());
        std::printf("click-target %d %d\n", at.x(), at.y());
        std::fflush(stdout);
    });
}

} // namespace veltaro
