/*
 * Shows a site's route drawings as a grid of cards and swaps in the editor when one is opened or a
 * new one is started. Handlers change the member state and then call present(), which throws the
 * current page away and builds a new one from that state, so widgets are not updated in place.
 * Loading, copying, deleting and downloading run through runAsync; their work functions use
 * captured copies, and their completion handlers write the members and rebuild. While an editor is
 * open, present() does nothing, and the list catches up when closeEditor() runs.
 */
#include "desktop/screens/routes/site_route_tab.h"

#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"
#include "platform/system/system_services.h"
#include "services/kit/revision_counter.h"
#include "services/routes/site_route_files.h"
#include "services/routes/site_route_service.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Both kinds of card use cardHeight, so the new-drawing card lines up with its neighbours. The
// thumbnail takes 118 of the 230 px, leaving 112 for margins, spacing, texts and the action row.
constexpr int thumbHeight = 118;
constexpr int cardHeight = 230;
constexpr int gridGap = 14;

// Builds one flat action button without a parent; the caller hands it over by adding it to a
// layout. The callback moves into the connection and lives as long as the button. It must not be
// empty, since calling an empty std::function throws.
QPushButton* actButton(const QString& label, bool danger, std::function<void()> onPressed)
{
    auto* button = new QPushButton(label);
    button->setProperty("routeRole", QStringLiteral("act"));
    button->setProperty("danger", danger);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

// The round tick over a card's thumbnail.
class RouteTick : public QAbstractButton {
public:
    // The state is fixed at construction and a click does not flip it here. The click reaches
    // toggleTick(), whose rebuild creates a new tick with the new state.
    RouteTick(bool ticked, QWidget* parent) : QAbstractButton(parent), ticked_(ticked)
    {
        setFixedSize(24, 24);
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("선택"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The 24 px button inset by 2 gives a 20 px circle, which leaves room for the 1.5 px pen.
        // The further inset of 3 below gives 14 px, the size the check mark is rendered at, so it
        // is not rescaled.
        const QRectF box = QRectF(rect()).adjusted(2, 2, -2, -2);
        p.setPen(QPen(ticked_ ? AppColors::primary : AppColors::border, 1.5));
        p.setBrush(ticked_ ? AppColors::primary : QColor(Qt::white));
        p.drawEllipse(box);
        if (ticked_)
            p.drawPixmap(box.adjusted(3, 3, -3, -3), svgPixmap(QStringLiteral("check"), Qt::white, 14), QRectF());
    }

private:
    bool ticked_;
};
} // namespace

// ---- RouteThumb ----

RouteThumb::RouteThumb(const std::optional<QString>& url, QWidget* parent) : QWidget(parent)
{
    // The height is set before the early return, so a card without an image keeps the same layout.
    // The width comes from the grid column.
    setFixedHeight(thumbHeight);
    // Without a URL nothing is started and settled() is never emitted, so code waiting for that
    // signal must first know that there is an image to load.
    if (!url || url->isEmpty())
        return;
    runAsync(
        this,
        [url = *url] {
            const std::optional<QByteArray> bytes = fetchImage(url, SiteRouteFiles::maxResultBytes);
            // A fetch that yields no bytes becomes a null image and goes through the normal
            // completion handler, not the error one. The placeholder then simply stays.
            return bytes ? decodeToFit(*bytes, QSize(960, 720)) : QImage();
        },
        [this](QImage image) {
            image_ = image;
            update();
            emit settled();
        },
        [this](std::exception_ptr) { emit settled(); });
}

// Draws the loaded image scaled to cover the widget, or the placeholder while image_ is null,
// which includes the time before the fetch has finished.
void RouteThumb::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath clip;
    // The path reaches 12 px below the widget, more than the corner radius of 11, so the lower
    // arcs fall outside and the bottom edge stays square.
    clip.addRoundedRect(QRectF(rect()).adjusted(0, 0, 0, 12), 11, 11); // round top corners only
    p.setClipPath(clip);
    if (!image_.isNull()) {
        // Scales until both sides are covered, then centres, so the surplus is cut equally on two
        // sides. A 960x720 image in a 300x118 thumbnail becomes 300x225 and starts at y = -53.5.
        const QSizeF cover = QSizeF(image_.size()).scaled(size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(QPointF((width() - cover.width()) / 2, (height() - cover.height()) / 2), cover), image_);
        return;
    }
    QColor top = AppColors::documentAccent;
    top.setAlphaF(0.07);
    QColor bottom = AppColors::secondaryText;
    bottom.setAlphaF(0.18);
    QLinearGradient soft(0, 0, 0, height());
    soft.setColorAt(0, top);
    soft.setColorAt(1, bottom);
    // Both gradient colours are mostly transparent, so white goes underneath first; otherwise the
    // card's own background would show through and shift the tint.
    p.fillRect(rect(), Qt::white);
    p.fillRect(rect(), soft);
    QColor glyph = AppColors::documentAccent;
    glyph.setAlphaF(0.55);
    p.drawPixmap(QRectF(width() / 2.0 - 20, height() / 2.0 - 20, 40, 40), svgPixmap(QStringLiteral("route"), glyph, 40),
                 QRectF());
}

