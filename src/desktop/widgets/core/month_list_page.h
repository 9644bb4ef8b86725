#pragma once

#include "desktop/widgets/core/doc_list_page.h"
#include "desktop/widgets/core/sub_tab_bar.h"
#include "platform/clock/clock.h"

#include <QDate>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QStringList>
#include <QVBoxLayout>

#include <exception>


namespace veltaro {

// The texts a month list adds to DocListTexts.
struct MonthListTexts {
    QString searchHint;    // "회의명·공종 검색"
    QString emptyMonth;    // "%1년 %2월에 작성한 위험성평가 회의록이 없습니다." (year, month)
    QString deleteTicked;  // "선택한 %1개 위험성평가 회의록을 삭제할까요?" (count)
    // The body's text while the account sees no site (the top row stays); empty: emptyMonth.
    QString noSite;
};

// The round tabs of a month list ("총괄분", "1차분", ...) between its top row and its month
// bar: the chosen round filters the rows and leads the empty text ("총괄분 2025년 3월 ...").
// Off without names.
template <typename Record>
struct MonthListRounds {
    QStringList names;
    std::function<QString(const Record&)> roundOf;
};

// The selection bar's "PDF 다운로드", offered when `save` is given: the ticked rows the search
// shows, one after another (worker thread). `save` writes a record's file as the `copy`-th
// of its `name` in this run (0: the name itself, then "(1)", "(2)", ...), so one record's file
// never replaces another's, and answers the path.
template <typename Record>
struct MonthListDownload {
    std::function<QString(const Record&)> name;
    std::function<QString(const Record&, int copy)> save;
};

// A month list is a DocListSetup (its `row` gives each row's title and subtitle) and:
template <typename Record>
struct MonthListSetup {
    DocListSetup<Record> list;
    MonthListTexts texts;
    // The date that files a record under its month; none: listed in no month.
    std::function<std::optional<QDate>(const Record&)> monthOf;
    // The texts a search looks in (lower-cased, joined by spaces).
    std::function<QStringList(const Record&)> searchKeys;
    // "복사": stores a copy (worker thread).
    std::function<void(const Record&)> copy;
    // "PDF": the builder (worker thread) and the file name, saved into a chosen folder.
    std::function<std::pair<DocOutput::Build, QString>(const Record&)> pdf;
    // A record "PDF" cannot be made of: the toast, before any folder is asked for; empty: none.
    std::function<QString(const Record&)> pdfRefusal;
    // The failure toast of "PDF": "<word> 실패: ...".
    QString pdfFailureWord = QStringLiteral("저장");
    // Or "PDF" writes the file itself where its document keeps it (worker thread) and answers
    // the path: no folder dialog.
    std::function<QString(const Record&)> saveFile;
    // The question of a row's "삭제" naming the record; the list's deleteQuestion without one.
    std::function<QString(const Record&)> deleteQuestionOf;
    // Shown after a row's delete; nothing when empty.
    QString deletedToast;
    // "선택 삭제" stops at a failure without a toast.
    bool quietTickedDelete = false;
    // The "삭제" button of a row's delete question.
    ConfirmDialog::Action deleteAction = ConfirmDialog::Action::destructive;
    // A filter of the page's own beside month and search (a kind picked on the page); none:
    // every record of the month.
    std::function<bool(const Record&)> keeps;
    MonthListRounds<Record> rounds;
    MonthListDownload<Record> tickedDownload;
};

// The untyped state of a month list: the month shown, the search text, the ticked ids in
// the order they were ticked, and the row actions under way.
class MonthListState {
public:
    explicit MonthListState(QDate today) : month(today.year(), today.month(), 1) {}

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

    QDate month;  // the first day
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
TickedDeleteRun deleteTickedIds(const QStringList& ids, const std::function<void(const QString&)>& softDelete,
                                const QString& docType);

// The list page of a document type filed by month: the site drop-down and "새 ...", the month
// bar with its steps and search, then the selection bar ("전체선택", "n개 선택됨",
// "선택 삭제") over rows with a tick, "PDF", "복사", "수정" and "삭제", or the month's empty
// text. Ticks survive a search and a site change and clear on a month change; month and
// search only filter the loaded records.
template <typename Record>
class MonthListPage : public DocListPage<Record> {
public:
    using Base = DocListPage<Record>;

