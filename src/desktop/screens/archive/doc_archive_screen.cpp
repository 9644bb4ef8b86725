/*
 * Draws the archive screen and carries out the actions on its documents. DocArchiveState holds
 * what is shown; its signals lead to render(), which rebuilds the app bar and the content, or to
 * renderContent(), which rebuilds the content alone. Bars and content are replaced rather than
 * updated, while the search field and the "기타" manager are lifted out of the old parent before it
 * is retired. Service calls and downloads run through runAsync, and their callbacks change the
 * state or show a toast. The constructor must create the layout, search field and overlay before
 * the first render(), which uses them.
 */
#include "desktop/screens/archive/doc_archive_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/archive/doc_archive_tree_pane.h"
#include "desktop/screens/archive/etc_folder_manager.h"
#include "desktop/screens/archive/stored_file_fetch.h"
#include "desktop/widgets/archive/progress_overlay.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "models/accounts/profile.h"
#include "models/archive/document_archive_row.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/system/pdf_saver.h"
#include "services/accounts/auth_service.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/doc_source_delete.h"
#include "services/archive/document_archive_service.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"
#include "theme/action_colors.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/responsive.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/retire_widget.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {

struct Loaded {
    QList<Site> sites;
    QList<DocumentArchiveRow> rows;
    QList<DocFile> files;
};

// A button sized by the labels laid out on it. They are measured when the layout asks,
// inside the page and under its style rules, not while the bar is still being built.
class LabelledButton : public QPushButton {
public:
    // QPushButton works out its hint from its own text and icon and ignores a layout set on it.
    // This button has no text, so without the labels' size it would come out too small for them.
    QSize sizeHint() const override { return QPushButton::sizeHint().expandedTo(labelsSize()); }
    QSize minimumSizeHint() const override { return labelsSize(); }

private:
    // Without a layout this is the invalid size (-1, -1): expandedTo() then leaves the button's
    // own hint as it is, and the minimum hint sets no minimum.
    QSize labelsSize() const { return layout() ? layout()->sizeHint() : QSize(); }
};

// An outlined white-on-blue text button of the app bar.
QPushButton* lineButton(const QString& text, const QString& name)
{
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "archiveBarButton");
    return button;
}

QToolButton* barIcon(KitIcon icon, const QString& tooltip, const QString& name, const QColor& color = Qt::white)
{
    QToolButton* button = iconButton(kitIcon(icon, color, 20), tooltip, {}, 20);
    button->setObjectName(name);
    return button;
}

} // namespace

DocArchiveScreen::DocArchiveScreen(bool canEdit, QWidget* parent)
    : QWidget(parent), state_(new DocArchiveState(canEdit, this))
{
    setObjectName(QStringLiteral("page"));
    // A QWidget subclass paints no style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    searchField_ = textField(QStringLiteral("파일명 · 종류 검색"));
    searchField_->setObjectName(QStringLiteral("archiveSearch"));
    markSearchField(searchField_, 18);
    // Typing goes to setQuery(), which answers with queryChanged and contentChanged. Only the
    // content is redrawn for it, so the field being typed in stays where it is.
    connect(searchField_, &QLineEdit::textChanged, state_, &DocArchiveState::setQuery);
    connect(state_, &DocArchiveState::contentChanged, this, &DocArchiveScreen::renderContent);
    connect(state_, &DocArchiveState::queryChanged, this, [this](const QString& query) {
        // When the query came from the field, the texts are equal and nothing happens. Otherwise
        // the field is filled with its signals blocked, since textChanged would send the same
        // query to the state again.
        if (searchField_->text() != query) {
            const QSignalBlocker quiet(searchField_);
            searchField_->setText(query);
        }
    });
    connect(state_, &DocArchiveState::searchOpenChanged, this, [this](bool open) {
        if (!open) {
            // The state has already emptied its query; an unblocked clear() would call setQuery()
            // and redraw the content once more.
            const QSignalBlocker quiet(searchField_);
            searchField_->clear();
        }
        render();
        // Focus comes after render(), because render() hides the field and moves it into the new
        // bar.
        if (open)
            searchField_->setFocus();
    });
    connect(state_, &DocArchiveState::activeNodeChanged, this, &DocArchiveScreen::loadManualForActive);

    overlay_ = new ProgressOverlay(this);
    render();
    load();
}

