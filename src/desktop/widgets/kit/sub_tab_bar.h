#pragma once

#include <QStringList>
#include <QWidget>

#include <functional>

class QPushButton;

namespace veltaro {

// The row of text tabs that switches between the sub-pages of one menu entry.
// Every tap, the current tab's too, calls onSelect; the caller then sets the new current. A tap
// drops the sub-page shown (unless the page keeps them, setKeepsPages), so it first settles the
// typed work of the forms on the bar's page (its parent): at once, or after their question;
// 취소 keeps the tab.
class SubTabBar : public QWidget {
    Q_OBJECT
public:
    SubTabBar(const QStringList& labels, int current, std::function<void(int)> onSelect, QWidget* parent = nullptr);

    void setCurrent(int current);
    int current() const { return current_; }
    QPushButton* tab(int index) const { return tabs_.value(index); }
    // A tap on `index`, as a click does.
    void tap(int index);
    // The sub-pages stay, hidden, when another is shown: a tap drops nothing and asks nothing.
    void setKeepsPages(bool keeps) { keepsPages_ = keeps; }

private:
    void restyle();

    QList<QPushButton*> tabs_;
    int current_;
    bool keepsPages_ = false;
    std::function<void(int)> onSelect_;
};

} // namespace veltaro
