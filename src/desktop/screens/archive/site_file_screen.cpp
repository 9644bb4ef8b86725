/*
 * Shows the library's posts as cards beside a category panel, under a header with a site filter
 * and a search field. Choosing a site or category starts a background load, whose answer fills the
 * members from which the page is then drawn; typing in the search only redraws from the posts
 * already held. A serial number lets the latest load alone answer. Category changes reload
 * directly, while a post's deletion comes back through the service's revision signal. Opening,
 * editing and creating posts are left to the router.
 */
#include "desktop/screens/archive/site_file_screen.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/archive/site_file_kit.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "services/accounts/auth_service.h"
#include "services/archive/site_file_service.h"
#include "services/kit/revision_counter.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/text_style.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/clickable_frame.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/retire_widget.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrlQuery>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Indexes into `states_`. The constructor must insert the pages in this same order, or `render`
// would show the wrong one.
enum ListPage { ListSpinner, ListFailed, ListContent };

QWidget* dividerLine(bool vertical = false)
{
    auto* line = new QFrame;
    line->setProperty("divider", true);
    line->setFrameShape(QFrame::NoFrame);
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

// "분류 추가": the trimmed name, or nothing when cancelled or left blank.
std::optional<QString> askCategoryName(QWidget* parent)
{
    FormDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("addCategoryDialog"));
    dialog.setWindowTitle(QStringLiteral("분류 추가"));
    auto* column = new QVBoxLayout(&dialog);
    column->setContentsMargins(24, 20, 24, 16);
    column->addWidget(styledLabel(QStringLiteral("분류 추가"), "archiveDialogTitle"));
    column->addWidget(styledLabel(QStringLiteral("분류명"), "archiveFieldLabel"));
    auto* name = SettingsKit::input();
    name->setObjectName(QStringLiteral("categoryName"));
    column->addWidget(name);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setFlat(true);
    // Capturing the local dialog by reference holds because `exec` blocks until it closes, and the
    // button, its child, is destroyed with it.
    auto* add = SettingsKit::filledButton(QStringLiteral("추가"), [&dialog] { dialog.accept(); });
    add->setObjectName(QStringLiteral("actionButton"));
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    makeConfirming(add, cancel);
    buttons->addWidget(cancel);
    buttons->addWidget(add);
    column->addLayout(buttons);
    dialog.setMinimumWidth(360);
    name->setFocus();
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString trimmed = name->text().trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// What one load brings from the worker back to the page. The two flags tell whether the site and
// post lists may replace those the page already holds; `error` is set when a read threw.
struct LoadedList {
    QList<FileCategory> categories;
    QList<Site> sites;
    QList<SiteFilePost> posts;
    std::optional<QString> error;
    bool sitesLoaded = false;
    bool postsLoaded = false;
};
} // namespace

SiteFileScreen::SiteFileScreen(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("page"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    states_ = new QStackedWidget;
    auto* spinner = busyPage();
    errorLabel_ = SiteFileKit::loadErrorLabel();
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, 0, 0, 0);
    contentColumn->setSpacing(0);
    contentColumn->addWidget(buildHeader());
    contentColumn->addWidget(dividerLine());
    // Holds just the part that `renderBody` replaces. The header stays outside it, so the search
    // field keeps its text and focus while the results below are rebuilt.
    bodyHost_ = new QVBoxLayout;
    bodyHost_->setContentsMargins(0, 0, 0, 0);
    contentColumn->addLayout(bodyHost_, 1);
    states_->insertWidget(ListSpinner, spinner);
    states_->insertWidget(ListFailed, errorLabel_);
    states_->insertWidget(ListContent, content);
    column->addWidget(states_);

    // Any move of the revision reloads the list, including one caused by this page's own delete.
    // With `this` as context the connection ends with the page.
    connect(&SiteFileService::revision(), &RevisionCounter::changed, this, [this] { load(); });
    load();
}

SiteFileScreen::~SiteFileScreen() = default;

bool SiteFileScreen::isAdmin() const { return AuthService::hasRole(UserRole::admin); }

// ---- loading ----

