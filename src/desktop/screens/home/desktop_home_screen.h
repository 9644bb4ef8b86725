#pragma once

#include "services/home/home_job_scheduler.h"
#include "services/home/home_stats_service.h"

#include <QFrame>
#include <QStackedLayout>
#include <QWidget>

#include <memory>

class QLabel;

namespace veltaro {

class SiteManagerHome;

// One statistic card of the administrator's overview.
struct HomeStat {
    QString label;
    QString value;
    QString icon;
    bool accent = false; // the system status, in the primary colour
};

// "12" for a count, "…" for one that failed or is still being read.
QString statValueText(const std::optional<int>& count);
// The four cards of the overview, in order.
QList<HomeStat> homeStats(const HomeStats& stats);

// The card draws its own icon, name and background; only the value, whose look follows
// what it holds, is a label.
class StatCard : public QWidget {
    Q_OBJECT
public:
    explicit StatCard(const HomeStat& stat, QWidget* parent = nullptr);
    QLabel* valueLabel() const { return value_; }
    void setValue(const QString& value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont nameFont() const;
    int topRowHeight() const;

    HomeStat stat_;
    QLabel* value_;
};

// The page at "/desktop". The administrator sees an overview (greeting, counts and
// shortcuts) at once, the counts filled in when read (loading() until then); everybody
// else the site manager's dashboard. Every creation starts the automatic jobs, which
// stop repeating when the page closes.
class DesktopHomeScreen : public QWidget {
    Q_OBJECT
public:
    explicit DesktopHomeScreen(QWidget* parent = nullptr);
    DesktopHomeScreen(HomeJobScheduler::Jobs jobs, std::unique_ptr<RepeatingTimer> timer, QWidget* parent = nullptr);
    // Draws the administrator's overview icons and card shadow ahead, on any thread.
    static void prepare();

    bool loading() const { return loading_; }
    SiteManagerHome* siteManagerHome() const { return siteManagerHome_; }
    QList<StatCard*> statCards() const { return statCards_; }
    QList<QWidget*> shortcutCards() const { return shortcuts_; }

signals:
    void statsLoaded();

private:
    void buildForAdministrator();
    void showStats(const HomeStats& stats);
    QWidget* buildOverview(const HomeStats& stats);
    QWidget* buildShortcuts();

    QStackedLayout* stack_;
    HomeJobScheduler* jobs_;
    SiteManagerHome* siteManagerHome_ = nullptr;
    bool loading_ = true;
    QList<StatCard*> statCards_;
    QList<QWidget*> shortcuts_;
};

} // namespace veltaro
