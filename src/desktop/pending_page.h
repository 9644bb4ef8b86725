#pragma once

#include <QVariantMap>
#include <QWidget>

namespace veltaro {

// Stands in for a screen that is not built yet, so every address can be followed before
// its screen exists. Shows only the page's name and a note, never the class.
class PendingPage : public QWidget {
    Q_OBJECT
public:
    PendingPage(const QString& screen, const QVariantMap& arguments, const QString& address, QWidget* parent = nullptr);
    QString screen() const { return screen_; }
    // The menu entry's or forms card's label of the address, or of the page it belongs to.
    static QString titleFor(const QString& address);
    QVariantMap arguments() const { return arguments_; }

private:
    QString screen_;
    QVariantMap arguments_;
};

} // namespace veltaro