void SiteFileScreen::load()
{
    // Set before `render`, which then shows the spinner until the answer arrives.
    loading_ = true;
    render();
    // Marks this load as the newest. If loads 1 and 2 are both under way, `loadSerial_` is 2: the
    // answer to 1 is dropped whenever it comes, and the spinner stays until 2 answers.
    const int serial = ++loadSerial_;
    // The filters are copied into the work, so a choice made meanwhile cannot change what this
    // load asks for, and the worker reads no member of the page.
    runAsync(
        this,
        [site = site_, category = category_] {
            // Each list is kept as far as it came, as the page shows what it has.
            LoadedList loaded;
            // Each task sets its flag after its list is assigned, so a read that throws leaves the
            // flag false. Each task writes only its own list and flag.
            bool categoriesRead = false, sitesRead = false, postsRead = false;
            try {
                runTogether({[&] {
                                 loaded.categories = SiteFileService::listCategories();
                                 categoriesRead = true;
                             },
                             [&] {
                                 loaded.sites = SiteService::knownUnfiltered();
                                 sitesRead = true;
                             },
                             [&] {
                                 loaded.posts = SiteFileService::listPosts(site, category);
                                 postsRead = true;
                             }});
            } catch (...) {
                // Turned into text here instead of leaving the worker as an exception, so the
                // lists that did arrive still reach the page through the normal answer.
                loaded.error = errorText(std::current_exception());
            }
            // The flags build on each other in the order categories, sites, posts. If the
            // categories fail while the other two succeed, both flags are false and the page keeps
            // its earlier sites and posts.
            loaded.sitesLoaded = categoriesRead && sitesRead;
            loaded.postsLoaded = loaded.sitesLoaded && postsRead;
            return loaded;
        },
        [this, serial](LoadedList answer) {
            if (serial != loadSerial_)
                return; // a newer load answers for the page
            categories_ = answer.categories;
            if (answer.sitesLoaded)
                sites_ = answer.sites;
            if (answer.postsLoaded)
                posts_ = answer.posts;
            // Also assigned when empty, which clears the message of an earlier failed load.
            error_ = answer.error;
            // Must be cleared before `render`, which would otherwise return to the spinner.
            // `loaded` is emitted last, so a listener finds the page already drawn.
            loading_ = false;
            render();
            emit loaded();
        },
        [](std::exception_ptr) {});
}

// Searches the posts in memory by title and by content, minding case: "plan" finds "Floor plan"
// but not "Plan B". Spaces around the search text are ignored, and a blank search gives every
// loaded post.
QList<SiteFilePost> SiteFileScreen::filteredPosts() const
{
    const QString needle = search_->text().trimmed();
    if (needle.isEmpty())
        return posts_;
    QList<SiteFilePost> found;
    for (const SiteFilePost& post : posts_)
        if (post.title.contains(needle, Qt::CaseSensitive)
            || post.content.value_or(QString()).contains(needle, Qt::CaseSensitive))
            found << post;
    return found;
}

// Carries the current filters into the editor's address, falling back to the user's own site when
// no site is chosen. Site "s1" with category "c2" gives "/desktop/files/new?site=s1&cat=c2"; with
// neither, the address has no question mark.
QString SiteFileScreen::newPostAddress() const
{
    std::optional<QString> site = site_;
    if (!site) {
        const std::optional<Profile> profile = AuthService::currentProfile();
        if (profile && profile->siteId && !profile->siteId->isEmpty())
            site = profile->siteId;
    }
    QUrlQuery query;
    if (site)
        query.addQueryItem(QStringLiteral("site"), *site);
    if (category_)
        query.addQueryItem(QStringLiteral("cat"), *category_);
    const QString address = SiteFileKit::listAddress + QStringLiteral("/new");
    return query.isEmpty() ? address : address + QLatin1Char('?') + query.toString(QUrl::FullyEncoded);
}

// An empty id means all categories. The choice is applied by `listPosts`, not to the posts in
// memory, hence the new load; the site filter stays as it is.
void SiteFileScreen::selectCategory(const std::optional<QString>& categoryId)
{
    category_ = categoryId;
    load();
}

// Works like `selectCategory`, and keeps the chosen category, so the two filters combine.
void SiteFileScreen::selectSite(const std::optional<QString>& siteId)
{
    site_ = siteId;
    load();
}

// ---- writes ----

void SiteFileScreen::addCategory()
{
    const std::optional<QString> name = askCategoryName(this);
    if (!name)
        return;
    // The name is copied because the work outlives this call. The list is reloaded only on
    // success; a failure leaves the page as it was and shows a toast.
    runAsync(
        this, [name = *name] { SiteFileService::addCategory(name); }, [this] { load(); },
        [this](std::exception_ptr error) { Toast::show(this, QStringLiteral("추가 실패: ") + errorText(error)); });
}

