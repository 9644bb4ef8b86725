/*
 * Shows records filed by month and runs their actions. Month, round, search and ticks live in
 * state_; their setters change it and call refreshBody(), which builds the body anew from state_,
 * setup_ and the loaded records. shown() is the one filter behind the rows, "tick all" and the
 * bulk download. A row action puts a key in state_.running, which disables its button, and takes
 * it out again in both the success and the failure callback. Work sent to a worker thread captures
 * copies of the setup functions and records, not the page.
 */
#pragma once

// The members of MonthListPage<Record> (the class is in month_list_base.h), compiled once
// for every document type in desktop/screens/month_list_pages.cpp. Included anywhere else,
// every list page and its tests would recompile on each edit of this file.
#ifndef VELTARO_LIST_PAGE_MEMBERS
#error "Only desktop/screens/month_list_pages.cpp includes this (DEVELOPING.md, \"List pages\")"
#endif

#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/month_list_base.h"
#include "desktop/widgets/kit/month_list_setup.h"
#include "desktop/widgets/kit/sub_tab_bar.h"
#include "platform/async/async.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <utility>

namespace veltaro {

// The base is initialised before the members, so it reads setup.list before the whole setup is
// moved into setup_.
template <typename Record>
MonthListPage<Record>::MonthListPage(MonthListSetup<Record> setup, QWidget* parent)
    : Base(setup.list, parent), setup_(std::make_unique<const MonthListSetup<Record>>(std::move(setup))),
      state_(MonthListState::thisMonth())
{
}

// Defined here because destroying setup_ needs the complete MonthListSetup, which
// month_list_base.h only declares.
template <typename Record>
MonthListPage<Record>::~MonthListPage() = default;

template <typename Record>
MonthSearchBar* MonthListPage<Record>::monthBar() const
{
    return monthBar_;
}

template <typename Record>
SubTabBar* MonthListPage<Record>::roundTabs() const
{
    return roundTabs_;
}

template <typename Record>
QString MonthListPage<Record>::shownRound() const
{
    // value() answers an empty string for an index outside the list, which covers a page without
    // rounds.
    return setup_->rounds.names.value(round_);
}

template <typename Record>
QList<Record> MonthListPage<Record>::shown() const
{
    // Month and search first, then the round, then the page's own filter; a record has to pass all
    // that are set. Removal keeps the loaded order.
    QList<Record> out = state_.filter(this->records(), setup_->monthOf, setup_->searchKeys);
    if (hasRounds())
        out.removeIf([this](const Record& record) { return setup_->rounds.roundOf(record) != shownRound(); });
    if (setup_->keeps)
        out.removeIf([this](const Record& record) { return !setup_->keeps(record); });
    return out;
}

template <typename Record>
void MonthListPage<Record>::selectRound(int index)
{
    if (!hasRounds() || index < 0 || index >= setup_->rounds.names.size())
        return;
    round_ = index;
    if (roundTabs_)
        roundTabs_->setCurrent(index);
    // Runs for the current round too, so choosing it again also clears the ticks.
    ownFilterChanged();
}

template <typename Record>
void MonthListPage<Record>::setSearch(const QString& text)
{
    if (text == state_.search)
        return;
    state_.search = text;
    refreshBody();
}

template <typename Record>
void MonthListPage<Record>::setTicked(const QString& id, bool ticked)
{
    state_.setTicked(id, ticked);
    refreshBody();
}

template <typename Record>
void MonthListPage<Record>::tickAll(bool ticked)
{
    // Ticks hidden by the search go as well: with A ticked but hidden and B and C shown, ticking
    // all leaves B and C.
    state_.ticked.clear();
    if (ticked)
        for (const Record& record : shown())
            state_.ticked << idOf(record);
    refreshBody();
}

template <typename Record>
void MonthListPage<Record>::downloadTicked()
{
    if (!setup_->tickedDownload.save)
        return;
    // Starts from shown(), so files are saved in the order of the rows, not in the order of
    // ticking, and ticked records the search hides are left out.
    QList<Record> chosen = shown();
    chosen.removeIf([this](const Record& record) { return !state_.ticked.contains(idOf(record)); });
    if (chosen.isEmpty())
        return;
    // The worker gets its own copy of the records and functions. A save that throws is counted
    // inside saveNumbered() and reported by the toast, not by the error callback.
    runAsync(
        this,
        [download = setup_->tickedDownload, chosen] {
            QStringList names;
            for (const Record& record : chosen)
                names << download.name(record);
            return saveNumbered(names, [&](int index, int copy) { return download.save(chosen[index], copy); });
        },
        [this](TickedDownloadRun run) { Toast::show(this, run.toast()); }, [](std::exception_ptr) {});
}

template <typename Record>
void MonthListPage<Record>::deleteTicked()
{
    // The bare action name marks the bulk run. It cannot clash with a single row's key, which has
    // the form "delete:<id>". The question below counts all ticked ids, including those the search
    // hides.
    if (state_.ticked.isEmpty() || state_.running.contains(kDelete))
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"), setup_->texts.deleteTicked.arg(state_.ticked.size()),
                            QStringLiteral("삭제"), ConfirmDialog::Action::destructiveFilled))
        return;
    state_.running.insert(kDelete);
    // The ids are copied when the run starts, so ticks changed meanwhile do not alter what it
    // deletes.
    runAsync(
        this, [ids = state_.ticked, docType = setup_->list.docType] { return deleteTickedIds(ids, docType); },
        [this](TickedDeleteRun run) {
            state_.running.remove(kDelete);
            // Only ids that were really deleted lose their tick. With 1, 2 and 3 ticked and a
            // failure at 2, the ticks on 2 and 3 stay.
            for (const QString& id : std::as_const(run.deleted))
                state_.ticked.removeAll(id);
            if (!run.error.isEmpty() && !setup_->quietTickedDelete)
                Toast::show(this, run.error);
            // Also after a failure, because records before the failing one are already gone.
            this->reload();
            refreshBody();
        },
        [this](std::exception_ptr) { state_.running.remove(kDelete); });
}

