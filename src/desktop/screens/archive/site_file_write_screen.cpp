/*
 * Draws the form that creates or edits a library post with its attachments, and saves it. The
 * constructor builds the widgets once, then init() loads categories, sites and, for an edit, the
 * post, and render() picks the spinner, the error text or the form. Choices and attachment rows
 * live in members, and the render methods copy them into the widgets; title and description live
 * only in their fields. save() copies what it needs, does its service calls inside runAsync and
 * posts each finished step back to the form. saving_ locks the controls during that time, and the
 * guard is told how the save ended.
 */
#include "desktop/screens/archive/site_file_write_screen.h"

#include "desktop/screens/archive/archive_field_label.h"
#include "desktop/screens/archive/site_file_kit.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/archive/site_file_service.h"
#include "services/monitor/monitor_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace veltaro {

namespace {
// The values double as page indexes in states_, so their order must match the insertWidget calls
// in the constructor.
enum EditorPage { EditorSpinner, EditorFailed, EditorForm };
constexpr int kFormMaxWidth = 680;
const QString kNotFound = QStringLiteral("게시물을 찾을 수 없습니다.");

// The editor's own, smaller set of type icons, all in the primary colour.
QString rowIconName(const QString& fileName)
{
    // Lower-casing lets "PDF" match "pdf", and only the part after the last dot counts:
    // "Plan.v2.PDF" gives "pdf" and so "file_pdf".
    const QString lower = fileName.toLower();
    const qsizetype dot = lower.lastIndexOf(QLatin1Char('.'));
    // A name without a dot gives an empty extension, which is in none of the lists and so ends at
    // the generic icon. A name ending in a dot does the same.
    const QString ext = dot < 0 ? QString() : lower.mid(dot + 1);
    // Built once and kept between calls. New extensions must be added in lower case, since they
    // are compared with the lowered name.
    static const QList<std::pair<QStringList, QString>> icons = {
        {{"pdf"}, "file_pdf"},
        {{"ppt", "pptx"}, "file_slides"},
        {{"xls", "xlsx", "csv"}, "file_table"},
        {{"doc", "docx", "hwp", "hwpx", "txt"}, "file_text"},
        {{"png", "jpg", "jpeg", "gif", "webp"}, "file_image"},
        {{"zip", "rar", "7z", "alz", "egg"}, "file_zip"},
    };
    for (const auto& [extensions, icon] : icons)
        if (extensions.contains(ext))
            return icon;
    return QStringLiteral("file_generic");
}

// Turns an empty string into "no value". The combo boxes use it for items without an id, and
// save() for a description that is blank after trimming.
std::optional<QString> nonEmpty(const QString& text) { return text.isEmpty() ? std::nullopt : std::optional(text); }

// Carries the results of one load from the work step to the form. A failed category or site call
// just leaves its list empty, while postError is set only for an edit whose post is missing or
// cannot be read.
struct LoadedEditor {
    QList<FileCategory> categories;
    QList<Site> sites;
    std::optional<SiteFilePost> post;
    std::optional<QString> postError;
};
} // namespace

