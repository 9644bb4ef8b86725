#pragma once

#include "models/heat/heat_index.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

struct Site;

// The month list of one site's heat-index logs ("/desktop/heatindex/list"): per day the
// workers' self-checks, the measurer, the rounds and the highest level; preview of the stored
// PDF, copy to another day, download of stored PDFs and delete of ticked logs.
class HeatIndexListScreen : public QWidget {
    Q_OBJECT
public:
    struct Summary {
        int roundCount = 0;
        std::optional<QString> maxLevel;
    };

    explicit HeatIndexListScreen(QWidget* parent = nullptr);
    ~HeatIndexListScreen() override;

    // The logs of the shown year and month whose measurer holds the search, newest first.
    QList<HeatIndexLog> shownLogs() const;
    const QSet<QString>& selected() const { return selected_; }
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    QComboBox* yearBox() const { return year_; }
    QComboBox* monthBox() const { return month_; }
    QComboBox* siteBox() const { return siteBox_; }
    QLineEdit* searchField() const { return search_; }
    QWidget* rowsHost() const { return rowsHost_; }
    QWidget* selectionBar() const { return selectionBar_; }

    void toggleSelected(const QString& id);
    void toggleAllShown();
    void preview(const HeatIndexLog& log);
    void duplicate(const HeatIndexLog& log);
    void downloadSelected();
    void deleteSelected();
    void openLog(const HeatIndexLog& log);

private:
    QWidget* titleBar();
    QWidget* filterBar();
    QWidget* columnHeader();
    void load();
    void loadSelfCounts();
    void redraw();
    QWidget* row(const HeatIndexLog& log);
    std::optional<QString> effectiveSite() const;
    void setBusy(bool busy);

    bool admin_ = false;
    bool loading_ = true;
    bool busy_ = false;
    std::optional<QString> profileSite_;
    std::optional<QString> siteId_;
    QList<Site> sites_;
    QList<HeatIndexLog> logs_;
    QHash<QString, Summary> summaries_;
    QMap<QString, int> selfCounts_;
    QSet<QString> selected_;
    int countsAsked_ = 0;

    QComboBox* year_ = nullptr;
    QComboBox* month_ = nullptr;
    QComboBox* siteBox_ = nullptr;
    QLabel* siteChip_ = nullptr;
    QLineEdit* search_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* spinner_ = nullptr;
    QWidget* overlay_ = nullptr;
    QWidget* selectionBar_ = nullptr;
    QVBoxLayout* selectionHost_ = nullptr;
    QWidget* rowsHost_ = nullptr;
    QVBoxLayout* rows_ = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
};

} // namespace veltaro