    QDate shownMonth() const { return state_.month; }
    QString searchText() const { return state_.search; }
    const QStringList& tickedIds() const { return state_.ticked; }
    MonthSearchBar* monthBar() const { return monthBar_; }
    SubTabBar* roundTabs() const { return roundTabs_; }
    int roundIndex() const { return round_; }
    // The chosen round's name; empty without round tabs.
    QString shownRound() const { return setup_.rounds.names.value(round_); }
    // The loaded records of the shown month (and round) that match the search, in loaded order.
    QList<Record> shown() const
    {
        QList<Record> out = state_.filter(this->records(), setup_.monthOf, setup_.searchKeys);
        if (hasRounds())
            out.removeIf([this](const Record& record) { return setup_.rounds.roundOf(record) != shownRound(); });
        if (setup_.keeps)
            out.removeIf([this](const Record& record) { return !setup_.keeps(record); });
        return out;
    }
    // A row action ("pdf", "copy", "delete") of the record that is under way.
    bool isRunning(const QString& action, const QString& id) const
    {
        return state_.running.contains(MonthListState::runKey(action, id));
    }

    // Another round clears the ticks, as another month does.
    void selectRound(int index)
    {
        if (!hasRounds() || index < 0 || index >= setup_.rounds.names.size())
            return;
        round_ = index;
        if (roundTabs_)
            roundTabs_->setCurrent(index);
        ownFilterChanged();
    }

    void prevMonth() { shiftMonth(-1); }
    void nextMonth() { shiftMonth(1); }
    void setSearch(const QString& text)
    {
        if (text == state_.search)
            return;
        state_.search = text;
        refreshBody();
    }
    void setTicked(const QString& id, bool ticked)
    {
        state_.setTicked(id, ticked);
        refreshBody();
    }
    // Clears the ticks; `ticked` then ticks every row shown.
    void tickAll(bool ticked)
    {
        state_.ticked.clear();
        if (ticked)
            for (const Record& record : shown())
                state_.ticked << idOf(record);
        refreshBody();
    }

    // The ticked records the search shows, saved one after another; the ticks stay.
    void downloadTicked()
    {
        if (!setup_.tickedDownload.save)
            return;
        QList<Record> chosen = shown();
        chosen.removeIf([this](const Record& record) { return !state_.ticked.contains(idOf(record)); });
        if (chosen.isEmpty())
            return;
        runAsync(
            this,
            [download = setup_.tickedDownload, chosen] {
                QStringList names;
                for (const Record& record : chosen)
                    names << download.name(record);
                return saveNumbered(names, [&](int index, int copy) { return download.save(chosen[index], copy); });
            },
            [this](TickedDownloadRun run) { Toast::show(this, run.toast()); }, [](std::exception_ptr) {});
    }

    // One question, then every ticked record in tick order, hidden ones included. The first
    // failure stops the run with "삭제 실패: ..."; the records not deleted stay ticked.
    void deleteTicked()
    {
        if (state_.ticked.isEmpty() || state_.running.contains(kDelete))
            return;
        if (!ConfirmDialog::ask(this, QStringLiteral("삭제"), setup_.texts.deleteTicked.arg(state_.ticked.size()),
                                QStringLiteral("삭제"), ConfirmDialog::Action::destructiveFilled))
            return;
        state_.running.insert(kDelete);
        runAsync(
            this,
            [ids = state_.ticked, softDelete = setup_.list.softDelete, docType = setup_.list.docType] {
                return deleteTickedIds(ids, softDelete, docType);
            },
            [this](TickedDeleteRun run) {
                state_.running.remove(kDelete);
                for (const QString& id : std::as_const(run.deleted))
                    state_.ticked.removeAll(id);
                if (!run.error.isEmpty() && !setup_.quietTickedDelete)
                    Toast::show(this, run.error);
                this->reload();
                refreshBody();
            },
            [this](std::exception_ptr) { state_.running.remove(kDelete); });
    }

