#pragma once

#include "desktop/widgets/core/doc_list_page.h"
#include "models/risk/ra_meeting.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QStringList>

class QVBoxLayout;

namespace veltaro {

class MonthSearchBar;

// The risk-assessment meetings of the scoped site, month by month, with a search, ticks for
// "선택 삭제", and per row "PDF", "복사", "수정" and "삭제". The editor is shown in place of
// the list.
class RaMeetingTab : public DocListPage<RaMeetingLog> {
    Q_OBJECT
public:
    explicit RaMeetingTab(QWidget* parent = nullptr);
    ~RaMeetingTab() override;

    QDate shownMonth() const { return month_; }
    QString searchText() const { return search_; }
    const QStringList& tickedIds() const { return ticked_; }
    MonthSearchBar* monthBar() const { return monthBar_; }
    // The meetings listed under the shown month and search, in loaded order.
    QList<RaMeetingLog> filtered() const;

    void prevMonth();
    void nextMonth();
    void setSearch(const QString& text);
    void setTicked(const QString& id, bool ticked);
    void toggleAll(bool ticked);
    void copy(const RaMeetingLog& meeting);
    void deleteOne(const RaMeetingLog& meeting);
    void deleteChecked();
    void downloadOne(const RaMeetingLog& meeting);
    // A row action of the meeting that is running (its button is disabled meanwhile).
    bool isRunning(const QString& action, const QString& id) const;

    // "yyyy.MM.dd"
    static QString ymd(const QDate& date);
    // Work type, time, "참석 n명" and the date, the present ones joined by "   ·   ".
    static QString meta(const RaMeetingLog& meeting);
    // The meetings dated in `month` whose six searched texts hold `search` (any case).
    static QList<RaMeetingLog> filter(const QList<RaMeetingLog>& meetings, QDate month, const QString& search);

protected:
    QWidget* buildListFace() override;

private:
    void refreshBody();
    QWidget* buildBody();
    QWidget* buildMeetingRow(const RaMeetingLog& meeting);
    void shiftMonth(int months);
    // Runs `work` off the UI thread with the row's action disabled until it answers.
    template <typename Work, typename Done>
    void runRowAction(const QString& action, const QString& id, Work work, Done done, const QString& failureWord);

    QDate month_;
    QString search_;
    QStringList ticked_;
    QSet<QString> running_;
    QPointer<MonthSearchBar> monthBar_;
    QPointer<QVBoxLayout> bodyLayout_;
    QPointer<QWidget> body_;
};

} // namespace veltaro
