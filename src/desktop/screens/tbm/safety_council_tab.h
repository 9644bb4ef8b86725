#pragma once

#include "desktop/widgets/core/doc_list_page.h"
#include "models/tbm/safety_council.h"
#include "services/tbm/safety_council_pdf.h"

#include <QDate>
#include <QPointer>
#include <QStringList>

namespace veltaro {

class MonthSearchBar;

// The safety council minutes of the site in scope, one month at a time with a search; new
// minutes, edit, copy, PDF, and deleting one or the ticked sets. The editor is shown in
// the list's place.
class SafetyCouncilTab : public DocListPage<SafetyCouncilLog> {
    Q_OBJECT
public:
    static inline const QString& docType = SafetyCouncilPdf::docType;

    explicit SafetyCouncilTab(QWidget* parent = nullptr);

    // The minutes of `month` (any day of it) whose search line holds `search`, in list order.
    static QList<SafetyCouncilLog> shownIn(const QList<SafetyCouncilLog>& logs, QDate month, const QString& search);
    // "제 7 차   ·   14:00~14:40   ·   참석 12명   ·   2025.03.04", each part only when present.
    static QString subtitle(const SafetyCouncilLog& log);

    QDate month() const { return month_; }
    const QStringList& selection() const { return selection_; }
    QList<SafetyCouncilLog> shownLogs() const { return shownIn(records(), month_, search_); }
    MonthSearchBar* monthBar() const { return monthBar_; }

    void showPreviousMonth() { moveMonth(-1); }
    void showNextMonth() { moveMonth(1); }
    void setSearch(const QString& text);
    void setTicked(const QString& id, bool ticked);
    void tickAll(bool ticked);
    // One confirmation, then every selected set in selection order. A failure stops the run,
    // says so and reloads; the sets not deleted stay selected.
    void deleteSelected();
    // Stores a copy dated today with the same rows (attendees without signatures).
    void copyLog(const SafetyCouncilLog& log);
    void downloadPdf(const SafetyCouncilLog& log);

protected:
    QWidget* buildListFace() override;

private:
    void moveMonth(int months);
    void refreshResults();
    QWidget* buildResults();
    QWidget* buildRow(const SafetyCouncilLog& log);

    QDate month_;
    QString search_;
    QStringList selection_;
    QPointer<MonthSearchBar> monthBar_;
    QPointer<QWidget> results_;
};

} // namespace veltaro