    void deleteOne(const Record& record)
    {
        const QString id = idOf(record);
        const QString question =
            setup_.deleteQuestionOf ? setup_.deleteQuestionOf(record) : this->texts_.deleteQuestion;
        if (isRunning(kDelete, id)
            || !ConfirmDialog::ask(this, this->texts_.deleteTitle, question, QStringLiteral("삭제"), setup_.deleteAction))
            return;
        runRowAction(
            kDelete, id,
            [softDelete = setup_.list.softDelete, docType = setup_.list.docType, id] {
                softDelete(id);
                DocumentArchiveService::remove(docType, id);
            },
            [this] {
                if (!setup_.deletedToast.isEmpty())
                    Toast::show(this, setup_.deletedToast);
                this->reload();
            },
            QStringLiteral("삭제"));
    }

    void copy(const Record& record)
    {
        if (!setup_.copy || isRunning(kCopy, idOf(record)))
            return;
        runRowAction(
            kCopy, idOf(record), [copy = setup_.copy, record] { copy(record); },
            [this] {
                Toast::show(this, QStringLiteral("복사했습니다."));
                this->reload();
            },
            QStringLiteral("복사"));
    }

    void downloadPdf(const Record& record)
    {
        const QString key = MonthListState::runKey(kPdf, idOf(record));
        if (setup_.saveFile && !state_.running.contains(key)) {
            runRowAction(
                kPdf, idOf(record), [save = setup_.saveFile, record] { return save(record); },
                [this](const QString& path) { Toast::show(this, QStringLiteral("저장됨: ") + path); },
                QStringLiteral("저장"));
            return;
        }
        if (!setup_.pdf || state_.running.contains(key))
            return;
        if (const QString refusal = setup_.pdfRefusal ? setup_.pdfRefusal(record) : QString(); !refusal.isEmpty()) {
            Toast::show(this, refusal);
            return;
        }
        setRunning(key, true);
        auto [build, fileName] = setup_.pdf(record);
        DocOutput::saveToChosenFolder(
            this, std::move(build), fileName,
            [this, key](std::optional<QString> path) {
                setRunning(key, false);
                if (path)
                    Toast::show(this, QStringLiteral("저장됨: ") + *path);
            },
            [this, key](std::exception_ptr error) {
                setRunning(key, false);
                Toast::showFailure(this, setup_.pdfFailureWord, error);
            });
    }

protected:
    explicit MonthListPage(MonthListSetup<Record> setup, QWidget* parent = nullptr)
        : Base(setup.list, parent), setup_(std::move(setup)), state_(Clock::instance().today())
    {
    }

    // Buttons of the page's own, before the new button.
    virtual QList<QWidget*> extraTopButtons() { return {}; }

    QWidget* buildListFace() override
    {
        auto* face = new QWidget;
        auto* column = new QVBoxLayout(face);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        column->addWidget(buildTopBar());
        if (hasRounds()) {
            roundTabs_ = new SubTabBar(setup_.rounds.names, round_, [this](int index) { selectRound(index); });
            roundTabs_->setObjectName(QStringLiteral("roundTabs"));
            column->addWidget(roundTabs_);
            column->addWidget(DocListKit::divider());
        }
        monthBar_ = DocListKit::monthSearchBar(
            state_.month, [this] { prevMonth(); }, [this] { nextMonth(); }, setup_.texts.searchHint,
            [this](const QString& text) { setSearch(text); }, state_.search);
        column->addWidget(monthBar_);
        column->addWidget(DocListKit::divider());
        auto* bodyHost = new QWidget;
        bodyLayout_ = new QVBoxLayout(bodyHost);
        bodyLayout_->setContentsMargins(0, 0, 0, 0);
        column->addWidget(bodyHost, 1);
        body_ = nullptr;
        refreshBody();
        return face;
    }

    // The page's own filter (`keeps`) changed: the ticks clear as on a month change.
    void ownFilterChanged()
    {
        state_.ticked.clear();
        refreshBody();
    }