bool DocArchiveScreen::isWide() const { return Responsive::of(this).isTablet(); }

bool DocArchiveScreen::isDeveloper() const
{
    return resolveDesktopRole(AuthService::currentProfile()) == DesktopRole::developer;
}

void DocArchiveScreen::resizeEvent(QResizeEvent* event)
{
    // Only crossing the limit between wide and narrow rebuilds the screen; wideShown_ holds the
    // layout last drawn, and other resizes are left to the layouts.
    QWidget::resizeEvent(event);
    if (isWide() != wideShown_)
        render();
}

// ---- loading ----

void DocArchiveScreen::load()
{
    state_->startLoading();
    runAsync(
        this,
        [] {
            // Runs off the UI thread and captures nothing: it fills its own result and leaves the
            // state to the callbacks below.
            Loaded result;
            try {
                result.sites = SiteService::getScoped();
            } catch (...) {
            }
            for (const Site& site : std::as_const(result.sites)) {
                // Not caught here: a site whose rows cannot be listed fails the whole load, and
                // the message ends up in failLoad().
                result.rows += DocumentArchiveService::listBySite(site.id);
                // A site whose files cannot be listed only lacks their month nodes.
                try {
                    result.files += DocFileService::listDatedBySite(site.id);
                } catch (...) {
                }
            }
            return result;
        },
        [this](Loaded result) {
            // takeLoaded() may drop an active node that no longer exists, so the dated files are
            // asked for after it, for the node that is still active.
            state_->takeLoaded(result.sites, result.rows, result.files);
            emit loaded();
            loadManualForActive();
        },
        [this](std::exception_ptr error) {
            state_->failLoad(errorText(error));
            emit loaded();
        });
}

// ---- actions ----

void DocArchiveScreen::setBusy(bool busy, int done, int total, const QString& text)
{
    busy_ = busy;
    overlay_->setProgress(done, total, text);
    overlay_->setVisible(busy);
}

// Downloads a stored PDF and hands its bytes to onBytes. `failureWord` names the action in the
// toast, both for a failed download and for an exception thrown by onBytes. Either way the
// overlay, if asked for, comes down and actionFinished is emitted once.
void DocArchiveScreen::fetchPdf(const QString& storedUrl, const QString& failureWord,
                                std::function<void(const QByteArray&)> onBytes, bool withOverlay)
{
    if (withOverlay)
        setBusy(true);
    // Built anew for each call, so the time in the address changes and a cached older copy does
    // not match.
    const QString url = DocArchiveTree::bust(storedUrl);
    runAsync(
        this, [url] { return fetchStoredPdfFile(url); },
        [this, failureWord, withOverlay, onBytes = std::move(onBytes)](QByteArray bytes) {
            // onBytes can open a dialog, and the screen may be destroyed before it returns. The
            // guard is therefore checked before `this` is used again, in the handler as well as
            // after it.
            QPointer<DocArchiveScreen> alive(this);
            try {
                onBytes(bytes);
            } catch (...) {
                if (alive)
                    Toast::showFailure(this, failureWord, std::current_exception());
            }
            if (!alive)
                return;
            if (withOverlay)
                setBusy(false);
            emit actionFinished();
        },
        [this, failureWord, withOverlay](std::exception_ptr error) {
            if (withOverlay)
                setBusy(false);
            Toast::showFailure(this, failureWord, error);
            emit actionFinished();
        });
}

