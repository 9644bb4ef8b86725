/*
 * Installs one application-wide event filter that switches labels still on automatic format
 * detection to plain text.
 */
#include "theme/plain_text_labels.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

namespace veltaro {

namespace {
class PlainTextLabels final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Polish comes before a label is first measured or shown.
        if (event->type() == QEvent::Polish)
            if (auto* label = qobject_cast<QLabel*>(watched); label && label->textFormat() == Qt::AutoText)
                label->setTextFormat(Qt::PlainText);
        // The event is never consumed, so the label still gets its own polish handling.
        return false;
    }
};
} // namespace

void installPlainTextLabels(QApplication& app)
{
    // Further calls return early, so repeated theme changes add no second filter. The application
    // owns the filter as its parent.
    static PlainTextLabels* filter = nullptr;
    if (filter)
        return;
    filter = new PlainTextLabels(&app);
    app.installEventFilter(filter);
}

} // namespace veltaro