// The site and category queries count only for a new post; an edit takes both from the loaded
// post. The form must be built before init(), because init() renders at once and, when the load
// ends, writes into the title and description fields.
SiteFileWriteScreen::SiteFileWriteScreen(std::optional<QString> postId, std::optional<QString> siteQuery,
                                         std::optional<QString> categoryQuery, QWidget* parent)
    : QWidget(parent), postId_(std::move(postId))
{
    setObjectName(QStringLiteral("page"));
    if (!postId_) {
        if (siteQuery && !siteQuery->isEmpty())
            site_ = siteQuery;
        if (categoryQuery && !categoryQuery->isEmpty())
            category_ = categoryQuery;
        // Comes after the queries so that a site manager's own site replaces any site handed over
        // in the address.
        if (isSiteManager())
            site_ = AuthService::currentProfile()->siteId;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget;
    auto* spinner = busyPage();
    errorLabel_ = SiteFileKit::loadErrorLabel();
    states_->insertWidget(EditorSpinner, spinner);
    states_->insertWidget(EditorFailed, errorLabel_);
    states_->insertWidget(EditorForm, buildForm());
    column->addWidget(states_);
    // Created after the form, whose back button already refers to guard_. That works because the
    // button's lambda reads the member when clicked, not when built.
    guard_ = new FormGuard(
        this, [this] { save(); }, [this] { SiteFileKit::goBack(this); });
    init();
}

SiteFileWriteScreen::~SiteFileWriteScreen() = default;

bool SiteFileWriteScreen::isSiteManager() const { return AuthService::hasRole(UserRole::siteManager); }

// ---- loading ----

void SiteFileWriteScreen::init()
{
    // Set before render() so the spinner page shows while the load runs.
    loading_ = true;
    render();
    runAsync(
        this,
        [id = postId_] {
            // Categories and sites are optional help for the form; a post that cannot be
            // read must never leave an empty form that could overwrite it.
            LoadedEditor loaded;
            // Each call has its own try block, so a failure to list categories does not stop the
            // sites or the post from loading.
            try {
                loaded.categories = SiteFileService::listCategories();
            } catch (...) {
            }
            try {
                loaded.sites = SiteService::getScoped();
            } catch (...) {
            }
            if (id) {
                try {
                    loaded.post = SiteFileService::getPost(*id);
                    // A post that is not found is treated like a failed read: both set postError,
                    // and render() then shows the error page instead of the form.
                    if (!loaded.post)
                        loaded.postError = kNotFound;
                } catch (...) {
                    loaded.postError = errorText(std::current_exception());
                }
            }
            return loaded;
        },
        [this](LoadedEditor loaded) {
            // For a new post there is no loaded post, so the site and category set in the
            // constructor stay as they are.
            categories_ = loaded.categories;
            sites_ = loaded.sites;
            loadError_ = loaded.postError;
            if (loaded.post) {
                title_->setText(loaded.post->title);
                description_->setPlainText(loaded.post->content.value_or(QString()));
                category_ = loaded.post->categoryId;
                site_ = loaded.post->siteId;
                // Stored attachments become rows first, each with a fresh key from the counter
                // that picked files use later, so keys never clash between the two kinds.
                for (const FileAttachment& attachment : std::as_const(loaded.post->attachments))
                    rows_.append(Row{attachment, std::nullopt, nextKey_++});
            }
            // Must be cleared before render(), which otherwise stops at the spinner page.
            loading_ = false;
            render();
            emit loadFinished();
        },
        [](std::exception_ptr) {});
}

// ---- choices and files ----

void SiteFileWriteScreen::selectCategory(const std::optional<QString>& categoryId)
{
    // The member is the source of truth and the combo box only mirrors it, so a call from code and
    // a choice by the user end in the same state.
    category_ = categoryId;
    render();
}

void SiteFileWriteScreen::selectSite(const std::optional<QString>& siteId)
{
    site_ = siteId;
    render();
}

void SiteFileWriteScreen::pickFiles()
{
    if (saving_)
        return;
    // An empty answer, as when the dialog is cancelled, leaves the rows untouched.
    const QStringList paths = SystemServices::instance().openFiles(this, QStringLiteral("파일 선택"), {});
    if (!paths.isEmpty())
        addPicked(PickedFile::readAll(paths));
}

// Takes files one by one, so an oversized file does not keep the others out. The limit itself
// passes: 52,428,800 bytes (50 × 1024 × 1024) is accepted and one byte more is refused. Picking
// the same file twice gives two rows with different keys.
void SiteFileWriteScreen::addPicked(const QList<PickedFile>& files)
{
    QStringList tooBig;
    for (const PickedFile& file : files) {
        // A file without bytes has nothing to upload and is left out without a message; only
        // oversized files are named in the toast.
        if (!file.bytes)
            continue;
        if (file.size > maxFileBytes)
            tooBig << file.name;
        else
            rows_.append(Row{std::nullopt, file, nextKey_++});
    }
    renderRows();
    if (!tooBig.isEmpty())
        Toast::show(this, QStringLiteral("용량 초과(50MB)로 제외됨: ") + tooBig.join(QStringLiteral(", ")));
}

// Drops the row from the form only. A stored attachment is also noted in removed_ and is deleted
// by the next save; a file that was only picked simply disappears. A key that is not found changes
// nothing.
void SiteFileWriteScreen::removeRow(int key)
{
    if (saving_)
        return;
    for (qsizetype i = 0; i < rows_.size(); ++i) {
        if (rows_[i].key != key)
            continue;
        // Must come before removeAt, which destroys the row the attachment is copied from.
        if (rows_[i].stored)
            removed_.append(*rows_[i].stored);
        rows_.removeAt(i);
        break;
    }
    renderRows();
}

// ---- saving ----

void SiteFileWriteScreen::save()
{
    if (saving_)
        return;
    const QString title = title_->text().trimmed();
    // Checks run in this order and only the first failure is shown. Stored and picked rows both
    // count as files, so an edit that removes each attachment without adding one is refused. A
    // null result means the save may go on.
    const char* refusal = !category_        ? "분류를 선택하세요"
                          : !site_          ? "현장을 선택하세요"
                          : title.isEmpty() ? "제목을 입력하세요"
                          : rows_.isEmpty() ? "첨부파일을 1개 이상 추가하세요"
                                            : nullptr;
    if (refusal) {
        Toast::show(this, QString::fromUtf8(refusal));
        // save() is also the guard's own save callback, so a refusal has to be reported to it just
        // like a failed save.
        guard_->saveFailed();
        return;
    }
    // Keeps the row's key beside the file so that the finished upload can find its row again.
    struct Upload {
        int key;
        PickedFile file;
    };
    // A copy of everything the save needs, taken before it starts, so the work step reads neither
    // widgets nor members. Reading *site_ is valid here because the checks above refuse a missing
    // site.
    struct Work {
        std::optional<QString> id;
        QString site;
        std::optional<QString> category;
        QString title;
        std::optional<QString> content;
        QList<FileAttachment> removals;
        QList<Upload> uploads;
    } work{postId_, *site_, category_, title, nonEmpty(description_->toPlainText().trimmed()), removed_, {}};
    // Only rows that still hold a picked file are uploaded. A finished upload clears that field,
    // so a retry passes over it.
    for (const Row& row : std::as_const(rows_))
        if (row.picked)
            work.uploads.append({row.key, *row.picked});
    // Writing the post and deleting the removed attachments count together as one step, and each
    // upload as another. Three uploads make 4 steps, so progress goes 25%, 50%, 75%, 100%.
    const int steps = int(work.uploads.size()) + 1;
    // Noted now because a create sets postId_ while the save is still running, and the closing
    // message would then speak of an edit.
    const bool opensAsNew = !postId_;

    // Set before stepDone(), whose render() disables the controls and shows the progress.
    saving_ = true;
    stepDone(0, QStringLiteral("게시물 저장 중..."));

    // Each finished step goes into the form at once, so a failure part-way leaves only
    // what is still to do: the created post is edited from then on, an uploaded file is
    // a stored attachment, and a removed one is gone from the removal list.
    const QPointer<SiteFileWriteScreen> self(this);
    runAsync(
        this,
        [self, work, steps] {
            QString id;
            if (work.id) {
                id = *work.id;
                SiteFileService::updatePost(id, work.category, work.title, work.content);
            } else {
                id = SiteFileService::createPost(work.site, work.category, work.title, work.content);
                // Sent back before any deletion or upload can fail, so that a retry updates this
                // post and does not create a second one.
                postWhileAlive(self, [self, id] { self->postId_ = id; });
            }
            for (const FileAttachment& removal : work.removals) {
                SiteFileService::deleteAttachment(removal);
                // Matches by id and runs after each deletion. If the second of three deletions
                // fails, two entries stay in removed_ for the next try.
                postWhileAlive(self, [self, removedId = removal.id] {
                    self->removed_.removeIf([&](const FileAttachment& a) { return a.id == removedId; });
                });
            }
            postWhileAlive(self, [self, steps] { self->stepDone(1.0 / steps, self->progressText_); });
            // Starts at 1 for the post step already reported. With three uploads, the first one to
            // finish reports 2 / 4 = 0.5.
            int done = 1;
            for (const Upload& upload : work.uploads) {
                // Changes only the text; the fraction stays where the last finished step left it.
                postWhileAlive(self, [self, name = upload.file.name] {
                    self->stepDone(self->progress_, QStringLiteral("업로드 중: ") + name);
                });
                const FileAttachment stored = SiteFileService::uploadAttachment(id, upload.file);
                ++done;
                postWhileAlive(self, [self, key = upload.key, stored, fraction = double(done) / steps] {
                    for (Row& row : self->rows_)
                        if (row.key == key) {
                            // The row turns from picked to stored in place and keeps its key. It
                            // loses its new-file tag, and removing it later puts it in removed_
                            // like any other stored attachment.
                            row.stored = stored;
                            row.picked.reset();
                        }
                    self->renderRows();
                    self->stepDone(fraction, self->progressText_);
                });
            }
        },
        [this, opensAsNew] {
            stepDone(1, QStringLiteral("완료"));
            // Cleared before render() so that the controls come back and the button gets its text
            // and icon again.
            saving_ = false;
            render();
            // Sent before the guard is told, since the callback given to the guard leads away from
            // this screen.
            emit saveEnded(true);
            guard_->saved(opensAsNew ? QStringLiteral("등록되었습니다") : QStringLiteral("수정되었습니다"),
                          [this](const QString& done) { SiteFileKit::goBack(this, done); });
        },
        [this](std::exception_ptr error) {
            const QString text = errorText(error);
            MonitorService::logError(QStringLiteral("자료실 저장"), text);
            // Rows, removals and postId_ are left as the finished steps set them; only the lock is
            // lifted. After a failed upload on a new post, render() therefore shows the edit
            // heading.
            saving_ = false;
            render();
            guard_->saveFailed();
            Toast::show(this, QStringLiteral("저장 실패: ") + text);
            emit saveEnded(false);
        });
}

// Records the progress and redraws the form from it. The fraction runs from 0 to 1, and
// progressChanged goes out last, when the widgets already show the new values.
void SiteFileWriteScreen::stepDone(double fraction, const QString& text)
{
    progress_ = fraction;
    progressText_ = text;
    render();
    emit progressChanged();
}

// ---- drawing ----

QWidget* SiteFileWriteScreen::buildTopBar()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 20, 12);
    row->setSpacing(8);
    back_ = iconButton(
        kitIcon(KitIcon::chevronLeft, AppColors::text, 24), QStringLiteral("목록"),
        [this] { guard_->requestLeave({}); }, 24);
    back_->setObjectName(QStringLiteral("back"));
    row->addWidget(back_);
    heading_ =
        styledLabel(postId_ ? QStringLiteral("게시물 수정") : QStringLiteral("새 게시물 등록"), "archiveHeading");
    heading_->setObjectName(QStringLiteral("heading"));
    row->addWidget(heading_);
    row->addStretch();

    // Shown only during a save; renderSaving() switches it.
    progressBlock_ = new QWidget;
    progressBlock_->setFixedWidth(180);
    auto* block = new QVBoxLayout(progressBlock_);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(4);
    auto* line = new QHBoxLayout;
    progressLabel_ = new ElidedLabel;
    progressLabel_->setObjectName(QStringLiteral("progressText"));
    setRole(progressLabel_, "siteFileProgressSmall");
    percentLabel_ = styledLabel(QString(), "siteFilePercent");
    percentLabel_->setObjectName(QStringLiteral("progressPercent"));
    line->addWidget(progressLabel_, 1);
    line->addWidget(percentLabel_);
    block->addLayout(line);
    progressBar_ = new QProgressBar;
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(7);
    // The bar counts in thousandths, so it moves in finer steps than the whole percent beside it.
    progressBar_->setRange(0, 1000);
    setRole(progressBar_, "siteFileGauge");
    block->addWidget(progressBar_);
    row->addWidget(progressBlock_);
    row->addSpacing(12);

    saveButton_ =
        SettingsKit::filledButton(postId_ ? QStringLiteral("저장") : QStringLiteral("등록"), [this] { save(); });
    saveButton_->setObjectName(QStringLiteral("savePost"));
    pressOnSaveKey(this, saveButton_);
    saveButton_->setIcon(svgIcon(QStringLiteral("check"), Qt::white, 18));
    // Keeps the button from shrinking when renderSaving() empties its text to make room for the
    // spinner.
    saveButton_->setMinimumWidth(88);
    // A layout on the button itself places the spinner in its middle, over the spot where the text
    // was.
    auto* spinnerLayout = new QHBoxLayout(saveButton_);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    savingSpinner_ = new BusySpinner(Qt::white, 16, 2.0);
    savingSpinner_->hide();
    spinnerLayout->addWidget(savingSpinner_, 0, Qt::AlignCenter);
    row->addWidget(saveButton_);
    return bar;
}

