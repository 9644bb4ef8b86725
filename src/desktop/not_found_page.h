#pragma once

#include <QWidget>

namespace veltaro {

// Shown for an address under "/desktop" that no route answers; offers a way back home.
class NotFoundPage : public QWidget {
    Q_OBJECT
public:
    explicit NotFoundPage(const QString& path, QWidget* parent = nullptr);
};

} // namespace veltaro