void SiteFileScreen::deleteCategory(const FileCategory& category)
{
    const QString question =
        QStringLiteral("\"%1\" 분류를 삭제할까요?\n(이 분류의 게시물은 분류 없음으로 남습니다)").arg(category.name);
    if (!ConfirmDialog::ask(this, QString(), question))
        return;
    runAsync(
        this, [id = category.id] { SiteFileService::removeCategory(id); },
        [this, id = category.id] {
            // When the deleted category is the chosen one, the filter is dropped before the
            // reload, which would otherwise ask for the posts of a category that is gone. Another
            // choice, or none, is left alone.
            if (category_ == id)
                category_.reset();
            load();
        },
        [this](std::exception_ptr error) { Toast::show(this, QStringLiteral("삭제 실패: ") + errorText(error)); });
}

void SiteFileScreen::deletePost(const SiteFilePost& post)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"),
                            QStringLiteral("\"%1\" 게시물을 삭제할까요?").arg(post.title)))
        return;
    // The list follows the revision the delete moves.
    runAsync(
        this, [id = post.id] { SiteFileService::deletePost(id); },
        [this] { Toast::show(this, QStringLiteral("삭제되었습니다")); },
        [this](std::exception_ptr error) { Toast::show(this, QStringLiteral("삭제 실패: ") + errorText(error)); });
}

// ---- navigation ----

void SiteFileScreen::push(const QString& address)
{
    // Without a router around the page, the request is dropped silently.
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->push(address);
}

void SiteFileScreen::openPost(const SiteFilePost& post) { push(SiteFileKit::listAddress + QLatin1Char('/') + post.id); }

void SiteFileScreen::editPost(const SiteFilePost& post)
{
    // For a post with id "42" this is "/desktop/files/42/edit"; `openPost` uses the same address
    // without the last part.
    push(SiteFileKit::listAddress + QLatin1Char('/') + post.id + QStringLiteral("/edit"));
}

void SiteFileScreen::newPost() { push(newPostAddress()); }

// ---- drawing ----

QWidget* SiteFileScreen::buildHeader()
{
    auto* header = new QWidget;
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(24, 16, 24, 14);
    row->setSpacing(12);
    row->addWidget(styledLabel(QStringLiteral("자료실"), "archiveTitle"));
    siteFilter_ = new QComboBox;
    siteFilter_->setObjectName(QStringLiteral("siteFilter"));
    siteFilter_->setMinimumWidth(180);
    siteFilter_->setPlaceholderText(QStringLiteral("전체 현장"));
    SiteFileKit::styleDropDown(siteFilter_);
    // `activated` comes only from the user's choice, not from `setCurrentIndex`, so refilling the
    // box after a load does not start another load. The first entry carries an empty id, which
    // becomes no site filter.
    connect(siteFilter_, &QComboBox::activated, this, [this](int index) {
        const QString id = siteFilter_->itemData(index).toString();
        selectSite(id.isEmpty() ? std::nullopt : std::optional(id));
    });
    row->addWidget(siteFilter_);
    row->addStretch();
    search_ = textField(QStringLiteral("제목 검색"));
    search_->setObjectName(QStringLiteral("search"));
    search_->setFixedWidth(200);
    markSearchField(search_, 18);
    // Redraws the body alone, without a load, at each change of the text.
    connect(search_, &QLineEdit::textChanged, this, [this] { renderBody(); });
    row->addWidget(search_);
    auto* add = SettingsKit::filledButton(QStringLiteral("새 게시물 등록"), [this] { newPost(); });
    add->setObjectName(QStringLiteral("newPost"));
    add->setIcon(kitIcon(KitIcon::add, Qt::white, 18));
    row->addWidget(add);
    return header;
}

void SiteFileScreen::fillSiteFilter()
{
    // Clearing and refilling would emit index changes for passing states; they are held back until
    // the function returns.
    const QSignalBlocker quiet(siteFilter_);
    siteFilter_->clear();
    siteFilter_->addItem(QStringLiteral("전체 현장"), QString());
    for (const Site& site : std::as_const(sites_))
        siteFilter_->addItem(site.name, site.id);
    // `findData` gives -1 when the chosen site is not in the list; `std::max` turns that into 0,
    // the entry for all sites, rather than leaving the box with no selection.
    const int current = site_ ? siteFilter_->findData(*site_) : 0;
    siteFilter_->setCurrentIndex(std::max(current, 0));
}

