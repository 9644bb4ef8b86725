#pragma once

#include "models/risk/risk_assessment.h"
#include "models/tbm/tbm.h"

#include <QDate>
#include <QDialog>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "위험요인·대책 차출": up to `maxPicks` lines of the site's ad-hoc hazard pool. Picks are
// held by position, so a search never drops them; the answer is in pool order.
class SusiPickDialog : public QDialog {
    Q_OBJECT
public:
    SusiPickDialog(QList<RaSusiItem> pool, int maxPicks, QWidget* parent = nullptr);

    // Exact, case-sensitive substring of "rep sub hazard measure"; a blank query passes all.
    static bool passes(const RaSusiItem& line, const QString& query);

    void setSearch(const QString& text);
    // Ticks or clears pool line `index`; a tick beyond the maximum is ignored.
    void setPicked(int index, bool picked);
    bool isPicked(int index) const { return picked_.contains(index); }
    QList<int> shownIndexes() const;
    QList<RaSusiItem> chosen() const;

    QLabel* countLabel() const { return count_; }
    QPushButton* confirmButton() const { return confirm_; }
    QLineEdit* searchField() const { return search_; }

private:
    void rebuild();
    void refreshCount();

    QList<RaSusiItem> pool_;
    int max_;
    QSet<int> picked_;
    QList<QPair<int, QCheckBox*>> boxes_;
    QLabel* count_;
    QLineEdit* search_;
    QVBoxLayout* rows_;
    QPushButton* confirm_;
};

// "TBM 일지 복사": one log of the site, chosen day by day. The logs are read once.
class TbmCopyDialog : public QDialog {
    Q_OBJECT
public:
    TbmCopyDialog(const QString& siteId, QWidget* parent = nullptr);

    // "2024-05-01 (수)"
    static QString dayText(const QDate& day);

    bool isLoading() const { return loading_; }
    QDate shownDay() const { return day_; }
    void moveDay(int days);
    // The logs of the shown day, in list order.
    QList<TbmLog> dayLogs() const;
    void select(const QString& logId, bool selected);
    std::optional<TbmLog> chosen() const;

    QPushButton* previousButton() const { return previous_; }
    QPushButton* nextButton() const { return next_; }
    QPushButton* copyButton() const { return copy_; }
    QLabel* dayLabel() const { return dayLabel_; }
    QString bodyText() const;

signals:
    void loaded();

private:
    void rebuild();

    bool loading_ = true;
    QString error_;
    QList<TbmLog> logs_;
    QDate day_;
    std::optional<QString> selected_;
    QPushButton* previous_;
    QPushButton* next_;
    QLabel* dayLabel_;
    QVBoxLayout* body_;
    QPushButton* copy_;
};

} // namespace veltaro
