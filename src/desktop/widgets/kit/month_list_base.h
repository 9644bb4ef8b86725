#pragma once

// What the sources that show or drive a month list need. How a month list works is in
// month_list_page.h, compiled once for every document type (desktop/screens/month_list_pages.cpp).

#include "desktop/widgets/kit/doc_list_base.h"

#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QVBoxLayout>

#include <functional>
#include <optional>

namespace veltaro {

class MonthSearchBar;
class SubTabBar;

// The texts a month list adds to DocListTexts.
struct MonthListTexts {
    QString searchHint;   // "회의명·공종 검색"
    QString emptyMonth;   // "%1년 %2월에 작성한 위험성평가 회의록이 없습니다." (year, month)
    QString deleteTicked; // "선택한 %1개 위험성평가 회의록을 삭제할까요?" (count)
    // The body's text while the account sees no site (the top row stays); empty: emptyMonth.
    QString noSite;
};

// The untyped state of a month list: the month shown, the search text, the ticked ids in
// the order they were ticked, and the row actions under way.
class MonthListState {
public:
    explicit MonthListState(QDate today) : month(today.year(), today.month(), 1) {}
    // The month of the clock's day, where a list opens.
    static MonthListState thisMonth();

    // Whether a record of that date and those search keys is listed.
    bool shows(const std::optional<QDate>& date, const QStringList& keys) const;
    // Another month clears the ticks.
    void shiftMonth(int months);
    void setTicked(const QString& id, bool ticked);
    // The records that shows() lists, in their order.
    template <typename Record, typename MonthOf, typename SearchKeys>
    QList<Record> filter(const QList<Record>& records, const MonthOf& monthOf, const SearchKeys& searchKeys) const
    {
        QList<Record> out;
        for (const Record& record : records)
            if (shows(monthOf(record), searchKeys(record)))
                out << record;
        return out;
    }

    static QString runKey(const QString& action, const QString& id) { return action + QLatin1Char(':') + id; }

    QDate month; // the first day
    QString search;
    QStringList ticked;
    QSet<QString> running;
};

// What a multi-download saved: "2개 저장 / 1개 실패", or "2개 저장 완료 · 위치: <last path>".
struct TickedDownloadRun {
    int saved = 0;
    int failed = 0;
    QString lastPath;
    QString toast() const;
};
// Saves the files named `names` one after another with `save(index, copy)`, `copy` counting
// the earlier files of the same name; a failure counts and the run goes on.
TickedDownloadRun saveNumbered(const QStringList& names, const std::function<QString(int index, int copy)>& save);

// What a bulk delete got through before it stopped; `error` is the toast, empty when none.
struct TickedDeleteRun {
    QStringList deleted;
    QString error;
};
// Soft-deletes `ids` one after another, each followed by its archive entry's removal; the
// first failure ends the run.
TickedDeleteRun deleteTickedIds(const QStringList& ids, const QString& docType);

// How a month list of `Record`s is set up (month_list_setup.h).
template <typename Record>
struct MonthListSetup;

// The list page of a document type filed by month: the site drop-down and "새 ...", the month
// bar with its steps and search, then the selection bar ("전체선택", "n개 선택됨",
// "선택 삭제") over rows with a tick, "PDF", "복사", "수정" and "삭제", or the month's empty
// text. Ticks survive a search and a site change and clear on a month change; month and
// search only filter the loaded records. The members are defined in month_list_page.h.
template <typename Record>
class MonthListPage : public DocListPage<Record> {
public:
    using Base = DocListPage<Record>;

    ~MonthListPage() override;

    QDate shownMonth() const { return state_.month; }
    QString searchText() const { return state_.search; }
    const QStringList& tickedIds() const { return state_.ticked; }
    MonthSearchBar* monthBar() const;
    SubTabBar* roundTabs() const;
    int roundIndex() const { return round_; }
    // The chosen round's name; empty without round tabs.
    QString shownRound() const;
    // The loaded records of the shown month (and round) that match the search, in loaded order.
    QList<Record> shown() const;
    // A row action ("pdf", "copy", "delete") of the record that is under way.
    bool isRunning(const QString& action, const QString& id) const
    {
        return state_.running.contains(MonthListState::runKey(action, id));
    }

    // Another round clears the ticks, as another month does.
    void selectRound(int index);

    void prevMonth() { shiftMonth(-1); }
    void nextMonth() { shiftMonth(1); }
    void setSearch(const QString& text);
    void setTicked(const QString& id, bool ticked);
    // Clears the ticks; `ticked` then ticks every row shown.
    void tickAll(bool ticked);

    // The ticked records the search shows, saved one after another; the ticks stay.
    void downloadTicked();
    // One question, then every ticked record in tick order, hidden ones included. The first
    // failure stops the run with "삭제 실패: ..."; the records not deleted stay ticked.
    void deleteTicked();
    void deleteOne(const Record& record);
    void copy(const Record& record);
    void downloadPdf(const Record& record);

protected:
    explicit MonthListPage(MonthListSetup<Record> setup, QWidget* parent = nullptr);

    // Buttons of the page's own, before the new button.
    virtual QList<QWidget*> extraTopButtons() { return {}; }

    QWidget* buildListFace() override;

    // The page's own filter (`keeps`) changed: the ticks clear as on a month change.
    void ownFilterChanged();

    // "현장" with the site drop-down and the new button; a page with a top row of its own
    // overrides it.
    virtual QWidget* buildTopBar();

private:
    static inline const QString kCopy = QStringLiteral("copy");
    static inline const QString kDelete = QStringLiteral("delete");
    static inline const QString kPdf = QStringLiteral("pdf");

    QString idOf(const Record& record) const;
    bool hasRounds() const;
    void shiftMonth(int months);
    void setRunning(const QString& key, bool running);
    // Runs `work` off the UI thread with the row's action disabled until it answers.
    template <typename Work, typename Done>
    void runRowAction(const QString& action, const QString& id, Work work, Done done, const QString& failureWord);
    void refreshBody();
    QWidget* buildBody();
    QWidget* buildRow(const Record& record);

    std::unique_ptr<const MonthListSetup<Record>> setup_;
    MonthListState state_;
    int round_ = 0;
    QPointer<SubTabBar> roundTabs_;
    QPointer<MonthSearchBar> monthBar_;
    QPointer<QVBoxLayout> bodyLayout_;
    QPointer<QWidget> body_;
};

} // namespace veltaro