void SiteFileScreen::render()
{
    // Loading is tested before the error, so a reload after a failure shows the spinner and not
    // the old message.
    if (loading_) {
        states_->setCurrentIndex(ListSpinner);
        return;
    }
    if (error_) {
        errorLabel_->setText(QStringLiteral("불러오기 실패: ") + *error_);
        states_->setCurrentIndex(ListFailed);
        return;
    }
    // The content is filled before its page is brought forward, so the former lists are not seen
    // in between.
    fillSiteFilter();
    renderBody();
    states_->setCurrentIndex(ListContent);
}

// Rebuilds the category panel and the post list from the members as they stand. It needs no new
// load, so both `render` and the search field can call it.
void SiteFileScreen::renderBody()
{
    // The former body has to go first, or the host layout would gather one more body with each
    // redraw.
    retireWidget(body_);
    body_ = new QWidget;
    auto* row = new QHBoxLayout(body_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildCategoryPanel());
    row->addWidget(dividerLine(true));
    row->addWidget(buildPostList(), 1);
    bodyHost_->addWidget(body_);
    // Qt does not show a new child at once when its parent is already visible, so it is shown
    // explicitly.
    body_->show();
}

QWidget* SiteFileScreen::buildCategoryPanel()
{
    auto* panel = new QWidget;
    panel->setObjectName(QStringLiteral("categoryPanel"));
    panel->setFixedWidth(190);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* tiles = new QWidget;
    auto* list = new QVBoxLayout(tiles);
    list->setContentsMargins(10, 10, 10, 10);
    list->setSpacing(2);
    auto* caption = styledLabel(QStringLiteral("분류"), textStyleRole(TextStyle::bodySmall));
    caption->setContentsMargins(6, 0, 0, 6);
    list->addWidget(caption);
    // Counts the posts as loaded, before the search: with 12 loaded and 3 matching, the tile still
    // says 12.
    list->addWidget(buildCategoryTile(QStringLiteral("전체"), std::nullopt, int(posts_.size())));
    for (const FileCategory& category : std::as_const(categories_))
        list->addWidget(buildCategoryTile(category.name, category.id, std::nullopt));
    list->addStretch();
    column->addWidget(plainScrollArea(tiles), 1);
    // Placed below the scrolling area, so the button stays in view however many categories there
    // are.
    if (isAdmin()) {
        column->addWidget(dividerLine());
        auto* add = new QPushButton(kitIcon(KitIcon::add, AppColors::primary, 18), QStringLiteral("분류 추가"));
        add->setObjectName(QStringLiteral("addCategory"));
        add->setFlat(true);
        add->setCursor(Qt::PointingHandCursor);
        setRole(add, "categoryAdd");
        connect(add, &QPushButton::clicked, this, [this] { addCategory(); });
        column->addWidget(add);
    }
    return panel;
}

// Builds one row of the panel. Without an `id` it is the tile for all categories, which differs in
// its icon and in what a click selects; `count` is drawn only when given.
QWidget* SiteFileScreen::buildCategoryTile(const QString& name, const std::optional<QString>& id,
                                           std::optional<int> count)
{
    // Two empty optionals compare equal, so the tile for all categories is the chosen one exactly
    // when no category is set.
    const bool chosen = category_ == id;
    const QColor tone = chosen ? AppColors::primary : AppColors::secondaryText;
    auto* tile = new ClickableFrame([this, id] { selectCategory(id); });
    tile->setObjectName(QStringLiteral("categoryTile"));
    tile->setProperty("categoryId", id.value_or(QString()));
    setRole(tile, chosen ? "categoryTileChosen" : "categoryTile");
    auto* row = new QHBoxLayout(tile);
    row->setContentsMargins(8, 7, 6, 7);
    row->setSpacing(8);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(id ? QStringLiteral("folder") : QStringLiteral("folder_copy"), tone, 17));
    row->addWidget(icon);
    auto* label = new ElidedLabel(name);
    setRole(label, chosen ? "categoryNameChosen" : "categoryName");
    row->addWidget(label, 1);
    if (count) {
        auto* number = styledLabel(QString::number(*count), chosen ? "categoryCountChosen" : "categoryCount");
        number->setObjectName(QStringLiteral("categoryCount"));
        row->addWidget(number);
    }
    // The tile for all categories has no id and so gets no delete button, even for the
    // administrator.
    if (id && isAdmin()) {
        // Rebuilt from the id and name, in the field order of `FileCategory`, and captured by
        // value so that the button does not depend on the caller's arguments.
        const FileCategory category{*id, name};
        auto* remove = iconButton(
            kitIcon(KitIcon::close, AppColors::hint, 14), QStringLiteral("분류 삭제"),
            [this, category] { deleteCategory(category); }, 14);
        remove->setObjectName(QStringLiteral("removeCategory"));
        row->addWidget(remove);
    }
    return tile;
}

