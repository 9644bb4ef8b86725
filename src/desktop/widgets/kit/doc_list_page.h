/*
 * Carries a typed list page from its first read to its deletes. The constructor queues load(),
 * which reads the sites and then the first site's rows; later reads go through reload() or come
 * with a delete. Reads run on a worker with everything they need captured by value, and their
 * answers return with the counters' values and the rows that could not be read. Reloads and
 * deletes take a number from nextRead(), and only the newest may replace the rows. The unreadable
 * rows are set before the records, because setRecords() presents the page at once.
 */
#pragma once

// The members of DocListPage<Record> (the class is in doc_list_base.h), compiled once for
// every document type in desktop/screens/doc_list_pages.cpp. Included anywhere else, every
// list page and its tests would recompile on each edit of this file.
#ifndef VELTARO_LIST_PAGE_MEMBERS
#error "Only desktop/screens/doc_list_pages.cpp includes this (DEVELOPING.md, \"List pages\")"
#endif

#include "desktop/widgets/kit/doc_list_base.h"
#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/doc_list_setup.h"
#include "desktop/widgets/kit/doc_output.h"
#include "platform/async/async.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/unreadable_rows.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QMetaObject>

#include <utility>

namespace veltaro {

// The base is initialised first and copies what it needs from `setup` before that is moved into
// setup_, which stays unchanged for the page's life. The queued call has the page as its context,
// so it is dropped if the page is destroyed first.
template <typename Record>
DocListPage<Record>::DocListPage(DocListSetup<Record> setup, QWidget* parent)
    : DocListPageBase(setup.texts, {setup.revision, &DocArchiveRefresh::removals()}, parent),
      setup_(std::make_unique<const DocListSetup<Record>>(std::move(setup)))
{
    // Started from the event loop, so a derived page's fetchFor is in place.
    QMetaObject::invokeMethod(
        this, [this] { load(); }, Qt::QueuedConnection);
}

// Defined here because destroying setup_ needs the complete DocListSetup, which the class's header
// only declares.
template <typename Record>
DocListPage<Record>::~DocListPage() = default;

template <typename Record>
void DocListPage<Record>::openEditor(const std::optional<Record>& record)
{
    // Must be set before startEditing(), since buildEditor() reads it; none means a new document.
    // This is the record, not the base's flag of the same name.
    editing_ = record;
    startEditing();
}

template <typename Record>
void DocListPage<Record>::deleteRecord(const Record& record)
{
    if (!ConfirmDialog::ask(this, texts_.deleteTitle, texts_.deleteQuestion))
        return;
    deleteThenShow(record, {},
                   [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

// Deletes and reads the remaining rows in one worker run. Reloads are held from before the run
// until its answer, so both result callbacks must release them; a path that did not would leave
// later raises waiting.
template <typename Record>
void DocListPage<Record>::deleteThenShow(const Record& record, std::function<void()> done,
                                         std::function<void(std::exception_ptr)> failed)
{
    const std::optional<QString> siteId = selectedSiteId();
    // Numbered before the run starts: if a reload holds number 4 and this delete 5, an answer to 4
    // that arrives late is ignored.
    const int read = nextRead();
    struct Shown {
        std::optional<QList<Record>> records; // none: the read failed, the rows shown stay
        QList<UnreadableRow> unreadable;
        QList<int> marks;
    };
    holdReloads();
    runAsync(
        this,
        [docType = setup_->docType, id = setup_->idOf(record), fetch = siteId ? fetchFor(*siteId) : Fetch(),
         marks = revisionReader()] {
            Shown shown;
            DocSourceDelete::deleteDocument(docType, id, [&] {
                // A failed read is swallowed on purpose: the delete must not be reported as failed
                // because of it. `records` then stays empty, which the answer below tells apart
                // from a list with no rows.
                try {
                    UnreadableRows aside;
                    // With no site selected there is nothing to fetch, and the result is a present
                    // but empty list.
                    shown.records = fetch ? fetch() : QList<Record>();
                    shown.unreadable = aside.rows();
                } catch (...) {
                }
            });
            // Read after the delete's raises: they are in the rows read.
            shown.marks = marks();
            return shown;
        },
        [this, read, done = std::move(done)](Shown shown) {
            if (shown.records) {
                // Comes before releaseReloads(), so that the raises caused by this delete count as
                // shown and do not read the rows a second time.
                markShown(shown.marks);
                // Another site may have been chosen while the delete ran; these rows belong to the
                // earlier site and must not replace the newer ones.
                if (isLatestRead(read)) {
                    setUnreadable(std::move(shown.unreadable));
                    setRecords(std::move(*shown.records));
                }
            }
            // A failed read leaves the delete's raises owed: the rows are read again.
            releaseReloads();
            if (done)
                done();
        },
        [this, failed = std::move(failed)](std::exception_ptr error) {
            releaseReloads();
            if (failed)
                failed(error);
        });
}

template <typename Record>
void DocListPage<Record>::outputRecord(const Record& record)
{
    // Does nothing without a selected site or an output function; the site is handed on with the
    // record.
    if (const Site* site = selectedSite(); site && setup_->output) {
        auto [build, fileName] = setup_->output(record, *site);
        DocOutput::run(this, std::move(build), fileName);
    }
}

template <typename Record>
typename DocListPage<Record>::Fetch DocListPage<Record>::fetchFor(const QString& siteId) const
{
    // Captures the list function and the id, not the page, because it runs on the worker thread.
    return [list = setup_->list, siteId] { return list(siteId); };
}

template <typename Record>
void DocListPage<Record>::setRecords(QList<Record> records)
{
    records_ = std::move(records);
    present();
}

template <typename Record>
QWidget* DocListPage<Record>::buildRows()
{
    // The view builds rows later, while scrolling, so it keeps its own list: if records_ shrinks
    // from 50 to 49, index 49 is still valid in this copy. QList shares its data, so the copy is
    // cheap.
    const QList<Record> records = records_;
    return DocListKit::listView([this, records](int index) -> QWidget* { return buildRow(records[index]); },
                                int(records.size()));
}

// Each callback holds its own copy of the record. An action the setup does not offer is passed as
// an empty function, not as one that does nothing, because the row decides by emptiness which
// buttons to show.
template <typename Record>
DocListRow* DocListPage<Record>::buildRow(const Record& record)
{
    DocListRow::Actions actions{
        .open =
            setup_->editor ? std::function<void()>([this, record] { openEditor(record); }) : std::function<void()>(),
        .remove = [this, record] { deleteRecord(record); },
        .output =
            setup_->output ? std::function<void()>([this, record] { outputRecord(record); }) : std::function<void()>(),
        .deleteColor = setup_->deleteColor,
    };
    return new DocListRow(setup_->row(record), std::move(actions));
}

template <typename Record>
void DocListPage<Record>::load()
{
    loadSitesThen([this] {
        // The selected id can be dereferenced here because loadSitesThen() runs this only after
        // selecting the first site.
        runAsync(
            this, [fetch = fetchFor(*selectedSiteId()), marks = revisionReader()] { return readRows(marks, fetch); },
            [this](Read read) {
                markShown(read.marks);
                setUnreadable(std::move(read.unreadable));
                records_ = std::move(read.records);
                setLoading(false);
            },
            [this](std::exception_ptr error) {
                // The page must stop loading on failure too, or it would stay on its loading face.
                Toast::showFailure(this, QStringLiteral("불러오기"), error);
                setLoading(false);
            });
    });
}

template <typename Record>
void DocListPage<Record>::reload()
{
    const std::optional<QString> siteId = selectedSiteId();
    if (!siteId)
        return;
    const int read = nextRead();
    runAsync(
        this, [fetch = fetchFor(*siteId), marks = revisionReader()] { return readRows(marks, fetch); },
        [this, read](Read rows) {
            markShown(rows.marks);
            if (isLatestRead(read)) {
                setUnreadable(std::move(rows.unreadable));
                setRecords(std::move(rows.records));
            }
        },
        [](std::exception_ptr) {
            // A failed reload keeps the list shown before.
        });
}

// Static, so the worker cannot reach the page's members through it.
template <typename Record>
typename DocListPage<Record>::Read DocListPage<Record>::readRows(const std::function<QList<int>()>& marks,
                                                                 const Fetch& fetch)
{
    // Stands before the fetch and is asked after it, so that it covers the rows set aside during
    // that fetch.
    UnreadableRows aside;
    Read read;
    // Taken before the fetch: if the counter is 7 here and rises to 8 during the read, the rows
    // count as of 7 and the raise to 8 still causes another read. Taken afterwards, that change
    // could be missed.
    read.marks = marks();
    read.records = fetch();
    read.unreadable = aside.rows();
    return read;
}

// Works from the id alone, since such a row has no Record to pass to deleteThenShow().
template <typename Record>
void DocListPage<Record>::deleteUnreadable(const QString& id)
{
    holdReloads();
    runAsync(
        this, [docType = setup_->docType, id] { DocSourceDelete::deleteDocument(docType, id); },
        [this] {
            releaseReloads();
            // Takes a newer number than any read the release may have started, so only this answer
            // fills the list.
            reload();
        },
        [this](std::exception_ptr error) {
            releaseReloads();
            Toast::showFailure(this, QStringLiteral("삭제"), error);
        });
}

template <typename Record>
void DocListPage<Record>::forgetEditing()
{
    editing_.reset();
}

template <typename Record>
bool DocListPage<Record>::offersEditor() const
{
    return bool(setup_->editor);
}

// Gives null without a site or an editor function. The editor receives editing_, which is none for
// a new document, and a callback that leads back to the list.
template <typename Record>
QWidget* DocListPage<Record>::buildEditor()
{
    const Site* site = selectedSite();
    if (!site || !setup_->editor)
        return nullptr;
    return setup_->editor(*site, editing_, [this] { closeEditor(); });
}

} // namespace veltaro
