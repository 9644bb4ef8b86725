/*
 * Shows one archive post and lets the user tick, download, edit or delete. render() picks one of
 * three stacked pages from loading_ and post_, and rebuilds the whole post page when ticks or
 * progress change, so lasting state belongs in members and not in widgets. The download buttons
 * all end in downloadMany(), which asks for a folder, saves the files one after another in
 * background work and posts the progress back to the page. While downloading_ is set, the buttons
 * and ticks are drawn disabled and a second download is refused.
 */
#include "desktop/screens/archive/site_file_detail_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/archive/site_file_kit.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "platform/async/async.h"
#include "platform/system/system_services.h"
#include "services/archive/site_file_service.h"
#include "services/monitor/monitor_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace veltaro {

namespace {
// The values double as page indexes in states_, so their order has to match the order in which the
// constructor inserts the pages.
enum State { Spinner, Failed, Shown };
constexpr int kBodyMaxWidth = 760;

QPixmap typePixmap(const QString& fileName, int size)
{
    const FileKind kind = fileKindOf(fileName);
    // Text snippets are drawn in the page's secondary grey here.
    return kind == FileKind::snippet ? fileKindPixmap(kind, AppColors::secondaryText, size)
                                     : fileKindPixmap(kind, size);
}

// Rounds to the nearest whole number, where a plain cast would cut off: 2 of 3 files is 66.67 and
// gives 67, 1 of 3 gives 33.
int percent(double fraction) { return int(std::lround(fraction * 100)); }
} // namespace

SiteFileDetailScreen::SiteFileDetailScreen(QString postId, QWidget* parent)
    : QWidget(parent), postId_(std::move(postId))
{
    setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget;
    auto* spinner = busyPage();
    errorLabel_ = SiteFileKit::loadErrorLabel();
    auto* shown = new QWidget;
    pageHost_ = new QVBoxLayout(shown);
    pageHost_->setContentsMargins(0, 0, 0, 0);
    // Inserted in ascending order, because QStackedWidget appends a widget whose index is out of
    // range, and a page would then end up under the wrong number.
    states_->insertWidget(Spinner, spinner);
    states_->insertWidget(Failed, errorLabel_);
    states_->insertWidget(Shown, shown);
    column->addWidget(states_);
    // load() draws at once, so the stacked pages, errorLabel_ and pageHost_ have to exist by now.
    load();
}

void SiteFileDetailScreen::load()
{
    loading_ = true;
    render();
    runAsync(
        this, [id = postId_] { return SiteFileService::getPost(id); },
        [this](std::optional<SiteFilePost> post) {
            post_ = post;
            // A request can succeed and still find no post. The empty result is turned into an
            // error text here, so render() shows it on the same page as a failed load; a post that
            // was found clears the earlier error.
            error_ = post ? std::nullopt : std::optional(QStringLiteral("게시물을 찾을 수 없습니다."));
            // Has to be cleared before render(), which would otherwise stop at the spinner. The
            // signal comes last, when the page already shows the outcome.
            loading_ = false;
            render();
            emit loadFinished();
        },
        [this](std::exception_ptr error) {
            error_ = errorText(error);
            loading_ = false;
            render();
            emit loadFinished();
        });
}

QString SiteFileDetailScreen::progressLine() const
{
    if (!downloading_)
        return {};
    // The percentage counts finished files, so while the third of three is being fetched the line
    // names that file and reads 67%.
    return QStringLiteral("다운로드 중: %1  %2%").arg(currentName_).arg(percent(progress_));
}

// ---- ticks ----

void SiteFileDetailScreen::setTicked(const QString& attachmentId, bool ticked)
{
    if (ticked)
        ticked_.insert(attachmentId);
    else
        ticked_.remove(attachmentId);
    // The toggle's label, the number on the download button and the checkboxes are all drawn from
    // ticked_, so one changed tick needs a new page.
    render();
}

void SiteFileDetailScreen::toggleAll()
{
    if (!post_)
        return;
    // Only a full selection is cleared; a partial one is completed. With three attachments, two
    // ticks become three, and three become none. An empty list does not count as fully ticked.
    const bool all = !post_->attachments.isEmpty() && ticked_.size() == post_->attachments.size();
    ticked_.clear();
    if (!all)
        for (const FileAttachment& attachment : std::as_const(post_->attachments))
            ticked_.insert(attachment.id);
    render();
}

// ---- downloads ----

void SiteFileDetailScreen::downloadTicked()
{
    // Walking the post's list hands the files over in the order shown on the page, which a QSet
    // would not keep. Without a post or ticks the list stays empty and downloadMany() asks for a
    // choice.
    QList<FileAttachment> chosen;
    if (post_)
        for (const FileAttachment& attachment : std::as_const(post_->attachments))
            if (ticked_.contains(attachment.id))
                chosen << attachment;
    downloadMany(chosen);
}