// ---- RouteCard ----

QString RouteCard::dateLabel(const std::optional<QDateTime>& at)
{
    return at ? at->toString(QStringLiteral("yyyy.MM.dd")) : QString();
}

// Builds a card from a copy of the route, so it does not depend on the tab's list staying
// unchanged. Card and tick state are fixed for the card's lifetime; a change means a new card from
// present().
RouteCard::RouteCard(const SiteRoute& route, bool ticked, Actions actions, QWidget* parent)
    : QFrame(parent), route_(route), ticked_(ticked)
{
    setObjectName(QStringLiteral("routeCard"));
    setProperty("ticked", ticked);
    setFixedHeight(cardHeight);
    auto* column = new QVBoxLayout(this);
    // A ticked card insets its content by 2 px instead of 1 on the top and sides, which leaves a
    // wider strip of the frame visible around the thumbnail.
    column->setContentsMargins(ticked ? 2 : 1, ticked ? 2 : 1, ticked ? 2 : 1, 8);
    column->setSpacing(6);
    thumb_ = new RouteThumb(route.resultImageUrl);
    column->addWidget(thumb_);
    // The tick is a child of the thumbnail, not an item of the layout, so it floats over the image
    // at a fixed offset and moves along with it.
    tick_ = new RouteTick(ticked, thumb_);
    tick_->move(8, 8);
    connect(tick_, &QAbstractButton::clicked, this, [toggle = actions.toggle] { toggle(); });

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(12, 2, 12, 0);
    texts->setSpacing(3);
    const QString name = route.name.trimmed();
    // Trimming serves just the emptiness test: a name made of blanks gets the substitute text,
    // while any other name is shown exactly as stored.
    name_ = new ElidedLabel(name.isEmpty() ? QStringLiteral("(이름 없음)") : route.name);
    name_->setObjectName(QStringLiteral("routeCardName"));
    texts->addWidget(name_);
    // Falls back to the creation date for a route that has no update date. With neither,
    // dateLabel() returns an empty string and the prefix stands alone.
    date_ = new QLabel(QStringLiteral("수정 ") + dateLabel(route.updatedAt ? route.updatedAt : route.createdAt));
    date_->setObjectName(QStringLiteral("routeCardDate"));
    texts->addWidget(date_);
    column->addLayout(texts);
    column->addStretch(1);

    auto* acts = new QHBoxLayout;
    acts->setContentsMargins(8, 0, 8, 0);
    acts->setSpacing(2);
    acts->addWidget(actButton(QStringLiteral("수정"), false, actions.edit));
    acts->addWidget(actButton(QStringLiteral("복제"), false, actions.duplicate));
    acts->addWidget(actButton(QStringLiteral("다운로드"), false, actions.download));
    acts->addStretch(1);
    acts->addWidget(actButton(QStringLiteral("삭제"), true, actions.remove));
    column->addLayout(acts);
}

// The cast relies on the constructor having put an ElidedLabel in name_, although the field is
// declared as a QLabel. Changing the type created there breaks this method.
QString RouteCard::nameText() const { return static_cast<ElidedLabel*>(name_)->fullText(); }

QString RouteCard::dateText() const { return date_->text(); }

// Looks a button up by its exact visible text, so renaming a label in the constructor also changes
// what callers must pass. Returns null when no button matches; the tick is not a QPushButton and
// is not found.
QPushButton* RouteCard::action(const QString& label) const
{
    for (QPushButton* button : findChildren<QPushButton*>())
        if (button->text() == label)
            return button;
    return nullptr;
}

// ---- RouteNewCard ----

