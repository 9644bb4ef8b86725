/*
 * Shows one site's photo sheets and swaps the list for an editor in the same place. A background
 * load fills sites_ and sheets_ and selects the first site; after that, user actions change the
 * state fields and call present(), which rebuilds the visible content from them. Closing the
 * editor shows the list in hand and then fetches it again. The replaceable child widgets are held
 * through QPointer because old content is deleted later, by the event loop.
 */
#include "desktop/screens/core/photo_sheet_tab.h"

#include "desktop/screens/core/photo_sheet_write.h"
#include "desktop/widgets/core/doc_list_kit.h"
#include "desktop/widgets/core/kit_icons.h"
#include "platform/async/async.h"
#include "services/archive/document_archive_service.h"
#include "services/core/photo_sheet_service.h"
#include "services/core/scoped_site_source.h"
#include "theme/app_colors.h"
#include "widgets/confirm_dialog.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
QToolButton* iconButton(KitIcon icon, const QColor& color, const QString& tooltip, std::function<void()> onPressed)
{
    auto* button = new QToolButton;
    button->setIcon(kitIcon(icon, color, 20));
    button->setAutoRaise(true);
    button->setToolTip(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

QLabel* centredMessage(const QString& text)
{
    QLabel* label = DocListKit::empty(text);
    label->setObjectName(QStringLiteral("photoSheetMessage"));
    return label;
}
} // namespace

// ---- PhotoSheetRow ----

PhotoSheetRow::PhotoSheetRow(const PhotoSheet& sheet, std::function<void()> onOpen, std::function<void()> onDelete,
                             QWidget* parent)
    : QFrame(parent), onOpen_(std::move(onOpen))
{
    setObjectName(QStringLiteral("photoSheetRow"));
    setCursor(Qt::PointingHandCursor);
    setStyleSheet(QStringLiteral("QFrame#photoSheetRow { background: white; border-bottom: 1px solid %1; }")
                      .arg(AppColors::border.name()));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("photo_library"), AppColors::documentAccent, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // A title that is absent and one that is empty both show "(제목 없음)".
    const QString title = sheet.title.value_or(QString());
    title_ = new ElidedLabel(title.isEmpty() ? QStringLiteral("(제목 없음)") : title);
    title_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600;"));
    texts->addWidget(title_);
    date_ = new QLabel(sheet.sheetDate ? sheet.sheetDate->toString(QStringLiteral("yyyy.MM.dd")) : QStringLiteral("-"));
    date_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::secondaryText.name()));
    texts->addWidget(date_);
    row->addLayout(texts, 1);
    // onOpen_ is copied, since a click on the row needs it too; onDelete is moved because nothing
    // else uses it.
    edit_ = iconButton(KitIcon::edit, AppColors::documentAccent, QStringLiteral("편집"), onOpen_);
    row->addWidget(edit_);
    delete_ = iconButton(KitIcon::bin, AppColors::error, QStringLiteral("삭제"), std::move(onDelete));
    row->addWidget(delete_);
}

// Gives the whole title even when the label shows it shortened. The cast relies on the constructor
// having made title_ an ElidedLabel.
QString PhotoSheetRow::titleText() const { return static_cast<ElidedLabel*>(title_)->fullText(); }

QString PhotoSheetRow::dateText() const { return date_->text(); }

void PhotoSheetRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        onOpen_();
}

// ---- PhotoSheetTab ----

PhotoSheetTab::PhotoSheetTab(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    present();
    load();
}

void PhotoSheetTab::load()
{
    loading_ = true;
    present();
    // Both reads happen in one job, so present() finds sites and sheets that belong together. With
    // no sites the sheet query is skipped.
    runAsync(
        this,
        [] {
            const QList<Site> sites = ScopedSiteSource::load();
            const QList<PhotoSheet> sheets =
                sites.isEmpty() ? QList<PhotoSheet>() : PhotoSheetService::listSheets(sites.first().id);
            return std::make_pair(sites, sheets);
        },
        [this](std::pair<QList<Site>, QList<PhotoSheet>> loaded) {
            sites_ = loaded.first;
            selectedSiteId_ = sites_.isEmpty() ? std::nullopt : std::optional<QString>(sites_.first().id);
            sheets_ = loaded.second;
            loading_ = false;
            present();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
            loading_ = false;
            present();
        });
}

// Fetches the selected site's sheets again and does nothing when no site is selected. An answer
// that arrives while the editor is open updates sheets_, but present() leaves the editor in place.
void PhotoSheetTab::reloadSheets(std::function<void()> onFailure)
{
    if (!selectedSiteId_)
        return;
    runAsync(
        this, [id = *selectedSiteId_] { return PhotoSheetService::listSheets(id); },
        [this](QList<PhotoSheet> sheets) {
            sheets_ = sheets;
            present();
        },
        [onFailure](std::exception_ptr) {
            // The list shown before stays.
            if (onFailure)
                onFailure();
        });
}

std::optional<Site> PhotoSheetTab::selectedSite() const
{
    for (const Site& site : sites_)
        if (selectedSiteId_ && site.id == *selectedSiteId_)
            return site;
    return std::nullopt;
}