// Ignores the ticks. The list passed on is a copy, so it does not depend on post_ while the
// download runs.
void SiteFileDetailScreen::downloadAll() { downloadMany(post_ ? post_->attachments : QList<FileAttachment>{}); }

// Wraps the attachment in a list of its own, so a single file takes the same path, with folder
// choice and progress, as many do.
void SiteFileDetailScreen::downloadOne(const FileAttachment& attachment) { downloadMany({attachment}); }

void SiteFileDetailScreen::downloadMany(const QList<FileAttachment>& attachments)
{
    // progress_ and currentName_ describe a single run, so a second one must not start beside it.
    if (downloading_)
        return;
    if (attachments.isEmpty()) {
        Toast::show(this, QStringLiteral("다운로드할 파일을 선택하세요"));
        return;
    }
    // The folder is chosen before any state changes, so a cancelled dialog leaves nothing to undo.
    const QString folder = SystemServices::instance().chooseFolder(this, QStringLiteral("저장할 폴더 선택"));
    if (folder.isEmpty())
        return;
    // Clears what an earlier run left behind and redraws, which disables the controls before the
    // work begins.
    downloading_ = true;
    progress_ = 0;
    currentName_.clear();
    render();
    emit progressChanged();

    // The files are written to the end even when the page is left; only the display stops.
    const QPointer<SiteFileDetailScreen> self(this);
    runAsync(
        this,
        [self, folder, attachments] {
            // The work can outlive the page, so it uses only captured copies and reaches the page
            // solely through postWhileAlive(). An exception from any file leaves the loop, so the
            // files after it are not tried.
            int count = 0;
            for (const FileAttachment& attachment : attachments) {
                // Posted before the fetch, so the page names a file while it is being downloaded
                // and not only afterwards.
                postWhileAlive(self, [self, name = attachment.fileName] {
                    self->currentName_ = name;
                    self->render();
                    emit self->progressChanged();
                });
                // The file's bytes are fetched whole as the argument and only then saved, so a
                // failed fetch does not get as far as writing that file.
                SiteFileService::saveBytesToFolder(folder, attachment.fileName,
                                                   SiteFileService::downloadBytes(attachment.filePath));
                ++count;
                // The cast keeps this from being an integer division, which would give 0 until the
                // last file. Three files yield about 0.33, 0.67 and 1, whatever their sizes.
                postWhileAlive(self, [self, fraction = double(count) / attachments.size()] {
                    self->progress_ = fraction;
                    self->render();
                    emit self->progressChanged();
                });
            }
            return count;
        },
        [this, folder](int count) {
            // Cleared before the redraw so that the new page has its controls enabled again. The
            // ticks are kept, and the same selection can be downloaded once more.
            downloading_ = false;
            render();
            Toast::show(this,
                        QStringLiteral("다운로드 완료: %1개  ·  %2").arg(count).arg(QDir::toNativeSeparators(folder)));
            emit downloadFinished();
        },
        [this](std::exception_ptr error) {
            // Files saved before the failure stay in the folder. The text is read once so that the
            // log and the message agree.
            const QString text = errorText(error);
            MonitorService::logError(QStringLiteral("자료실 다운로드"), text);
            downloading_ = false;
            render();
            Toast::show(this, QStringLiteral("다운로드 실패: ") + text);
            emit downloadFinished();
        });
}

// ---- delete ----

void SiteFileDetailScreen::deletePost()
{
    if (!post_)
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"),
                            QStringLiteral("\"%1\" 게시물을 삭제할까요?").arg(post_->title)))
        return;
    // Success leaves the page, so there is no state to update here. After a failure the post stays
    // on screen and can be deleted again.
    runAsync(
        this, [id = post_->id] { SiteFileService::deletePost(id); },
        [this] { SiteFileKit::goBack(this, QStringLiteral("삭제되었습니다")); },
        [this](std::exception_ptr error) {
            const QString text = errorText(error);
            MonitorService::logError(QStringLiteral("자료실 삭제"), text);
            Toast::show(this, QStringLiteral("삭제 실패: ") + text);
        });
}

// ---- drawing ----

void SiteFileDetailScreen::render()
{
    if (loading_) {
        states_->setCurrentIndex(Spinner);
        return;
    }
    // Reached with loading finished, so a missing post means either a failed request or an unknown
    // id, and error_ holds the text for both.
    if (!post_) {
        errorLabel_->setText(error_.value_or(QString()));
        states_->setCurrentIndex(Failed);
        return;
    }
    // post_ is known to be set from here on, which is why buildPage() and its helpers read it
    // without a check. They must not be called from anywhere that has not made sure of this.
    retireWidget(page_);
    page_ = buildPage();
    pageHost_->addWidget(page_);
    page_->show();
    states_->setCurrentIndex(Shown);
}