void DocArchiveScreen::preview(const DocumentArchiveRow& row)
{
    // The address is dereferenced for fetchPdf(), so an absent one must stop here; an empty one is
    // treated the same way. No fetch starts, and actionFinished is not emitted.
    if (!row.pdfUrl || row.pdfUrl->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다."));
        return;
    }
    // Worked out now and captured by value: `row` is a reference that need not outlive the
    // download.
    const QString name = DocArchiveTree::fileName(row);
    fetchPdf(*row.pdfUrl, QStringLiteral("미리보기"),
             [this, name](const QByteArray& bytes) { showArchivePdfPreview(this, bytes, name); });
}

void DocArchiveScreen::download(const DocumentArchiveRow& row)
{
    if (!row.pdfUrl || row.pdfUrl->isEmpty()) {
        Toast::show(this, QStringLiteral("저장된 PDF가 없습니다."));
        return;
    }
    const QString name = DocArchiveTree::fileName(row);
    fetchPdf(*row.pdfUrl, QStringLiteral("다운로드"), [this, name](const QByteArray& bytes) {
        if (const std::optional<QString> path = PdfSaver::save(bytes, name))
            Toast::show(this, QStringLiteral("저장 완료: ") + *path);
    });
}

void DocArchiveScreen::deleteRow(const DocumentArchiveRow& row)
{
    const QString message = DocArchiveTree::fileName(row)
                            + QStringLiteral("\n\n원본 문서와 보관 서류를 모두 삭제합니다. 되돌릴 수 없습니다.");
    if (!ConfirmDialog::ask(this, QStringLiteral("서류 삭제"), message, QStringLiteral("삭제"),
                            ConfirmDialog::Action::destructiveFilled))
        return;
    // The source goes first; when it cannot be deleted the entry stays, or a rebuild would
    // bring it back while the list says it is gone.
    runAsync(
        this,
        [row] {
            // Both calls run in one worker, so an exception from the first skips the second and
            // goes to the error callback. `row` is captured as a copy for it.
            DocSourceDelete::softDelete(row.docType, row.sourceDocId);
            DocumentArchiveService::removeById(row.id, row.pdfPath);
        },
        [this, id = row.id] {
            // The row leaves the state first and load() then redraws, as removeRow() itself emits
            // nothing.
            state_->removeRow(id);
            Toast::show(this, QStringLiteral("삭제되었습니다."));
            emit actionFinished();
            load();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("삭제"), error);
            emit actionFinished();
        });
}

// ---- drawing ----

void DocArchiveScreen::render()
{
    // Set first, because the bar and content builders below choose their layout by it.
    wideShown_ = isWide();
    // The field outlives the bar it sits in, so typing keeps its text and focus.
    searchField_->hide();
    // Back under the screen, or retiring the old bar would take the field with it as its child. It
    // stays hidden unless a bar builder places and shows it.
    searchField_->setParent(this);
    if (appBar_) {
        column_->removeWidget(appBar_);
        retireWidget(appBar_);
    }
    appBar_ = buildAppBar();
    column_->insertWidget(0, appBar_);
    appBar_->show(); // at once, not on the layout's next pass: the old bar is already gone
    renderContent();
}

