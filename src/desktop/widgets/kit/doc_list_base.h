#pragma once

// What the sources that show or drive a document list need: the row, the texts, the untyped
// page and the typed page's class. How a typed page works is in doc_list_page.h, compiled
// once for every document type (desktop/screens/doc_list_pages.cpp), so an edit there
// recompiles that one file and none of the screens and tests that include this header.

#include "services/kit/unreadable_row.h"

#include <QColor>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QToolButton;
class QVBoxLayout;

namespace veltaro {

class RevisionCounter;
struct Site;

// The colour of a row's "삭제" unless its page says otherwise: the error colour.
QColor docListDeleteColor();

// What one row of a standard document list shows.
struct DocRowView {
    QString icon; // file name under :/icons/, e.g. "photo_library"
    QString title;
    QString subtitle;
};

// One row of a standard document list: icon, title over subtitle, and at the right "출력"
// (when offered), "편집" (when the row opens) and "삭제". A click on the row opens it like "편집".
class DocListRow : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> open; // no "편집" and no click when empty
        std::function<void()> remove;
        std::function<void()> output; // no "출력" button when empty
        QColor deleteColor = docListDeleteColor();
    };
    DocListRow(const DocRowView& view, Actions actions, QWidget* parent = nullptr);

    QString titleText() const;
    QString subtitleText() const;
    QToolButton* outputButton() const { return output_; }
    QToolButton* editButton() const { return edit_; }
    QToolButton* deleteButton() const { return delete_; }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> onOpen_;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* output_ = nullptr;
    QToolButton* edit_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// The fixed texts of a document list.
struct DocListTexts {
    QString newLabel;       // "새 사진대지"
    QString emptyText;      // "작성한 사진대지가 없습니다."
    QString deleteTitle;    // "사진대지 삭제"
    QString deleteQuestion; // "이 사진대지를 삭제할까요?"
    QString noSiteText = QStringLiteral("먼저 현장을 등록하세요.");
    QString pickSiteFirst = QStringLiteral("먼저 현장을 선택하세요.");
};

// The untyped half of DocListPage: the scoped sites, the page's faces (loading, no site,
// editor, list) and the reload triggers. Document lists derive from DocListPage<Record>.
class DocListPageBase : public QWidget {
    Q_OBJECT
public:
    ~DocListPageBase() override;

    bool isLoading() const { return loading_; }
    bool isEditing() const { return editing_; }
    const QList<Site>& sites() const { return sites_; }
    bool hasSites() const;
    std::optional<QString> selectedSiteId() const { return selectedSiteId_; }
    // The selected one of sites(); null when none is (valid until the sites are read again).
    const Site* selectedSite() const;
    QWidget* editor() const { return editor_; }
    QComboBox* siteDropdown() const { return siteDropdown_; }
    QLabel* countLabel() const { return countLabel_; }
    QList<DocListRow*> rows() const;
    // The text shown in place of the list (no sites, no rows); empty when there is none.
    QString messageText() const;
    // The rows of the last read that could not be read: shown marked above the list.
    const QList<UnreadableRow>& unreadable() const { return unreadable_; }

    // Makes the site at `index` of sites() the selected one and reads its rows again.
    void selectSite(int index);
    // The editor for a new document; without a selected site only a toast.
    void openNew();
    // Back from the editor to the list, which is read again.
    void closeEditor();

protected:
    DocListPageBase(DocListTexts texts, QList<RevisionCounter*> revisions, QWidget* parent);

    // The standard list face: "현장" with the site drop-down and the new button, the count
    // ("3건"), then the rows or the empty text. Override for another face.
    virtual QWidget* buildListFace();
    // The rows of the standard face (only called when there are rows).
    virtual QWidget* buildRows() = 0;
    virtual int recordCount() const = 0;
    // Reads the scoped sites and the first one's rows (start-up) or the selected site's rows.
    virtual void load() = 0;
    virtual void reload() = 0;
    // The editor of the record being edited (none: a new one); nullptr shows nothing.
    virtual QWidget* buildEditor() = 0;
    // Whether the page has an editor: without one there is no new button and rows do not open.
    virtual bool offersEditor() const = 0;
    // Whether the list face (with its empty texts) stands even when the account sees no site;
    // otherwise the page says noSiteText.
    virtual bool listsWithoutSite() const { return false; }