RouteNewCard::RouteNewCard(QWidget* parent) : QAbstractButton(parent)
{
    setFixedHeight(cardHeight);
    setCursor(Qt::PointingHandCursor);
    setText(QStringLiteral("새 경로 제작"));
}

void RouteNewCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset of 1 is half the pen width of 2, which keeps the whole stroke inside the widget.
    const QRectF outline = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setBrush(AppColors::primaryTint);
    // Dashes 6 long with gaps of 4 (the pattern counts in stroke widths of 2).
    QPen dashed(AppColors::primary, 2, Qt::CustomDashLine, Qt::FlatCap);
    dashed.setDashPattern({3, 2});
    p.setPen(dashed);
    p.drawRoundedRect(outline, 12, 12);
    QFont plus(AppTheme::ensureFonts());
    plus.setPixelSize(34);
    plus.setBold(true);
    QFont label = plus;
    label.setPixelSize(14);
    p.setPen(AppColors::primary);
    // The plus sign and the label are placed around the vertical middle. At a height of 230 the
    // middle is 115: the sign sits at the bottom of the band from 67 to 111, and the label starts
    // at 117.
    const double middle = height() / 2.0;
    p.setFont(plus);
    p.drawText(QRectF(0, middle - 48, width(), 44), Qt::AlignHCenter | Qt::AlignBottom, QStringLiteral("＋"));
    p.setFont(label);
    p.drawText(QRectF(0, middle + 2, width(), 24), Qt::AlignHCenter | Qt::AlignTop, text());
}

// ---- SiteRouteTab ----

SiteRouteTab::SiteRouteTab(QWidget* parent) : QWidget(parent)
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // loading_ starts as true, so this first call shows the busy bar until loadSites() reports
    // back.
    present();
    loadSites();
    // A save that outlived its editor shows in the list once it is stored.
    connect(&SiteRouteEditor::stored(), &RevisionCounter::changed, this, [this] {
        if (!editing_)
            loadRoutes();
    });
}

SiteRouteTab::~SiteRouteTab() = default;

// Returns a copy, or nothing when selected_ is -1 or outside the list. Callers use it as the check
// for whether there is a site to work with.
std::optional<Site> SiteRouteTab::selectedSite() const
{
    return selected_ >= 0 && selected_ < sites_.size() ? std::optional<Site>(sites_[selected_]) : std::nullopt;
}

void SiteRouteTab::toast(const QString& text) { Toast::show(this, text); }

// Fetches the sites and the first site's routes in one background job, so the page goes from the
// busy bar straight to a filled grid.
void SiteRouteTab::loadSites()
{
    runAsync(
        this,
        [] {
            const QList<Site> sites = SiteService::getScoped();
            QList<SiteRoute> routes;
            if (!sites.isEmpty()) {
                // A failure to list the routes is caught separately so that the sites still arrive
                // and can be chosen. A failure to get the sites themselves goes to the error
                // handler below, which leaves sites_ untouched.
                try {
                    routes = SiteRouteService::listBySite(sites.first().id);
                } catch (...) {
                    // the list stays empty
                }
            }
            return std::make_pair(sites, routes);
        },
        [this](std::pair<QList<Site>, QList<SiteRoute>> loaded) {
            sites_ = loaded.first;
            // Keeps selected_ in step with the new list: index 0 if it has entries, otherwise -1,
            // which selectedSite() turns into no site.
            selected_ = sites_.isEmpty() ? -1 : 0;
            routes_ = loaded.second;
            loading_ = false;
            present();
            // Emitted after present(), so a listener that asks for cards() or the labels gets the
            // widgets of the new page.
            emit routesLoaded();
        },
        [this](std::exception_ptr) {
            loading_ = false;
            present();
            emit routesLoaded();
        });
}

// Reloads the routes of the selected site, showing the busy bar meanwhile. With no site it clears
// the list and still emits routesLoaded(), so a listener hears back on this path too.
void SiteRouteTab::loadRoutes()
{
    const std::optional<Site> site = selectedSite();
    if (!site) {
        routes_.clear();
        present();
        emit routesLoaded();
        return;
    }
    loading_ = true;
    present();
    runAsync(
        this, [id = site->id] { return SiteRouteService::listBySite(id); },
        [this](QList<SiteRoute> routes) {
            routes_ = routes;
            loading_ = false;
            present();
            emit routesLoaded();
        },
        [this](std::exception_ptr) {
            loading_ = false; // the previous list stays
            present();
            emit routesLoaded();
        });
}

