#pragma once

#include "desktop/widgets/core/doc_list_kit.h"
#include "desktop/widgets/core/doc_output.h"
#include "models/core/site.h"
#include "platform/async/async.h"
#include "services/archive/document_archive_service.h"
#include "services/core/revision_counter.h"
#include "services/core/site_service.h"
#include "theme/app_colors.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QToolButton;
class QVBoxLayout;

namespace veltaro {

// What one row of a standard document list shows.
struct DocRowView {
    QString icon;                                 // file name under :/icons/, e.g. "photo_library"
    QString title;
    QString subtitle;
};

// One row of a standard document list: icon, title over subtitle, and at the right "출력"
// (when offered), "편집" (when the row opens) and "삭제". A click on the row opens it like "편집".
class DocListRow : public QFrame {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> open;               // no "편집" and no click when empty
        std::function<void()> remove;
        std::function<void()> output;             // no "출력" button when empty
        QColor deleteColor = AppColors::error;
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
    QString newLabel;                             // "새 사진대지"
    QString emptyText;                            // "작성한 사진대지가 없습니다."
    QString deleteTitle;                          // "사진대지 삭제"
    QString deleteQuestion;                       // "이 사진대지를 삭제할까요?"
    QString noSiteText = QStringLiteral("먼저 현장을 등록하세요.");
    QString pickSiteFirst = QStringLiteral("먼저 현장을 선택하세요.");
};

// The untyped half of DocListPage: the scoped sites, the page's faces (loading, no site,
// editor, list) and the reload triggers. Document lists derive from DocListPage<Record>.
class DocListPageBase : public QWidget {
    Q_OBJECT
public:
    bool isLoading() const { return loading_; }
    bool isEditing() const { return editing_; }
    const QList<Site>& sites() const { return sites_; }
    std::optional<QString> selectedSiteId() const { return selectedSiteId_; }
    std::optional<Site> selectedSite() const;
    QWidget* editor() const { return editor_; }
    QComboBox* siteDropdown() const { return siteDropdown_; }
    QLabel* countLabel() const { return countLabel_; }
    QList<DocListRow*> rows() const;
    // The text shown in place of the list (no sites, no rows); empty when there is none.
    QString messageText() const;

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
    // Whether the list face stands without any site (empty) instead of noSiteText.
    virtual bool listsWithoutSite() const { return false; }

    // Forgets the record being edited: the next editor is for a new document.
    virtual void forgetEditing() = 0;
    // Shows buildEditor() in place of the list.
    void startEditing();
    // The pieces of the standard face, for a face of the page's own: the site drop-down
    // (choosing a site reads its rows) and the centred grey text in place of a list.
    QComboBox* buildSiteDropdown();
    QLabel* buildMessage(const QString& text) { return centredMessage(text); }
    // For a face that replaces its message: messageText() no longer reads the old one.
    void forgetMessage() { message_ = nullptr; }

    void setLoaded(QList<Site> sites);
    void setLoading(bool loading);
    void present();
    // A counter per read: an answer older than the newest read is dropped.
    int nextRead() { return ++readGeneration_; }
    bool isLatestRead(int read) const { return read == readGeneration_; }

    const DocListTexts texts_;

private:
    QLabel* centredMessage(const QString& text);

    QList<Site> sites_;
    std::optional<QString> selectedSiteId_;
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

// The list page of one document type, configured rather than written:
//
//   PhotoSheetTab::PhotoSheetTab() : DocListPage(DocListSetup<PhotoSheet>{
//       .docType = "사진대지", .texts = {...}, .revision = &PhotoSheetService::revision(),
//       .list = [](const Site& s) { return PhotoSheetService::listSheets(s.id); },
//       .idOf = [](const PhotoSheet& s) { return s.id; },
//       .softDelete = &PhotoSheetService::softDeleteSheet,
//       .row = [](const PhotoSheet& s) { return DocRowView{...}; },
//       .editor = [](const Site& site, const std::optional<PhotoSheet>& s, auto close) { return new PhotoSheetWrite(...); },
//   }) {}
//
// It takes its site from SiteService::getScoped, reads through runAsync, reloads when the
// document's revision or DocArchiveRefresh moves, deletes softly (a delete that changes no
// row fails) and then removes the archive entry, and offers "출력" when `output` is given.
template <typename Record>
struct DocListSetup {
    QString docType;                                                   // archive type, e.g. "사진대지"
    DocListTexts texts;
    RevisionCounter* revision = nullptr;                               // the document service's counter
    std::function<QList<Record>(const Site&)> list;                    // worker thread
    std::function<QString(const Record&)> idOf;
    std::function<void(const QString& id)> softDelete;                 // worker thread
    std::function<DocRowView(const Record&)> row;
    std::function<QWidget*(const Site&, const std::optional<Record>&, std::function<void()> close)> editor;
    // "출력" of a row: the PDF builder (worker thread) and the file name. Optional.
    std::function<std::pair<DocOutput::Build, QString>(const Record&, const Site&)> output;
    QColor deleteColor = AppColors::error;
};

template <typename Record>
class DocListPage : public DocListPageBase {
public:
    const QList<Record>& records() const { return records_; }

