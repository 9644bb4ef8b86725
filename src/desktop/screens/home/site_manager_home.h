#pragma once

#include "services/home/site_manager_dashboard.h"

#include <QDate>
#include <QDateTime>
#include <QWidget>

#include <functional>

class QGraphicsView;
class QLabel;
class QLineEdit;
class QStackedLayout;
class QVBoxLayout;

namespace veltaro {

class UsageBar;

// The site manager's dashboard: a fixed 1040 x 720 canvas scaled to the page, with last
// month's use of both cost ledgers, today's work plans and permits, and the memo board.
// It reloads when an opened editor closes and when the application comes back to the front.
class SiteManagerHome : public QWidget {
    Q_OBJECT
public:
    static constexpr int canvasWidth = 1040;
    static constexpr int canvasHeight = 720;

    explicit SiteManagerHome(QWidget* parent = nullptr);

    bool loading() const { return loading_; }
    const SiteManagerDashboardData& data() const { return data_; }
    QDate todayDate() const { return today_; }
    QDate tomorrowDate() const { return today_.addDays(1); }
    QWidget* canvas() const { return canvas_; }
    // Uniform scale of the canvas in the page.
    qreal canvasScale() const;

    void reload();
    // Memo board actions; each re-reads the memo lists when its write succeeded.
    void addDaily(QLineEdit* field, const QDate& date);
    void addImportant();
    void toggleFavorite(const HomeMemo& memo);
    void deleteMemo(const QString& id);
    // Opens the plan or permit editor for one row and reloads when it closes.
    void openAndReload(const QString& route, const QVariant& document);

    QLineEdit* importantField() const { return importantField_; }
    QLineEdit* todayField() const { return todayField_; }
    QLineEdit* tomorrowField() const { return tomorrowField_; }

signals:
    // After every load or memo re-read has been shown.
    void refreshed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void load();
    void apply(const SiteManagerDashboardData& data);
    void applyMemos(const MemoBoardLists& memos);
    void reloadMemos(std::function<void()> then = {});
    void afterWrite(std::function<void()> write, std::function<void()> onDone = {});
    void fitCanvas();

    QWidget* buildCanvas();
    QWidget* buildHeader();
    QWidget* buildCostCard(const QString& emoji, const QString& title, QLabel** used, QLabel** remaining,
                           UsageBar** bar, QLabel** percent);
    QWidget* buildWorkCard();
    QWidget* buildImportantCard();
    QWidget* buildMonthColumn();
    QWidget* buildDailyColumn(const QDate& date, bool isToday);
    QLineEdit* addField(QVBoxLayout* into, std::function<void()> onAdd);

    void refreshHeader();
    void refreshCosts();
    void refreshWork();
    void refreshImportant();
    void refreshDaily(QVBoxLayout* list, const QList<HomeMemo>& memos);
    void refreshMonths();
    void showMonthDialog(int year, int month, const QList<HomeMemo>& memos);
    bool editMemoDialog(const HomeMemo& memo);

    SiteManagerDashboardData data_;
    QDate today_;
    bool loading_ = true;

    QStackedLayout* stack_;
    QGraphicsView* view_ = nullptr;
    QWidget* canvas_ = nullptr;
    QLabel* header_ = nullptr;
    QLabel* shcUsed_ = nullptr;
    QLabel* shcRemaining_ = nullptr;
    UsageBar* shcBar_ = nullptr;
    QLabel* shcPercent_ = nullptr;
    QLabel* envUsed_ = nullptr;
    QLabel* envRemaining_ = nullptr;
    UsageBar* envBar_ = nullptr;
    QLabel* envPercent_ = nullptr;
    QLabel* planCount_ = nullptr;
    QLabel* permitCount_ = nullptr;
    QVBoxLayout* planList_ = nullptr;
    QVBoxLayout* permitList_ = nullptr;
    QVBoxLayout* importantList_ = nullptr;
    QVBoxLayout* monthList_ = nullptr;
    QVBoxLayout* todayList_ = nullptr;
    QVBoxLayout* tomorrowList_ = nullptr;
    QLineEdit* importantField_ = nullptr;
    QLineEdit* todayField_ = nullptr;
    QLineEdit* tomorrowField_ = nullptr;
};

} // namespace veltaro