// Replaces the page with one built from the current state. Any handler that changes sites_,
// routes_, ticked_, loading_ or editing_ has to call it for the change to be seen.
void SiteRouteTab::present()
{
    // An open editor is kept, since rebuilding it would lose the user's work. Right after
    // newRoute() or openEditor() has set editing_, editor_ is still null, so the first call passes
    // through and creates it.
    if (editing_ && editor_)
        return;
    // Deletion is deferred because this often runs inside a signal from a widget on the old page,
    // such as a tick, the site box or the editor's close callback. Deleting at once would destroy
    // the sender during its own call.
    if (content_)
        content_->deleteLater();
    // The parts of the page shown before go with it.
    message_ = nullptr;
    // The old widgets still exist until the deferred deletion runs, so the QPointers would not
    // clear themselves in time. Resetting them keeps the accessors from handing out parts of the
    // old page.
    siteDropdown_ = nullptr;
    countLabel_ = nullptr;
    selectionBar_ = nullptr;
    tickAll_ = nullptr;
    tickedCount_ = nullptr;
    grid_ = nullptr;
    newCard_ = nullptr;
    if (editing_ && selectedSite()) {
        editor_ = new SiteRouteEditor(
            *selectedSite(), editingRoute_, [this] { closeEditor(); }, this);
        content_ = editor_.data();
    } else {
        content_ = buildList();
    }
    layout_->addWidget(content_);
    content_->show();
}

// Assembles the list page from top to bottom. The selection bar appears just while something is
// ticked.
QWidget* SiteRouteTab::buildList()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 12, 16, 12);
    column->setSpacing(12);
    column->addWidget(buildHeader());
    if (!ticked_.isEmpty())
        column->addWidget(buildSelectionBar());
    // Loading is tested before the empty-site case; otherwise the request to register a site would
    // flash up while the sites are still being fetched.
    if (loading_) {
        column->addWidget(busyBar(120), 1, Qt::AlignCenter);
    } else if (sites_.isEmpty()) {
        message_ = DocListKit::empty(QStringLiteral("먼저 현장을 등록하세요."));
        column->addWidget(message_, 1);
    } else {
        column->addWidget(buildGrid(), 1);
    }
    return host;
}

QWidget* SiteRouteTab::buildHeader()
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* label = new QLabel(QStringLiteral("현장"));
    setTextStyle(label, TextStyle::labelMedium);
    row->addWidget(label);
    siteDropdown_ = new QComboBox;
    siteDropdown_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    siteDropdown_->setMaximumWidth(360);
    // Rows are added in the order of sites_, so a row number in the box is also the index that
    // selectSite() expects.
    for (const Site& site : std::as_const(sites_))
        siteDropdown_->addItem(site.name, site.id);
    siteDropdown_->setCurrentIndex(selected_);
    // activated fires for the user's picks and not for setCurrentIndex(). It also fires when the
    // current entry is picked again, which clears the ticks and reloads.
    connect(siteDropdown_, &QComboBox::activated, this, &SiteRouteTab::selectSite);
    row->addWidget(siteDropdown_);
    countLabel_ = new QLabel(QStringLiteral("· 등록 경로 %1개").arg(routes_.size()));
    countLabel_->setProperty("routeRole", QStringLiteral("count"));
    row->addWidget(countLabel_);
    row->addStretch(1);
    auto* create = new QPushButton(QStringLiteral("새 경로 제작"));
    create->setProperty("routeRole", QStringLiteral("new"));
    create->setIcon(kitIcon(KitIcon::add, Qt::white, 18));
    create->setCursor(Qt::PointingHandCursor);
    connect(create, &QPushButton::clicked, this, &SiteRouteTab::newRoute);
    row->addWidget(create);
    return bar;
}