QWidget* SiteFileDetailScreen::buildPage()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    if (downloading_) {
        auto* bar = new QProgressBar;
        bar->setObjectName(QStringLiteral("downloadBar"));
        bar->setTextVisible(false);
        bar->setFixedHeight(3);
        // With both ends of the range at 0, QProgressBar shows a moving busy indicator; that lasts
        // until the first file is done. After that the range is 0 to 1000, and one of three files
        // stands at 333.
        bar->setRange(0, progress_ > 0 ? 1000 : 0);
        bar->setValue(int(progress_ * 1000));
        setRole(bar, "archiveProgressLine");
        column->addWidget(bar);
    } else {
        // Stands in the bar's place while nothing is being downloaded, so the top bar keeps its
        // lower edge.
        auto* line = new QFrame;
        line->setFixedHeight(1);
        line->setProperty("divider", true);
        column->addWidget(line);
    }

    auto* body = new QWidget;
    auto* content = new QVBoxLayout(body);
    content->setContentsMargins(20, 20, 20, 20);
    content->setSpacing(0);
    auto* title = styledLabel(post_->title, "archiveTitle");
    title->setObjectName(QStringLiteral("postTitle"));
    title->setWordWrap(true);
    content->addWidget(title);
    content->addSpacing(6);
    auto* info = styledLabel(SiteFileKit::infoLine(*post_, true), "siteFileInfo");
    info->setObjectName(QStringLiteral("postInfo"));
    content->addWidget(info);
    content->addSpacing(16);
    const QString description = post_->content.value_or(QString());
    // A description made up of blanks gets no box. The trimmed text serves only this test; the
    // label shows the text as written.
    if (!description.trimmed().isEmpty()) {
        auto* box = new QLabel(description);
        box->setObjectName(QStringLiteral("description"));
        box->setWordWrap(true);
        box->setTextInteractionFlags(Qt::TextSelectableByMouse);
        setRole(box, "siteFileDescription");
        content->addWidget(box);
        content->addSpacing(20);
    }
    content->addWidget(buildAttachmentSection());
    content->addStretch();

    column->addWidget(SiteFileKit::centredScroll(body, kBodyMaxWidth), 1);
    return page;
}

QWidget* SiteFileDetailScreen::buildTopBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 20, 12);
    row->setSpacing(8);
    auto* back = iconButton(
        kitIcon(KitIcon::chevronLeft, AppColors::text, 24), QStringLiteral("목록"),
        [this] { SiteFileKit::goBack(this); }, 24);
    back->setObjectName(QStringLiteral("back"));
    // Going back is blocked while downloading, because the progress and the closing message are
    // shown on this page alone.
    back->setEnabled(!downloading_);
    row->addWidget(back);
    row->addWidget(styledLabel(QStringLiteral("자료 상세"), "archiveHeading"));
    row->addStretch();
    // Asked at each rebuild, so a changed right to edit shows with the next redraw.
    if (SiteFileKit::canEdit(*post_)) {
        auto* edit = SettingsKit::outlinedButton(QStringLiteral("수정"), [this] {
            // Without a router around the page the click does nothing. For a post with the id 42
            // the address is the list address followed by "/42/edit".
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->push(SiteFileKit::listAddress + QLatin1Char('/') + postId_ + QStringLiteral("/edit"));
        });
        edit->setObjectName(QStringLiteral("editPost"));
        edit->setIcon(kitIcon(KitIcon::edit, AppColors::primary, 16));
        edit->setEnabled(!downloading_);
        auto* remove = SettingsKit::outlinedButton(QStringLiteral("삭제"), [this] { deletePost(); });
        remove->setObjectName(QStringLiteral("deletePost"));
        remove->setIcon(kitIcon(KitIcon::bin, AppColors::error, 16));
        setRole(remove, "siteFileDelete");
        remove->setEnabled(!downloading_);
        row->addWidget(edit);
        row->addWidget(remove);
    }
    return bar;
}

