#pragma once

#include <QFrame>

#include <functional>

namespace veltaro {

// A frame whose whole surface acts as a button: a left click released inside it runs onClick.
class ClickableFrame : public QFrame {
    Q_OBJECT
public:
    explicit ClickableFrame(std::function<void()> onClick, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onClick_;
};

} // namespace veltaro