void PhotoSheetTab::present()
{
    // An open editor is left alone, since rebuilding it would lose typed text when a sheet list
    // arrives late. writer_ is still null when the editor is first opened, so that call goes on to
    // create it.
    if (writing_ && writer_)
        return;
    // Deferred, because present() can be running inside a signal from a widget in this content,
    // such as the editor's back button; deleting at once would destroy the sender mid-call.
    if (content_)
        content_->deleteLater();
    // Cleared by hand: the old label lives until the deferred deletion, and messageText() would
    // otherwise keep reporting it.
    message_ = nullptr;
    if (loading_) {
        auto* bar = new QProgressBar;
        bar->setRange(0, 0);
        bar->setTextVisible(false);
        bar->setFixedSize(120, 6);
        auto* host = new QWidget;
        (new QVBoxLayout(host))->addWidget(bar, 0, Qt::AlignCenter);
        content_ = host;
    } else if (sites_.isEmpty()) {
        content_ = message_ = centredMessage(QStringLiteral("먼저 현장을 등록하세요."));
    } else if (writing_) {
        // openEditor has checked that a site is selected, so the optional can be dereferenced.
        content_ = writer_ = new PhotoSheetWrite(*selectedSite(), editing_, [this] { closeEditor(); });
    } else {
        content_ = buildList();
    }
    layout_->addWidget(content_);
    content_->show();
}

QWidget* PhotoSheetTab::buildList()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    siteDropdown_ = new QComboBox;
    for (const Site& site : std::as_const(sites_))
        siteDropdown_->addItem(site.name, site.id);
    // The entries are in the order of sites_, so the position found is the combo index: the second
    // site gives 1. With no match the distance equals the entry count, which Qt treats as no
    // selection.
    siteDropdown_->setCurrentIndex(int(std::find_if(sites_.cbegin(), sites_.cend(), [&](const Site& s) {
                                           return selectedSiteId_ && s.id == *selectedSiteId_;
                                       }) - sites_.cbegin()));
    // activated fires for a user's choice only, so setting the index in code does not trigger a
    // reload.
    connect(siteDropdown_, &QComboBox::activated, this, &PhotoSheetTab::selectSite);
    column->addWidget(DocListKit::topBar({DocListKit::newButton(QStringLiteral("새 사진대지"), [this] { openNew(); })},
                                         siteDropdown_));
    countLabel_ = new QLabel(QStringLiteral("%1건").arg(sheets_.size()));
    countLabel_->setContentsMargins(16, 4, 16, 8);
    countLabel_->setStyleSheet(QStringLiteral("color: %1; font-size: 13px;").arg(AppColors::secondaryText.name()));
    column->addWidget(countLabel_);
    if (sheets_.isEmpty()) {
        message_ = centredMessage(QStringLiteral("작성한 사진대지가 없습니다."));
        column->addWidget(message_, 1);
        return host;
    }
    // The row builder keeps its own copy, so its indexes stay valid if sheets_ is replaced while
    // this list still exists.
    const QList<PhotoSheet> sheets = sheets_;
    column->addWidget(DocListKit::listView(
                          [this, sheets](int index) -> QWidget* {
                              const PhotoSheet sheet = sheets[index];
                              return new PhotoSheetRow(
                                  sheet, [this, sheet] { openEditor(sheet); }, [this, sheet] { deleteSheet(sheet); });
                          },
                          int(sheets.size())),
                      1);
    return host;
}

QList<PhotoSheetRow*> PhotoSheetTab::rows() const
{
    return content_ ? content_->findChildren<PhotoSheetRow*>() : QList<PhotoSheetRow*>();
}

QString PhotoSheetTab::messageText() const { return message_ ? message_->text() : QString(); }

void PhotoSheetTab::selectSite(int index)
{
    if (index < 0 || index >= sites_.size())
        return;
    selectedSiteId_ = sites_[index].id;
    reloadSheets();
}

void PhotoSheetTab::openNew()
{
    if (!selectedSiteId_) {
        Toast::show(this, QStringLiteral("먼저 현장을 선택하세요."));
        return;
    }
    openEditor(std::nullopt);
}

void PhotoSheetTab::openEditor(const std::optional<PhotoSheet>& sheet)
{
    if (!selectedSite())
        return;
    // Both fields are set before present(), which reads them to build the editor; a null sheet
    // opens it for a new one.
    editing_ = sheet;
    writing_ = true;
    present();
}

void PhotoSheetTab::closeEditor()
{
    writing_ = false;
    // The closed editor is only deleted later, so without this reset a quick reopening would find
    // writer_ still set and present() would return early.
    writer_ = nullptr;
    editing_.reset();
    present();
    reloadSheets();
}

void PhotoSheetTab::deleteSheet(const PhotoSheet& sheet)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("사진대지 삭제"), QStringLiteral("이 사진대지를 삭제할까요?")))
        return;
    runAsync(
        this,
        [id = sheet.id, siteId = selectedSiteId_] {
            // The archive copy goes after the sheet and the list is read last, once both calls are
            // through. An exception skips the remaining steps and ends in the toast.
            PhotoSheetService::softDeleteSheet(id);
            DocumentArchiveService::remove(PhotoSheetWrite::docType, id);
            return PhotoSheetService::listSheets(siteId);
        },
        [this](QList<PhotoSheet> sheets) {
            sheets_ = sheets;
            present();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

} // namespace veltaro