template <typename Record>
void MonthListPage<Record>::deleteOne(const Record& record)
{
    const QString id = idOf(record);
    const QString question = setup_->deleteQuestionOf ? setup_->deleteQuestionOf(record) : this->texts_.deleteQuestion;
    // The running check comes first, so a row already being deleted does not raise a second
    // question.
    if (isRunning(kDelete, id)
        || !ConfirmDialog::ask(this, this->texts_.deleteTitle, question, QStringLiteral("삭제"), setup_->deleteAction))
        return;
    const QString key = MonthListState::runKey(kDelete, id);
    setRunning(key, true);
    // Both callbacks clear the key, which enables the row's button again whatever the outcome.
    this->deleteThenShow(
        record,
        [this, key] {
            setRunning(key, false);
            if (!setup_->deletedToast.isEmpty())
                Toast::show(this, setup_->deletedToast);
        },
        [this, key](std::exception_ptr error) {
            setRunning(key, false);
            Toast::showFailure(this, QStringLiteral("삭제"), error);
        });
}

template <typename Record>
void MonthListPage<Record>::copy(const Record& record)
{
    if ((!setup_->copy && !setup_->copySaying) || isRunning(kCopy, idOf(record)))
        return;
    // copySaying wins when both are set. Its answer becomes the toast, while the plain copy below
    // has a fixed text. Either way the list is read again so that the copy can appear.
    if (setup_->copySaying) {
        runRowAction(
            kCopy, idOf(record), [copy = setup_->copySaying, record] { return copy(record); },
            [this](const QString& told) {
                Toast::show(this, told);
                this->reload();
            },
            QStringLiteral("복사"));
        return;
    }
    runRowAction(
        kCopy, idOf(record), [copy = setup_->copy, record] { copy(record); },
        [this] {
            Toast::show(this, QStringLiteral("복사했습니다."));
            this->reload();
        },
        QStringLiteral("복사"));
}

