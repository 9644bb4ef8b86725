#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace veltaro {

// Navigator between the pages of a multi-page document editor:
// "이전", one chip per page ("1. 사용내역"), "다음".
class ShcPageNav : public QWidget {
    Q_OBJECT
public:
    ShcPageNav(int current, std::function<void(int)> onSelect, const QStringList& labels, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }
    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* chip(int index) const { return chips_.value(index); }

private:
    void restyle();
    void select(int index);

    int current_;
    std::function<void(int)> onSelect_;
    QPushButton* previous_;
    QPushButton* next_;
    QList<QPushButton*> chips_;
};

} // namespace veltaro
