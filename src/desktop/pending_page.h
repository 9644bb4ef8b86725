#pragma once

#include <QVariantMap>
#include <QWidget>

namespace veltaro {

// Stands in for a screen that is not built yet: names it and shows what the route
// would hand it, so every address can be followed before its screen exists.
class PendingPage : public QWidget {
    Q_OBJECT
public:
    PendingPage(const QString& screen, const QVariantMap& arguments, const QString& address,
                QWidget* parent = nullptr);
    QString screen() const { return screen_; }
    QVariantMap arguments() const { return arguments_; }

private:
    QString screen_;
    QVariantMap arguments_;
};

} // namespace veltaro