template <typename Record>
void MonthListPage<Record>::downloadPdf(const Record& record)
{
    const QString key = MonthListState::runKey(kPdf, idOf(record));
    // saveFile takes precedence over pdf. While the action is already running this branch is
    // skipped, and the check after it returns.
    if (setup_->saveFile && !state_.running.contains(key)) {
        runRowAction(
            kPdf, idOf(record), [save = setup_->saveFile, record] { return save(record); },
            [this](const QString& path) { Toast::show(this, QStringLiteral("저장됨: ") + path); },
            QStringLiteral("저장"));
        return;
    }
    if (!setup_->pdf || state_.running.contains(key))
        return;
    if (const QString refusal = setup_->pdfRefusal ? setup_->pdfRefusal(record) : QString(); !refusal.isEmpty()) {
        Toast::show(this, refusal);
        return;
    }
    // Set only after the refusal check, so the early returns above have no key to clear.
    setRunning(key, true);
    auto [build, fileName] = setup_->pdf(record);
    DocOutput::saveToChosenFolder(
        this, std::move(build), fileName,
        [this, key](std::optional<QString> path) {
            // An empty path ends the action without a toast; the button is enabled again either
            // way.
            setRunning(key, false);
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this, key](std::exception_ptr error) {
            setRunning(key, false);
            Toast::showFailure(this, setup_->pdfFailureWord, error);
        });
}

template <typename Record>
QWidget* MonthListPage<Record>::buildListFace()
{
    auto* face = new QWidget;
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    if (hasRounds()) {
        // Opens on round_, as the month bar below opens on the kept month and search text, so a
        // face built again shows the same choice.
        roundTabs_ = new SubTabBar(setup_->rounds.names, round_, [this](int index) { selectRound(index); });
        roundTabs_->setObjectName(QStringLiteral("roundTabs"));
        column->addWidget(roundTabs_);
        column->addWidget(DocListKit::divider());
    }
    monthBar_ = DocListKit::monthSearchBar(
        state_.month, [this] { prevMonth(); }, [this] { nextMonth(); }, setup_->texts.searchHint,
        [this](const QString& text) { setSearch(text); }, state_.search);
    column->addWidget(monthBar_);
    column->addWidget(DocListKit::divider());
    // Rows that could not be read belong to no month: shown above whichever is chosen.
    if (QWidget* unreadable = this->buildUnreadable())
        column->addWidget(unreadable);
    auto* bodyHost = new QWidget;
    bodyLayout_ = new QVBoxLayout(bodyHost);
    bodyLayout_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHost, 1);
    // An earlier body was never in this new layout. Forgetting it keeps refreshBody() from trying
    // to remove it from there.
    body_ = nullptr;
    refreshBody();
    return face;
}

template <typename Record>
void MonthListPage<Record>::ownFilterChanged()
{
    // A tick made under the old filter could otherwise stay on a record now out of sight, and
    // deleteTicked() acts on hidden ticks too.
    state_.ticked.clear();
    refreshBody();
}

template <typename Record>
QWidget* MonthListPage<Record>::buildTopBar()
{
    QList<QWidget*> actions = extraTopButtons();
    actions.append(DocListKit::newButton(this->texts_.newLabel, [this] { this->openNew(); }));
    return DocListKit::topBar(actions, this->buildSiteDropdown());
}

template <typename Record>
QString MonthListPage<Record>::idOf(const Record& record) const
{
    return setup_->list.idOf(record);
}

template <typename Record>
bool MonthListPage<Record>::hasRounds() const
{
    return !setup_->rounds.names.isEmpty();
}

template <typename Record>
void MonthListPage<Record>::shiftMonth(int months)
{
    // The state moves first, because the month bar, the body and a possible reload all read the
    // new month from it.
    state_.shiftMonth(months);
    if (monthBar_)
        monthBar_->setMonth(state_.month);
    // Shows the loaded records of the new month at once; a page that loads month by month then
    // also reads again.
    refreshBody();
    if (setup_->readsShownMonth)
        this->reload();
}