QWidget* SiteRouteTab::buildSelectionBar()
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("routeSelectionBar"));
    selectionBar_ = bar;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(10);
    tickAll_ = new QCheckBox(QStringLiteral("전체선택"));
    // Starts as false for an empty list, so the box is not shown as checked when there is nothing
    // to tick.
    bool all = !routes_.isEmpty();
    for (const SiteRoute& route : std::as_const(routes_))
        all = all && ticked_.contains(route.id);
    tickAll_->setChecked(all);
    // clicked carries the box's new state and is not sent by setChecked() above. With some routes
    // ticked the box is unchecked, so one click ticks them all and the next clears them.
    connect(tickAll_, &QCheckBox::clicked, this, &SiteRouteTab::setAllTicked);
    row->addWidget(tickAll_);
    tickedCount_ = new QLabel(QStringLiteral("%1개 선택됨").arg(ticked_.size()));
    tickedCount_->setProperty("routeRole", QStringLiteral("selection"));
    row->addWidget(tickedCount_);
    row->addStretch(1);
    auto* download = actButton(QStringLiteral("다운로드"), false, [this] { downloadChecked(); });
    download->setIcon(kitIcon(KitIcon::download, AppColors::primary, 16));
    row->addWidget(download);
    row->addWidget(actButton(QStringLiteral("선택 삭제"), true, [this] { deleteChecked(); }));
    return bar;
}

QWidget* SiteRouteTab::buildGrid()
{
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("routeGridScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("routeGrid"));
    grid_ = body;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(gridGap);
    for (int c = 0; c < 3; ++c)
        grid->setColumnStretch(c, 1);
    int index = 0;
    for (const SiteRoute& route : std::as_const(routes_)) {
        // The callbacks are matched by position to toggle, edit, duplicate, download and remove.
        // They share one type, so a swapped pair would still compile. Each captures its own copy
        // because routes_ is replaced on every successful reload.
        const RouteCard::Actions actions{
            [this, id = route.id] { toggleTick(id); }, [this, route] { openEditor(route); },
            [this, route] { duplicate(route); },       [this, route] { download(route); },
            [this, route] { remove(route); },
        };
        // Fills three columns row by row. With four routes the last card lands in row 1, column 0,
        // and the new-drawing card follows at index 4, in row 1, column 1.
        grid->addWidget(new RouteCard(route, ticked_.contains(route.id), actions), index / 3, index % 3);
        ++index;
    }
    newCard_ = new RouteNewCard;
    connect(newCard_, &QAbstractButton::clicked, this, &SiteRouteTab::newRoute);
    grid->addWidget(newCard_, index / 3, index % 3);
    // The empty row after the last card takes up the spare height, so the cards stay at the top
    // instead of spreading out.
    grid->setRowStretch(index / 3 + 1, 1);
    scroll->setWidget(body);
    return scroll;
}

// Empty while the page shows the busy bar, the message or the editor, because present() resets
// grid_ and buildGrid() alone sets it.
QList<RouteCard*> SiteRouteTab::cards() const
{
    return grid_ ? grid_->findChildren<RouteCard*>() : QList<RouteCard*>();
}

// ---- Actions ----

void SiteRouteTab::selectSite(int index)
{
    if (index < 0 || index >= sites_.size())
        return;
    selected_ = index;
    // Ticks are route ids of the site being left, so they are dropped before loadRoutes() rebuilds
    // the page.
    ticked_.clear();
    loadRoutes();
}

void SiteRouteTab::newRoute()
{
    if (!selectedSite()) {
        toast(QStringLiteral("먼저 현장을 선택하세요."));
        return;
    }
    // Cleared before present(), which passes editingRoute_ to the editor; a route left over from
    // an earlier edit would otherwise be opened instead of a new drawing.
    editingRoute_.reset();
    editing_ = true;
    present();
}

// Opens the editor on a copy of the route. If an editor is already open, present() returns early
// and that one stays on screen.
void SiteRouteTab::openEditor(const SiteRoute& route)
{
    editingRoute_ = route;
    editing_ = true;
    present();
}

void SiteRouteTab::closeEditor()
{
    // Both fields are reset before present(), which would otherwise return early. content_ still
    // points to the editor, and that is how present() disposes of it after this callback, which
    // the editor itself invoked, has returned.
    editing_ = false;
    editor_ = nullptr;
    editingRoute_.reset();
    present();
    loadRoutes();
}

// Adding an id just when it is absent keeps the list free of duplicates, so its size can serve as
// the count in the selection bar and in the delete question.
void SiteRouteTab::toggleTick(const QString& id)
{
    if (ticked_.contains(id))
        ticked_.removeAll(id);
    else
        ticked_.append(id);
    present();
}

void SiteRouteTab::setAllTicked(bool ticked)
{
    ticked_.clear();
    if (ticked)
        for (const SiteRoute& route : std::as_const(routes_))
            ticked_.append(route.id);
    present();
}

void SiteRouteTab::duplicate(const SiteRoute& route)
{
    runAsync(
        this, [id = route.id] { SiteRouteService::duplicate(id); },
        [this] {
            toast(QStringLiteral("복제했습니다."));
            loadRoutes();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("복제"), error); });
}

