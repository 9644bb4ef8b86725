#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace veltaro {

// The row of text tabs that switches between the sub-pages of one menu entry.
// Every tap, the current tab's too, calls onSelect; the caller then sets the new current.
class SubTabBar : public QWidget {
    Q_OBJECT
public:
    SubTabBar(const QStringList& labels, int current, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }
    QPushButton* tab(int index) const { return tabs_.value(index); }

private:
    void restyle();

    QList<QPushButton*> tabs_;
    int current_;
    std::function<void(int)> onSelect_;
};

} // namespace veltaro