// Creates the widgets once and leaves them without data. render() fills them later, and only the
// attachment list is built anew.
QWidget* SiteFileWriteScreen::buildForm()
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    topBar_ = new QProgressBar;
    topBar_->setTextVisible(false);
    topBar_->setFixedHeight(3);
    setRole(topBar_, "archiveProgressLine");
    divider_ = new QFrame;
    divider_->setFixedHeight(1);
    divider_->setProperty("divider", true);
    column->addWidget(topBar_);
    column->addWidget(divider_);

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(20, 20, 20, 20);
    fields->setSpacing(0);

    auto* halves = new QHBoxLayout;
    halves->setSpacing(14);
    auto* left = new QVBoxLayout;
    left->setSpacing(0);
    left->addWidget(archiveFieldLabel(QStringLiteral("분류")));
    categoryBox_ = new QComboBox;
    categoryBox_->setObjectName(QStringLiteral("category"));
    categoryBox_->setPlaceholderText(QStringLiteral("분류 선택"));
    SiteFileKit::styleDropDown(categoryBox_);
    // QComboBox::activated fires only when the user picks an item, so the refill in render() does
    // not come back here as a choice.
    connect(categoryBox_, &QComboBox::activated, this,
            [this](int index) { selectCategory(nonEmpty(categoryBox_->itemData(index).toString())); });
    left->addWidget(categoryBox_);
    auto* right = new QVBoxLayout;
    right->setSpacing(0);
    right->addWidget(archiveFieldLabel(QStringLiteral("현장")));
    siteBox_ = new QComboBox;
    siteBox_->setObjectName(QStringLiteral("site"));
    siteBox_->setPlaceholderText(QStringLiteral("현장 선택"));
    SiteFileKit::styleDropDown(siteBox_);
    connect(siteBox_, &QComboBox::activated, this,
            [this](int index) { selectSite(nonEmpty(siteBox_->itemData(index).toString())); });
    // Shares its place with siteBox_. render() shows the badge to a site manager, whose site is
    // fixed, and the box to others.
    siteBadge_ = styledLabel(QString(), "siteFileSiteBadge");
    siteBadge_->setObjectName(QStringLiteral("siteBadge"));
    right->addWidget(siteBox_);
    right->addWidget(siteBadge_);
    halves->addLayout(left, 1);
    halves->addLayout(right, 1);
    fields->addLayout(halves);

    fields->addSpacing(16);
    fields->addWidget(archiveFieldLabel(QStringLiteral("제목")));
    title_ = SettingsKit::input(QStringLiteral("제목을 입력하세요"));
    title_->setObjectName(QStringLiteral("title"));
    fields->addWidget(title_);
    fields->addSpacing(16);
    fields->addWidget(archiveFieldLabel(QStringLiteral("내용 (선택)")));
    description_ = new QPlainTextEdit;
    limitTypedText(description_);
    description_->setObjectName(QStringLiteral("description"));
    description_->setPlaceholderText(QStringLiteral("자료에 대한 설명을 입력하세요"));
    // Room for four lines of text in the current font, plus 28 pixels.
    description_->setFixedHeight(description_->fontMetrics().lineSpacing() * 4 + 28);
    fields->addWidget(description_);
    fields->addSpacing(16);

    auto* filesHeader = new QHBoxLayout;
    filesHeader->addWidget(styledLabel(QStringLiteral("첨부파일"), "archiveFieldLabel"));
    filesHeader->addSpacing(8);
    filesHeader->addWidget(styledLabel(QStringLiteral("(파일당 최대 50MB)"), "siteFileNote"));
    filesHeader->addStretch();
    pickButton_ = SettingsKit::outlinedButton(QStringLiteral("파일 선택"), [this] { pickFiles(); });
    pickButton_->setObjectName(QStringLiteral("pickFiles"));
    pickButton_->setIcon(svgIcon(QStringLiteral("attach"), AppColors::primary, 16));
    filesHeader->addWidget(pickButton_);
    fields->addLayout(filesHeader);
    fields->addSpacing(8);
    // Holds one widget at a time, the current rowsWidget_, which renderRows() replaces.
    rowsHost_ = new QVBoxLayout;
    rowsHost_->setContentsMargins(0, 0, 0, 0);
    fields->addLayout(rowsHost_);
    fields->addStretch();

    column->addWidget(SiteFileKit::centredScroll(form, kFormMaxWidth), 1);
    return page;
}