void SiteRouteTab::remove(const SiteRoute& route)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"), QStringLiteral("이 경로를 삭제할까요?")))
        return;
    runAsync(
        this, [id = route.id] { SiteRouteService::remove(id); },
        [this, id = route.id] {
            // The id is dropped before the reload, so the selection bar does not go on counting a
            // route that no longer exists.
            ticked_.removeAll(id);
            loadRoutes();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void SiteRouteTab::download(const SiteRoute& route)
{
    // Must come before the work function, which dereferences resultImageUrl. Like the cancelled
    // folder choice below, this exit does not emit actionFinished(); the signal comes once a
    // started download ends, in success or failure.
    if (!route.hasResultImage()) {
        toast(QStringLiteral("완성 이미지가 없습니다."));
        return;
    }
    const QString folder = SystemServices::instance().chooseFolder(this, QStringLiteral("이미지를 저장할 폴더 선택"));
    if (folder.isEmpty())
        return;
    runAsync(
        this,
        [route, folder] {
            const QByteArray bytes = SiteRouteFiles::fetchResult(*route.resultImageUrl);
            writeFileReplacing(pathInsideFolder(folder, SiteRouteFiles::fileNameOf(route)), bytes);
        },
        [this, folder] {
            toast(QStringLiteral("저장됨: ") + QDir::toNativeSeparators(folder));
            emit actionFinished();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("다운로드"), error);
            emit actionFinished();
        });
}

void SiteRouteTab::downloadChecked()
{
    // Ticked routes without a finished image are left out silently. The user hears about it just
    // when nothing remains.
    QList<SiteRoute> chosen;
    for (const SiteRoute& route : std::as_const(routes_))
        if (ticked_.contains(route.id) && route.hasResultImage())
            chosen.append(route);
    if (chosen.isEmpty()) {
        toast(QStringLiteral("다운로드할 완성 이미지가 없습니다."));
        return;
    }
    const QString folder = SystemServices::instance().chooseFolder(this, QStringLiteral("이미지를 저장할 폴더 선택"));
    if (folder.isEmpty())
        return;
    runAsync(
        this,
        [chosen, folder] {
            // Declared outside the loop so the same set is passed to batchFileName() for every
            // route of the batch.
            QSet<QString> taken;
            int written = 0;
            for (const SiteRoute& route : chosen) {
                try {
                    const QByteArray bytes = SiteRouteFiles::fetchResult(*route.resultImageUrl);
                    writeFileReplacing(pathInsideFolder(folder, SiteRouteFiles::batchFileName(route, taken)), bytes);
                    // Counted after the write, so a failed fetch or write is left out. With three
                    // ticked routes, one lacking an image and one failing to load, two are tried
                    // and the message says 1.
                    ++written;
                } catch (...) {
                    // skipped and not counted
                }
            }
            return written;
        },
        [this, folder](int written) {
            // The folder is inserted last, so a percent sign followed by a digit in its name is
            // not taken for a placeholder.
            toast(QStringLiteral("%1개 저장됨: %2").arg(written).arg(QDir::toNativeSeparators(folder)));
            emit actionFinished();
        },
        [this](std::exception_ptr) { emit actionFinished(); });
}

void SiteRouteTab::deleteChecked()
{
    if (ticked_.isEmpty())
        return;
    if (!ConfirmDialog::ask(this, QStringLiteral("삭제"),
                            QStringLiteral("선택한 %1개 경로를 삭제할까요?").arg(ticked_.size())))
        return;
    runAsync(
        this,
        [ids = ticked_] {
            for (const QString& id : ids) {
                try {
                    SiteRouteService::remove(id);
                } catch (...) {
                    // the next one is tried; the drawing stays
                }
            }
        },
        [this] {
            // All ticks go, including those of routes whose deletion failed; the reload shows
            // those routes again, unticked.
            ticked_.clear();
            loadRoutes();
        },
        [this](std::exception_ptr) {
            ticked_.clear();
            loadRoutes();
        });
}

} // namespace veltaro

#include "moc_site_route_tab.cpp"
