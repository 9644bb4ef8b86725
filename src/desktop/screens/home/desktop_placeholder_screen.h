#pragma once

#include <QWidget>

namespace veltaro {

// A page that exists only as an address for now: its title and " — 준비 중".
class DesktopPlaceholderScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopPlaceholderScreen(const QString& title, QWidget* parent = nullptr);
    QString title() const { return title_; }

private:
    QString title_;
};

} // namespace veltaro