// Redraws from the members and can be called at any time after the form is built. Loading wins
// over an error and an error wins over the form, so the form's fields are not refreshed until a
// load has succeeded.
void SiteFileWriteScreen::render()
{
    if (loading_) {
        states_->setCurrentIndex(EditorSpinner);
        return;
    }
    if (loadError_) {
        errorLabel_->setText(*loadError_);
        states_->setCurrentIndex(EditorFailed);
        return;
    }
    {
        // Clearing and refilling changes the current index several times; the blocker keeps those
        // changes from being signalled.
        const QSignalBlocker quiet(categoryBox_);
        categoryBox_->clear();
        for (const FileCategory& category : std::as_const(categories_))
            categoryBox_->addItem(category.name, category.id);
        // findData gives -1 for an id that is not in the list, as when the categories failed to
        // load. The box then shows its placeholder while category_ keeps its value, and save()
        // still uses that value.
        categoryBox_->setCurrentIndex(category_ ? categoryBox_->findData(*category_) : -1);
    }
    const bool fixedSite = isSiteManager();
    siteBox_->setVisible(!fixedSite);
    siteBadge_->setVisible(fixedSite);
    {
        const QSignalBlocker quiet(siteBox_);
        siteBox_->clear();
        for (const Site& site : std::as_const(sites_))
            siteBox_->addItem(site.name, site.id);
        siteBox_->setCurrentIndex(site_ ? siteBox_->findData(*site_) : -1);
    }
    // The fallback text stays when no site is chosen or the chosen id is not among the loaded
    // sites.
    QString badge = QStringLiteral("내 현장");
    for (const Site& site : std::as_const(sites_))
        if (site_ && site.id == *site_)
            badge = site.name;
    siteBadge_->setText(badge);
    renderSaving();
    renderRows();
    states_->setCurrentIndex(EditorForm);
}

