#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/risk/ra_line_items.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// "위험요인·대책 차출": up to `maxPicks` lines of the site's ad-hoc hazard pool. Picks are
// held by position, so a search never drops them; the answer is in pool order.
class SusiPickDialog : public FormDialog {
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

// Reads the site's ad-hoc pool, asks with SusiPickDialog and hands over the picks (never
// empty). Toasts "수시 항목 불러오기 실패: ..." or "이 현장의 수시 위험성평가 항목이 없습니다.";
// a cancel hands over nothing.
void pickSusiItems(QWidget* page, const QString& siteId, int maxPicks, std::function<void(QList<RaSusiItem>)> onPicked);

} // namespace veltaro