QWidget* SiteFileScreen::buildPostList()
{
    const QList<SiteFilePost> shown = filteredPosts();
    // Reached both when the load brought no posts and when the search matches none. The label is
    // returned without a scroll area and is centred in the space `renderBody` gives it.
    if (shown.isEmpty()) {
        auto* empty = styledLabel(QStringLiteral("게시물이 없습니다."), "kitEmpty");
        empty->setObjectName(QStringLiteral("emptyPosts"));
        empty->setAlignment(Qt::AlignCenter);
        return empty;
    }
    auto* cards = new QWidget;
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    for (const SiteFilePost& post : shown)
        column->addWidget(buildPostCard(post));
    // Takes up the spare height, so a few cards stay at the top instead of being spread out.
    column->addStretch();
    return plainScrollArea(cards);
}

QWidget* SiteFileScreen::buildPostCard(const SiteFilePost& post)
{
    // The handlers hold their own copy of the post, as they run long after the filtered list in
    // `buildPostList` is gone.
    auto* card = new ClickableFrame([this, post] { openPost(post); });
    card->setObjectName(QStringLiteral("postCard"));
    card->setProperty("postId", post.id);
    setRole(card, "siteFileCard");
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(QStringLiteral("description"), AppColors::primary, 24));
    row->addWidget(icon);

    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    // The substitute for a missing title is only drawn; the post passed to the handlers keeps its
    // empty one.
    auto* title = new ElidedLabel(post.title.isEmpty() ? QStringLiteral("(제목 없음)") : post.title);
    title->setObjectName(QStringLiteral("postTitle"));
    setRole(title, "kitRowTitle");
    titleRow->addWidget(title);
    if (!post.attachments.isEmpty()) {
        auto* clip = new QLabel;
        clip->setPixmap(svgPixmap(QStringLiteral("attach"), AppColors::secondaryText, 14));
        titleRow->addWidget(clip);
        auto* count = styledLabel(QString::number(post.attachments.size()), textStyleRole(TextStyle::bodySmall));
        count->setObjectName(QStringLiteral("attachmentCount"));
        titleRow->addWidget(count);
    }
    // Absorbs the spare width, keeping the clip and its number next to the title rather than at
    // the far edge.
    titleRow->addStretch(1);
    text->addLayout(titleRow);
    // With a site chosen the filter already names it, so the line leaves it out and shows category
    // and date at most. A post with neither gives an empty text, and then no label is added.
    const QString info = SiteFileKit::infoLine(post, !site_);
    if (!info.isEmpty()) {
        auto* line = styledLabel(info, textStyleRole(TextStyle::bodySmall));
        line->setObjectName(QStringLiteral("postInfo"));
        text->addWidget(line);
    }
    row->addLayout(text, 1);

    // Decided for each card: the administrator gets the two buttons on every post, others only on
    // their own.
    if (SiteFileKit::canEdit(post)) {
        auto* edit = iconButton(
            kitIcon(KitIcon::edit, AppColors::secondaryText, 18), QStringLiteral("수정"),
            [this, post] { editPost(post); }, 18);
        edit->setObjectName(QStringLiteral("editPost"));
        auto* remove = iconButton(
            kitIcon(KitIcon::bin, AppColors::error, 18), QStringLiteral("삭제"), [this, post] { deletePost(post); },
            18);
        remove->setObjectName(QStringLiteral("deletePost"));
        row->addWidget(edit);
        row->addWidget(remove);
    }
    auto* chevron = new QLabel;
    chevron->setPixmap(kitIcon(KitIcon::chevronRight, AppColors::hint, 18).pixmap(18, 18));
    row->addWidget(chevron);
    return card;
}

} // namespace veltaro

#include "moc_site_file_screen.cpp"