void SiteFileWriteScreen::renderSaving()
{
    // Runs on each form redraw, so the same line locks the controls when a save starts and unlocks
    // them when it ends. The remove buttons are not listed because buildRow() sets their state.
    for (QWidget* control :
         std::initializer_list<QWidget*>{categoryBox_, siteBox_, title_, description_, pickButton_, saveButton_, back_})
        control->setEnabled(!saving_);
    // A page whose post was created by a save that failed later edits that post from then on.
    if (!saving_) {
        // Skipped during a save, so the heading does not change when the new post gets its id
        // half-way. The button text must be set again here because saving empties it.
        heading_->setText(postId_ ? QStringLiteral("게시물 수정") : QStringLiteral("새 게시물 등록"));
        saveButton_->setText(postId_ ? QStringLiteral("저장") : QStringLiteral("등록"));
    }
    savingSpinner_->setVisible(saving_);
    saveButton_->setIcon(saving_ ? QIcon() : svgIcon(QStringLiteral("check"), Qt::white, 18));
    if (saving_)
        saveButton_->setText(QString());
    progressBlock_->setVisible(saving_);
    static_cast<ElidedLabel*>(progressLabel_)->setFullText(progressText_);
    // The label rounds and the bar cuts off: a progress of 2/3 shows 67% and sets the bar to 666
    // of 1000.
    percentLabel_->setText(QStringLiteral("%1%").arg(std::lround(progress_ * 100)));
    progressBar_->setValue(int(progress_ * 1000));
    topBar_->setVisible(saving_);
    // A range of 0 to 0 makes QProgressBar show a busy animation, used until the first step is
    // done and there is real progress to show.
    topBar_->setRange(0, progress_ > 0 ? 1000 : 0);
    topBar_->setValue(int(progress_ * 1000));
    // The divider and the progress line take turns under the top bar, so one of them is always
    // there.
    divider_->setVisible(!saving_);
}

