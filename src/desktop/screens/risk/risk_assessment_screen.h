#pragma once

#include <QPointer>
#include <QStringList>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

namespace veltaro {

class SubTabBar;

// "/desktop/risk": the title "위험성평가" with the way back to the forms, and five tabs of which
// only the shown one exists: each is built afresh, and loads again, every time it is chosen.
class RiskAssessmentScreen : public QWidget {
    Q_OBJECT
public:
    static const QStringList tabLabels;
    // The screen classes of the tabs, by index; those not yet registered show the pending page.
    static const QStringList tabScreens;

    explicit RiskAssessmentScreen(QWidget* parent = nullptr);

    int currentIndex() const { return current_; }
    QWidget* currentTab() const { return tab_; }
    SubTabBar* tabBar() const { return tabBar_; }
    QToolButton* backButton() const { return back_; }
    void showTab(int index);

private:
    int current_ = -1;
    SubTabBar* tabBar_ = nullptr;
    QToolButton* back_ = nullptr;
    QVBoxLayout* body_ = nullptr;
    QPointer<QWidget> tab_;
};

} // namespace veltaro