// Keeps a fixed order: take the manager out of the old content, retire that content, build the new
// one, then retire the manager if nothing asked for it. Loading and error are tested before the
// layouts, so they replace tree and list on wide and narrow windows alike.
void DocArchiveScreen::renderContent()
{
    // The "기타" manager keeps its place in the folders while the same site stays active.
    if (etcManager_) {
        etcManager_->hide();
        etcManager_->setParent(this);
    }
    // Set by etcManagerFor() when the new list pane asks for the manager; cleared here so that a
    // request from the last drawing does not count.
    etcPlaced_ = false;
    if (content_) {
        column_->removeWidget(content_);
        retireWidget(content_);
    }
    if (state_->isLoading()) {
        content_ = new QWidget;
        auto* centre = new QVBoxLayout(content_);
        centre->addWidget(new BusySpinner(AppColors::primary, 32, 3), 0, Qt::AlignCenter);
    } else if (!state_->loadError().isEmpty()) {
        content_ = styledLabel(QStringLiteral("불러오기 실패: ") + state_->loadError(), "archiveError");
        static_cast<QLabel*>(content_)->setAlignment(Qt::AlignCenter);
        static_cast<QLabel*>(content_)->setWordWrap(true);
    } else if (wideShown_) {
        content_ = new QWidget;
        auto* panes = new QHBoxLayout(content_);
        panes->setContentsMargins(0, 0, 0, 0);
        panes->setSpacing(0);
        panes->addWidget(new DocArchiveTreePane(*state_, true));
        panes->addWidget(buildListPane(), 1);
    } else if (state_->showsListAlone()) {
        content_ = new QWidget;
        auto* stack = new QVBoxLayout(content_);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(buildBackBar());
        stack->addWidget(buildListPane(), 1);
    } else {
        content_ = new DocArchiveTreePane(*state_, false);
    }
    content_->setObjectName(content_->objectName().isEmpty() ? QStringLiteral("archiveContent")
                                                             : content_->objectName());
    column_->addWidget(content_, 1);
    content_->show();
    // The manager was not asked for, for example because a type is active or the spinner is shown,
    // so it is dropped with its place in the folders.
    if (etcManager_ && !etcPlaced_) {
        retireWidget(etcManager_);
        etcManager_ = nullptr;
    }
    // New child widgets are stacked on top of older ones, so the overlay has to be raised again to
    // cover the new content.
    overlay_->raise();
}

EtcFolderManager* DocArchiveScreen::etcManager() const { return etcManager_; }

// Reached through the list pane's actions while renderContent() builds the content. The manager of
// the same site is handed out again; one of another site is retired and replaced. A new one has no
// parent yet, so the caller has to lay it out.
QWidget* DocArchiveScreen::etcManagerFor(const QString& siteId)
{
    if (etcManager_ && etcManager_->siteId() != siteId) {
        retireWidget(etcManager_);
        etcManager_ = nullptr;
    }
    if (!etcManager_)
        etcManager_ = new EtcFolderManager(siteId, DocFileService::etcType);
    etcPlaced_ = true;
    return etcManager_;
}

// Ties the pane's buttons and drops to the screen's methods. The lambdas capture `this`, so the
// pane must not be used after the screen is gone.
QWidget* DocArchiveScreen::buildListPane()
{
    DocArchiveListPane::Actions actions;
    actions.reload = [this] { load(); };
    actions.upload = [this] { uploadManual(); };
    actions.drop = [this](const QList<DroppedItem>& items) { onExternalDrop(items); };
    actions.preview = [this](const DocumentArchiveRow& row) { preview(row); };
    actions.download = [this](const DocumentArchiveRow& row) { download(row); };
    actions.remove = [this](const DocumentArchiveRow& row) { deleteRow(row); };
    actions.previewFile = [this](const DocFile& file) { manualPreview(file); };
    actions.downloadFile = [this](const DocFile& file) { manualDownload(file); };
    actions.removeFile = [this](const DocFile& file) { manualDelete(file); };
    actions.moveFile = [this](const DocFile& file, const QDate& day) { moveManualToDate(file, day); };
    actions.etcManager = [this](const QString& siteId) { return etcManagerFor(siteId); };
    return new DocArchiveListPane(*state_, std::move(actions));
}