    // Forgets the record being edited: the next editor is for a new document.
    virtual void forgetEditing() = 0;
    // "삭제" of a row that could not be read (asked first), by its id.
    virtual void deleteUnreadable(const QString& id) = 0;
    void setUnreadable(QList<UnreadableRow> rows) { unreadable_ = std::move(rows); }
    // The marked rows of unreadable(), each with "보기" (why it cannot be opened) and "삭제";
    // nullptr when every row was read.
    QWidget* buildUnreadable();
    // Shows buildEditor() in place of the list.
    void startEditing();
    // The pieces of the standard face, for a face of the page's own: the site drop-down
    // (choosing a site reads its rows) and the centred grey text in place of a list.
    QComboBox* buildSiteDropdown();
    QLabel* buildMessage(const QString& text) { return centredMessage(text); }
    // For a face that replaces its message: messageText() no longer reads the old one.
    void forgetMessage() { message_ = nullptr; }

    void setLoaded(QList<Site> sites);
    // Starts loading, reads the scoped sites on the worker thread, keeps them with the first
    // selected and runs `readRows`; without sites the page stops loading there.
    void loadSitesThen(std::function<void()> readRows);
    void setLoading(bool loading);
    void present();
    // The values of the page's counters now, read on any thread: taken before a read of the
    // rows, they say which raises those rows already show.
    std::function<QList<int>()> revisionReader() const;
    // The rows shown reflect every raise up to `values`: those raises read nothing again
    // (a delete raises the document's counter and the archive's, and reads the rows itself).
    void markShown(const QList<int>& values);
    // While the page's own write runs, the raises it causes wait: released, those its rows
    // were read after are dropped and any other reads the rows once.
    void holdReloads();
    void releaseReloads();
    // A counter per read: an answer older than the newest read is dropped.
    int nextRead() { return ++readGeneration_; }
    bool isLatestRead(int read) const { return read == readGeneration_; }

    const DocListTexts texts_;

private:
    QLabel* centredMessage(const QString& text);

    QList<Site> sites_;
    QList<UnreadableRow> unreadable_;
    std::optional<QString> selectedSiteId_;
    QList<RevisionCounter*> revisions_;
    QList<int> shownAsOf_; // per counter of revisions_
    QList<int> owed_;      // per counter: the highest raise held back
    int holding_ = 0;
    bool loading_ = true;
    bool editing_ = false;
    int readGeneration_ = 0;

    QVBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
    QPointer<QWidget> editor_;
    QPointer<QComboBox> siteDropdown_;
    QPointer<QLabel> countLabel_;
    QPointer<QLabel> message_;
};

// How a page of `Record`s is set up (doc_list_setup.h).
template <typename Record>
struct DocListSetup;

// The list page of one document type, configured rather than written (doc_list_setup.h).
// It takes its site from SiteService::getScoped, reads through runAsync, reloads when the
// document's revision or DocArchiveRefresh::removals moves, deletes softly (a delete that changes no
// row fails) and then removes the archive entry, and offers "출력" when `output` is given.
// The members are defined in doc_list_page.h.
template <typename Record>
class DocListPage : public DocListPageBase {
public:
    ~DocListPage() override;

    const QList<Record>& records() const { return records_; }

    void openEditor(const std::optional<Record>& record);
    // Asks, then soft-deletes the record, removes its archive entry and reads the rows again.
    void deleteRecord(const Record& record);
    // The row's "출력": print or save the record's PDF.
    void outputRecord(const Record& record);

protected:
    using Fetch = std::function<QList<Record>()>;
    // One read of the rows: the counters' values before it, the records, and the rows that
    // could not be read.
    struct Read {
        QList<int> marks;
        QList<Record> records;
        QList<UnreadableRow> unreadable;
    };
    static Read readRows(const std::function<QList<int>()>& marks, const Fetch& fetch);

    explicit DocListPage(DocListSetup<Record> setup, QWidget* parent = nullptr);

    // What a read of the site's rows runs on the worker thread. Override to add the page's own
    // filters (month, search), captured by value.
    virtual Fetch fetchFor(const QString& siteId) const;

    void setRecords(QList<Record> records);
    // "삭제" without the question: the record and its archive entry (DocSourceDelete), with
    // the rows read beside the entry's removal and shown; then `done`, or `failed` instead.
    void deleteThenShow(const Record& record, std::function<void()> done,
                        std::function<void(std::exception_ptr)> failed);

    QWidget* buildRows() override;
    DocListRow* buildRow(const Record& record);
    int recordCount() const override { return int(records_.size()); }
    void load() override;
    void reload() override;
    void forgetEditing() override;
    void deleteUnreadable(const QString& id) override;
    bool offersEditor() const override;
    QWidget* buildEditor() override;

    const DocListSetup<Record>& setup() const { return *setup_; }

private:
    std::unique_ptr<const DocListSetup<Record>> setup_;
    QList<Record> records_;
    std::optional<Record> editing_;
};

} // namespace veltaro