QWidget* SiteFileDetailScreen::buildAttachmentSection()
{
    const QList<FileAttachment>& attachments = post_->attachments;
    auto* section = new QWidget;
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(styledLabel(QStringLiteral("첨부파일 %1").arg(attachments.size()), "archiveSection"));
    header->addStretch();
    if (!attachments.isEmpty()) {
        // The same comparison as in toggleAll(), so the label names what a click will do. The
        // check for an empty list around it matters, as 0 ticks of 0 files would read as all
        // ticked.
        const bool all = ticked_.size() == attachments.size();
        auto* toggle = new QPushButton(
            svgIcon(all ? QStringLiteral("check_box") : QStringLiteral("check_box_blank"), AppColors::primary, 18),
            all ? QStringLiteral("전체해제") : QStringLiteral("전체선택"));
        toggle->setObjectName(QStringLiteral("toggleAll"));
        toggle->setFlat(true);
        toggle->setCursor(Qt::PointingHandCursor);
        connect(toggle, &QPushButton::clicked, this, [this] { toggleAll(); });
        // With two ticks the label ends in "(2)". The button stays enabled without ticks, and a
        // click then brings the request to choose files.
        const QString selectedLabel = ticked_.isEmpty() ? QStringLiteral("선택 다운로드")
                                                        : QStringLiteral("선택 다운로드 (%1)").arg(ticked_.size());
        auto* selected = SettingsKit::outlinedButton(selectedLabel, [this] { downloadTicked(); });
        selected->setObjectName(QStringLiteral("downloadTicked"));
        selected->setIcon(kitIcon(KitIcon::download, AppColors::primary, 16));
        auto* everything = SettingsKit::filledButton(QStringLiteral("전체 다운로드"), [this] { downloadAll(); });
        everything->setObjectName(QStringLiteral("downloadAll"));
        everything->setIcon(kitIcon(KitIcon::download, Qt::white, 16));
        for (QPushButton* button : {toggle, selected, everything}) {
            button->setEnabled(!downloading_);
            header->addWidget(button);
        }
    }
    column->addLayout(header);
    column->addSpacing(8);
    // Drawn from progressLine() at each rebuild, which is why downloadMany() calls render() after
    // every change of name or fraction.
    if (downloading_) {
        auto* progress = styledLabel(progressLine(), "siteFileProgress");
        progress->setObjectName(QStringLiteral("progressLine"));
        column->addWidget(progress);
        column->addSpacing(6);
    }
    if (attachments.isEmpty()) {
        auto* none = styledLabel(QStringLiteral("첨부파일이 없습니다."), "siteFileNone");
        none->setAlignment(Qt::AlignCenter);
        none->setContentsMargins(0, 20, 0, 20);
        column->addWidget(none);
    }
    for (const FileAttachment& attachment : attachments)
        column->addWidget(buildAttachmentRow(attachment));
    return section;
}

QWidget* SiteFileDetailScreen::buildAttachmentRow(const FileAttachment& attachment)
{
    auto* row = new QFrame;
    row->setObjectName(QStringLiteral("attachmentRow"));
    // Lets a row be matched to its attachment, as the object name is the same for every row.
    row->setProperty("attachmentId", attachment.id);
    setRole(row, "siteFileAttachment");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 6, 6, 6);
    line->setSpacing(10);
    auto* tick = new QCheckBox;
    tick->setObjectName(QStringLiteral("tick"));
    // Set before the signal is connected, otherwise drawing a ticked row would call setTicked()
    // and start another rebuild in the middle of this one.
    tick->setChecked(ticked_.contains(attachment.id));
    tick->setEnabled(!downloading_);
    connect(tick, &QCheckBox::toggled, this, [this, id = attachment.id](bool on) { setTicked(id, on); });
    line->addWidget(tick);
    auto* icon = new QLabel;
    icon->setPixmap(typePixmap(attachment.fileName, 20));
    line->addWidget(icon);
    auto* name = new ElidedLabel(attachment.fileName);
    setRole(name, "archiveFileName");
    line->addWidget(name, 1);
    // Hides a size that is unknown as well as one of 0. A value above 0 also proves that the
    // optional is filled, so it can be read directly.
    if (attachment.fileSize.value_or(0) > 0)
        line->addWidget(styledLabel(formatSizeCompact(*attachment.fileSize), textStyleRole(TextStyle::bodySmall)));
    auto* download = iconButton(
        kitIcon(KitIcon::download, AppColors::secondaryText, 18), QStringLiteral("다운로드"),
        [this, attachment] { downloadOne(attachment); }, 18);
    download->setObjectName(QStringLiteral("downloadOne"));
    download->setEnabled(!downloading_);
    line->addWidget(download);
    // The section's column has no spacing of its own, so this wrapper adds the gap of 6 below the
    // row, outside its frame.
    auto* wrap = new QWidget;
    auto* spaced = new QVBoxLayout(wrap);
    spaced->setContentsMargins(0, 0, 0, 6);
    spaced->addWidget(row);
    return wrap;
}

} // namespace veltaro

#include "moc_site_file_detail_screen.cpp"