QWidget* DocArchiveScreen::buildBackBar()
{
    auto* bar = new ClickableFrame([this] { backToTree(); });
    bar->setObjectName(QStringLiteral("backBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    auto* chevron = new QLabel;
    chevron->setPixmap(kitIcon(KitIcon::chevronLeft, AppColors::primary, 20).pixmap(20, 20));
    row->addWidget(chevron);
    row->addWidget(styledLabel(QStringLiteral("폴더 목록"), "archiveAccent"), 1);
    return bar;
}

QWidget* DocArchiveScreen::buildAppBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("archiveAppBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 10, 16, 10);
    row->setSpacing(8);
    QToolButton* back = barIcon(KitIcon::chevronLeft, QStringLiteral("뒤로"), QStringLiteral("archiveBack"));
    connect(back, &QToolButton::clicked, this, [this] {
        if (DesktopRouter* router = DesktopRouter::of(this); router && router->canPop())
            router->pop();
    });
    row->addWidget(back);
    row->addWidget(wideShown_ ? buildWideBar() : buildNarrowBar(), 1);
    return bar;
}

QWidget* DocArchiveScreen::buildWideBar()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(styledLabel(QStringLiteral("서류 조회"), "archiveBarTitle"));
    if (state_->isSearchOpen()) {
        searchField_->setFixedWidth(240);
        row->addWidget(searchField_);
        // render() hid the field explicitly, and such a widget stays hidden when its parent is
        // shown, so it needs its own show().
        searchField_->show();
    }
    row->addStretch(1);
    if (isDeveloper()) {
        QPushButton* rebuild = lineButton(QStringLiteral("기존 서류 일괄 반영"), QStringLiteral("rebuildButton"));
        connect(rebuild, &QPushButton::clicked, this, &DocArchiveScreen::runBackfill);
        row->addWidget(rebuild);
    }
    QPushButton* refresh = lineButton(QStringLiteral("↻ 새로고침"), QStringLiteral("refreshButton"));
    connect(refresh, &QPushButton::clicked, this, &DocArchiveScreen::load);
    row->addWidget(refresh);
    QPushButton* search = lineButton(QStringLiteral("🔍 검색"), QStringLiteral("searchButton"));
    connect(search, &QPushButton::clicked, this, [this] { setSearchOpen(!state_->isSearchOpen()); });
    row->addWidget(search);
    if (state_->canEdit()) {
        auto* exportButton = new LabelledButton;
        exportButton->setObjectName(QStringLiteral("exportButton"));
        exportButton->setCursor(Qt::PointingHandCursor);
        auto* texts = new QHBoxLayout(exportButton);
        texts->setContentsMargins(12, 4, 12, 4);
        texts->setSpacing(4);
        texts->addWidget(styledLabel(QStringLiteral("⬇ PC로 내보내기"), "archiveExportText"));
        texts->addWidget(styledLabel(QStringLiteral("(체크한 폴더)"), "archiveExportNote"));
        connect(exportButton, &QPushButton::clicked, this, &DocArchiveScreen::exportChecked);
        row->addWidget(exportButton);
    }
    return host;
}

QWidget* DocArchiveScreen::buildNarrowBar()
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    if (state_->isSearchOpen()) {
        // Undoes the fixed width of 240 set by the wide bar, which pins both minimum and maximum;
        // otherwise the field could not stretch here.
        searchField_->setMinimumWidth(0);
        searchField_->setMaximumWidth(QWIDGETSIZE_MAX);
        row->addWidget(searchField_, 1);
        searchField_->show();
    } else {
        auto* title = new ElidedLabel(QStringLiteral("서류 조회"));
        setRole(title, "archiveBarTitle");
        row->addWidget(title, 1);
    }
    QToolButton* refresh = barIcon(KitIcon::refresh, QStringLiteral("새로고침"), QStringLiteral("refreshIcon"));
    connect(refresh, &QToolButton::clicked, this, &DocArchiveScreen::load);
    row->addWidget(refresh);
    QToolButton* search = barIcon(state_->isSearchOpen() ? KitIcon::close : KitIcon::search, QStringLiteral("검색"),
                                  QStringLiteral("searchIcon"));
    connect(search, &QToolButton::clicked, this, [this] { setSearchOpen(!state_->isSearchOpen()); });
    row->addWidget(search);
    if (state_->canEdit()) {
        QToolButton* exportIcon =
            barIcon(KitIcon::download, QStringLiteral("PC로 내보내기"), QStringLiteral("exportIcon"), AppColors::gold);
        connect(exportIcon, &QToolButton::clicked, this, &DocArchiveScreen::exportChecked);
        row->addWidget(exportIcon);
    }
    return host;
}

} // namespace veltaro

#include "moc_doc_archive_screen.cpp"