    // "현장" with the site drop-down and the new button; a page with a top row of its own
    // overrides it.
    virtual QWidget* buildTopBar()
    {
        QList<QWidget*> actions = extraTopButtons();
        actions.append(DocListKit::newButton(this->texts_.newLabel, [this] { this->openNew(); }));
        return DocListKit::topBar(actions, this->buildSiteDropdown());
    }

private:
    static inline const QString kCopy = QStringLiteral("copy");
    static inline const QString kDelete = QStringLiteral("delete");
    static inline const QString kPdf = QStringLiteral("pdf");

    QString idOf(const Record& record) const { return setup_.list.idOf(record); }
    bool hasRounds() const { return !setup_.rounds.names.isEmpty(); }

    void shiftMonth(int months)
    {
        state_.shiftMonth(months);
        if (monthBar_)
            monthBar_->setMonth(state_.month);
        refreshBody();
    }

    void setRunning(const QString& key, bool running)
    {
        if (running)
            state_.running.insert(key);
        else
            state_.running.remove(key);
        refreshBody();
    }

    // Runs `work` off the UI thread with the row's action disabled until it answers.
    template <typename Work, typename Done>
    void runRowAction(const QString& action, const QString& id, Work work, Done done, const QString& failureWord)
    {
        const QString key = MonthListState::runKey(action, id);
        setRunning(key, true);
        runAsync(
            this, std::move(work),
            [this, key, done](auto... result) {
                setRunning(key, false);
                done(std::move(result)...);
            },
            [this, key, failureWord](std::exception_ptr error) {
                setRunning(key, false);
                Toast::showFailure(this, failureWord, error);
            });
    }

    void refreshBody()
    {
        if (!bodyLayout_ || this->isEditing())
            return;
        if (body_) {
            bodyLayout_->removeWidget(body_);
            body_->hide();
            body_->deleteLater();
            this->forgetMessage();
        }
        body_ = buildBody();
        bodyLayout_->addWidget(body_);
        body_->show();  // at once, not on the layout's next pass: the old body is already hidden
    }

    QWidget* buildBody()
    {
        if (this->sites().isEmpty() && !setup_.texts.noSite.isEmpty())
            return this->buildMessage(setup_.texts.noSite);
        const QList<Record> rows = shown();
        if (rows.isEmpty()) {
            const QString empty = setup_.texts.emptyMonth.arg(state_.month.year()).arg(state_.month.month());
            return this->buildMessage(hasRounds() ? shownRound() + QLatin1Char(' ') + empty : empty);
        }
        const bool allTicked = std::all_of(rows.cbegin(), rows.cend(),
                                           [this](const Record& r) { return state_.ticked.contains(idOf(r)); });
        return DocListKit::selectableList(
            DocListKit::selectionBar(allTicked, int(state_.ticked.size()), [this](bool on) { tickAll(on); },
                                     [this] { deleteTicked(); },
                                     setup_.tickedDownload.save ? std::function<void()>([this] { downloadTicked(); })
                                                                : std::function<void()>()),
            DocListKit::listView([this, rows](int i) { return buildRow(rows[i]); }, int(rows.size())));
    }

    QWidget* buildRow(const Record& record)
    {
        const QString id = idOf(record);
        const DocRowView face = setup_.list.row(record);
        QWidget* row = DocListKit::row(
            state_.ticked.contains(id), face.title, face.subtitle, [this, id](bool on) { setTicked(id, on); },
            [this, record] { downloadPdf(record); }, [this, record] { copy(record); },
            [this, record] { this->openEditor(record); }, [this, record] { deleteOne(record); });
        DocListKit::enableRowActions(row, {.pdf = !isRunning(kPdf, id), .copy = !isRunning(kCopy, id),
                                           .remove = !isRunning(kDelete, id)});
        if (!this->offersEditor())
            if (auto* edit = row->findChild<QWidget*>(QStringLiteral("rowEdit")))
                edit->hide();
        return row;
    }

    MonthListSetup<Record> setup_;
    MonthListState state_;
    int round_ = 0;
    QPointer<SubTabBar> roundTabs_;
    QPointer<MonthSearchBar> monthBar_;
    QPointer<QVBoxLayout> bodyLayout_;
    QPointer<QWidget> body_;
};

} // namespace veltaro