// Replaces the whole list instead of changing single rows, so no row widget outlives a redraw.
// Rows are therefore known by key, not by widget or position.
void SiteFileWriteScreen::renderRows()
{
    // The call can come from a remove button inside the old list, so that widget is handed to
    // retireWidget instead of being deleted here.
    retireWidget(rowsWidget_);
    rowsWidget_ = new QWidget;
    auto* column = new QVBoxLayout(rowsWidget_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    if (rows_.isEmpty()) {
        auto* empty = new QLabel(QStringLiteral("첨부된 파일이 없습니다. [파일 선택]으로 추가하세요."));
        empty->setObjectName(QStringLiteral("noFiles"));
        empty->setAlignment(Qt::AlignCenter);
        setRole(empty, "siteFileNoFiles");
        column->addWidget(empty);
    }
    for (const Row& row : std::as_const(rows_))
        column->addWidget(buildRow(row));
    rowsHost_->addWidget(rowsWidget_);
    // The form may already be on screen, and a child added to a visible parent is not shown at
    // once by itself.
    rowsWidget_->show();
}

QWidget* SiteFileWriteScreen::buildRow(const Row& row)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("attachmentRow"));
    // A file added or removed is a change to ask about before leaving.
    frame->setProperty("formValue", QString::number(row.key));
    setRole(frame, "siteFileAttachment");
    auto* line = new QHBoxLayout(frame);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(rowIconName(row.name()), AppColors::primary, 18));
    line->addWidget(icon);
    auto* name = new ElidedLabel(row.name());
    setRole(name, "archiveFileName");
    line->addWidget(name, 1);
    // A stored attachment may have no known size, which counts as 0. The size label is left out
    // for 0, so an empty file shows none either.
    const qint64 size = row.stored ? row.stored->fileSize.value_or(0) : row.picked ? row.picked->size : 0;
    if (size > 0)
        line->addWidget(styledLabel(formatSizeCompact(size), textStyleRole(TextStyle::bodySmall)));
    if (row.picked) {
        auto* tag = styledLabel(QStringLiteral("새 파일"), "siteFileNewTag");
        tag->setObjectName(QStringLiteral("newTag"));
        line->addWidget(tag);
    }
    // Captures the key by value, because the row reference may no longer be valid when the button
    // is clicked.
    auto* remove = iconButton(
        kitIcon(KitIcon::close, AppColors::secondaryText, 16), QStringLiteral("제거"),
        [this, key = row.key] { removeRow(key); }, 16);
    remove->setObjectName(QStringLiteral("removeRow"));
    // Set at build time, which is enough because render() builds the rows anew when a save starts
    // and when it ends.
    remove->setEnabled(!saving_);
    line->addWidget(remove);
    return frame;
}

} // namespace veltaro

#include "moc_site_file_write_screen.cpp"