    void openEditor(const std::optional<Record>& record)
    {
        editing_ = record;
        startEditing();
    }

    // Asks, then soft-deletes the record, removes its archive entry and reads the rows again.
    void deleteRecord(const Record& record)
    {
        if (!ConfirmDialog::ask(this, texts_.deleteTitle, texts_.deleteQuestion))
            return;
        const std::optional<Site> site = selectedSite();
        const int read = nextRead();
        runAsync(
            this,
            [softDelete = setup_.softDelete, docType = setup_.docType, id = setup_.idOf(record),
             fetch = site ? fetchFor(*site) : Fetch()] {
                softDelete(id);
                DocumentArchiveService::remove(docType, id);
                return fetch ? fetch() : QList<Record>();
            },
            [this, read](QList<Record> records) {
                if (isLatestRead(read))
                    setRecords(std::move(records));
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
    }

    // The row's "출력": print or save the record's PDF.
    void outputRecord(const Record& record)
    {
        if (const std::optional<Site> site = selectedSite(); site && setup_.output) {
            auto [build, fileName] = setup_.output(record, *site);
            DocOutput::run(this, std::move(build), fileName);
        }
    }

protected:
    using Fetch = std::function<QList<Record>()>;

    explicit DocListPage(DocListSetup<Record> setup, QWidget* parent = nullptr)
        : DocListPageBase(setup.texts, {setup.revision, &DocArchiveRefresh::rev()}, parent), setup_(std::move(setup))
    {
        // Started from the event loop, so a derived page's fetchFor is in place.
        QMetaObject::invokeMethod(this, [this] { load(); }, Qt::QueuedConnection);
    }

    // What a read of `site`'s rows runs on the worker thread. Override to add the page's own
    // filters (month, search), captured by value.
    virtual Fetch fetchFor(const Site& site) const
    {
        return [list = setup_.list, site] { return list(site); };
    }

    void setRecords(QList<Record> records)
    {
        records_ = std::move(records);
        present();
    }

    QWidget* buildRows() override
    {
        const QList<Record> records = records_;
        return DocListKit::listView([this, records](int index) -> QWidget* { return buildRow(records[index]); },
                                    int(records.size()));
    }

    DocListRow* buildRow(const Record& record)
    {
        DocListRow::Actions actions{
            .open = setup_.editor ? std::function<void()>([this, record] { openEditor(record); })
                                  : std::function<void()>(),
            .remove = [this, record] { deleteRecord(record); },
            .output = setup_.output ? std::function<void()>([this, record] { outputRecord(record); })
                                    : std::function<void()>(),
            .deleteColor = setup_.deleteColor,
        };
        return new DocListRow(setup_.row(record), std::move(actions));
    }

    int recordCount() const override { return int(records_.size()); }

    void load() override
    {
        setLoading(true);
        const int read = nextRead();
        runAsync(
            this,
            // The one way a document page learns its site; its rows follow once it is known.
            [] { return SiteService::getScoped(); },
            [this, read](QList<Site> sites) {
                if (!isLatestRead(read))
                    return;
                setLoaded(sites);
                if (sites.isEmpty()) {
                    setLoading(false);
                    return;
                }
                runAsync(
                    this, fetchFor(sites.first()),
                    [this](QList<Record> records) {
                        records_ = std::move(records);
                        setLoading(false);
                    },
                    [this](std::exception_ptr error) {
                        Toast::showFailure(this, QStringLiteral("불러오기"), error);
                        setLoading(false);
                    });
            },
            [this](std::exception_ptr error) {
                Toast::showFailure(this, QStringLiteral("불러오기"), error);
                setLoading(false);
            });
    }

    void reload() override
    {
        const std::optional<Site> site = selectedSite();
        if (!site)
            return;
        const int read = nextRead();
        runAsync(
            this, fetchFor(*site),
            [this, read](QList<Record> records) {
                if (isLatestRead(read))
                    setRecords(std::move(records));
            },
            [](std::exception_ptr) {
                // A failed reload keeps the list shown before.
            });
    }

    void forgetEditing() override { editing_.reset(); }
    bool offersEditor() const override { return bool(setup_.editor); }

    QWidget* buildEditor() override
    {
        const std::optional<Site> site = selectedSite();
        if (!site || !setup_.editor)
            return nullptr;
        return setup_.editor(*site, editing_, [this] { closeEditor(); });
    }

    const DocListSetup<Record>& setup() const { return setup_; }

private:
    DocListSetup<Record> setup_;
    QList<Record> records_;
    std::optional<Record> editing_;
};

} // namespace veltaro