template <typename Record>
void MonthListPage<Record>::setRunning(const QString& key, bool running)
{
    if (running)
        state_.running.insert(key);
    else
        state_.running.remove(key);
    // The rebuild is what changes the buttons: buildRow() looks up the running keys when it makes
    // each row.
    refreshBody();
}

template <typename Record>
template <typename Work, typename Done>
void MonthListPage<Record>::runRowAction(const QString& action, const QString& id, Work work, Done done,
                                         const QString& failureWord)
{
    // The key is built once and captured by value, so both callbacks clear exactly what was set
    // here.
    const QString key = MonthListState::runKey(action, id);
    setRunning(key, true);
    // The parameter pack lets one helper serve work that returns nothing, as a plain copy does,
    // and work that returns a value, such as a saved path. The key is cleared before done() runs,
    // so a reload started there finds the row free.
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

template <typename Record>
void MonthListPage<Record>::refreshBody()
{
    // Nothing to fill before the list face exists, and nothing to redraw while a record is edited.
    // The state change is kept, and the next refresh reads it.
    if (!bodyLayout_ || this->isEditing())
        return;
    if (body_) {
        bodyLayout_->removeWidget(body_);
        body_->hide();
        // Deferred because the call often comes from a button inside this body. downloadPdf(), for
        // one, still reads the record held by that row's handler after setRunning() has led here.
        body_->deleteLater();
        this->forgetMessage();
    }
    body_ = buildBody();
    bodyLayout_->addWidget(body_);
    body_->show(); // at once, not on the layout's next pass: the old body is already hidden
}

template <typename Record>
QWidget* MonthListPage<Record>::buildBody()
{
    // Checked before any filtering: without a site the month's empty text would mislead.
    if (!this->hasSites() && !setup_->texts.noSite.isEmpty())
        return this->buildMessage(setup_->texts.noSite);
    const QList<Record> rows = shown();
    if (rows.isEmpty()) {
        const QString empty = setup_->texts.emptyMonth.arg(state_.month.year()).arg(state_.month.month());
        return this->buildMessage(hasRounds() ? shownRound() + QLatin1Char(' ') + empty : empty);
    }
    // Looks at the shown rows only, while the count beside it covers every tick. With 5 ticked and
    // a search showing 2 of them, the box is on and the count says 5; deleting takes 5,
    // downloading 2. The list is not empty here, so all_of() cannot be true for want of rows.
    const bool allTicked =
        std::all_of(rows.cbegin(), rows.cend(), [this](const Record& r) { return state_.ticked.contains(idOf(r)); });
    return DocListKit::selectableList(
        DocListKit::selectionBar(
            allTicked, int(state_.ticked.size()), [this](bool on) { tickAll(on); }, [this] { deleteTicked(); },
            setup_->tickedDownload.save ? std::function<void()>([this] { downloadTicked(); })
                                        : std::function<void()>()),
        DocListKit::listView([this, rows](int i) { return buildRow(rows[i]); }, int(rows.size())));
}

template <typename Record>
QWidget* MonthListPage<Record>::buildRow(const Record& record)
{
    const QString id = idOf(record);
    const DocRowView face = setup_->list.row(record);
    // The handlers hold their own copies of the id and record, so they do not depend on the loaded
    // list, which a reload may replace.
    QWidget* row = DocListKit::row(
        state_.ticked.contains(id), face.title, face.subtitle, [this, id](bool on) { setTicked(id, on); },
        [this, record] { downloadPdf(record); }, [this, record] { copy(record); },
        [this, record] { this->openEditor(record); }, [this, record] { deleteOne(record); });
    // Each action is blocked by its own key, so a running PDF leaves copy and delete of the same
    // row usable.
    DocListKit::enableRowActions(
        row, {.pdf = !isRunning(kPdf, id), .copy = !isRunning(kCopy, id), .remove = !isRunning(kDelete, id)});
    // The button is looked up by object name, and a row without one is left as it is.
    if (!this->offersEditor())
        if (auto* edit = row->findChild<QWidget*>(QStringLiteral("rowEdit")))
            edit->hide();
    return row;
}

} // namespace veltaro
