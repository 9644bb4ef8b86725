#pragma once

#include <QWidget>

class QStackedWidget;
class QToolButton;

namespace veltaro {

class SubTabBar;

// "/desktop/workplan": the work plans, the work permits and the site's route drawings under
// one header. The three tabs are built at once and kept, so a switch reloads nothing.
class WorkPlanPermitTab : public QWidget {
    Q_OBJECT
public:
    explicit WorkPlanPermitTab(QWidget* parent = nullptr);

    static const QStringList tabLabels;

    void showTab(int index);
    int currentTab() const;
    QWidget* tab(int index) const;
    SubTabBar* tabBar() const { return tabBar_; }
    QToolButton* backButton() const { return back_; }

private:
    QToolButton* back_ = nullptr;
    SubTabBar* tabBar_ = nullptr;
    QStackedWidget* stack_ = nullptr;
};

} // namespace veltaro
