/*
 * Shows a page that swaps one child widget between a busy bar, a no-site message, an editor and
 * the list of records. State changes set loading_, editing_ or the site fields, and present() then
 * builds the matching face from them. loadSitesThen() selects the first site before it lets the
 * rows be read. Revision counters raised past what the rows show cause a reload(); raises are
 * collected while reloads are held and passed over while an editor is open, because closeEditor()
 * reads again anyway. DocListRow draws one record and passes clicks to the actions it was given.
 */
#include "desktop/widgets/kit/doc_list_base.h"

#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/unreadable_rows_box.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "services/kit/revision_counter.h"
#include "services/sites/site_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/style_release.h"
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

#include <algorithm>

namespace veltaro {

// ---- DocListRow ----

DocListRow::DocListRow(const DocRowView& view, Actions actions, QWidget* parent) : QFrame(parent), onOpen_(actions.open)
{
    setObjectName(QStringLiteral("docListRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 10, 12, 10);
    row->setSpacing(12);
    auto* icon = new QLabel;
    icon->setPixmap(svgPixmap(view.icon, AppColors::documentAccent, 24));
    row->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    title_ = new ElidedLabel(view.title);
    setRole(title_, "listRowTitle");
    texts->addWidget(title_);
    // Both lines are cut with "…" (the whole text in a tooltip), so a long 작업명 or 업체명
    // never pushes the row's buttons out of the list.
    subtitle_ = new ElidedLabel(view.subtitle);
    setRole(subtitle_, "listRowSubtitle");
    texts->addWidget(subtitle_);
    row->addLayout(texts, 1);
    // The output button exists only when an action was given, so output_ needs a null check before
    // use.
    if (actions.output) {
        output_ = iconButton(svgIcon(QStringLiteral("print"), AppColors::primary, 20), QStringLiteral("출력"),
                             std::move(actions.output));
        row->addWidget(output_);
    }
    // open is copied here and into onOpen_, not moved, because the edit button and a click on the
    // row both run it. Without it the row gets no edit button and goes back to the plain arrow
    // cursor.
    if (actions.open) {
        edit_ = iconButton(kitIcon(KitIcon::edit, AppColors::documentAccent, 20), QStringLiteral("편집"), actions.open);
        row->addWidget(edit_);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    delete_ =
        iconButton(kitIcon(KitIcon::bin, actions.deleteColor, 20), QStringLiteral("삭제"), std::move(actions.remove));
    row->addWidget(delete_);
    makeKeyboardRow(this);
}

// The cast holds because the constructor puts an ElidedLabel in title_. fullText() gives the title
// uncut, whatever the label has room to show.
QString DocListRow::titleText() const { return static_cast<ElidedLabel*>(title_)->fullText(); }

QString DocListRow::subtitleText() const { return static_cast<ElidedLabel*>(subtitle_)->fullText(); }

void DocListRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the row cancels the click, as with a button. onOpen_ is empty for a row
    // that cannot be opened.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && onOpen_)
        onOpen_();
}

// ---- DocListPageBase ----

QColor docListDeleteColor() { return AppColors::error; }

DocListPageBase::~DocListPageBase() = default;

DocListPageBase::DocListPageBase(DocListTexts texts, QList<RevisionCounter*> revisions, QWidget* parent)
    : QWidget(parent), texts_(std::move(texts))
{
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    // The rows behind an open editor are read once, when it closes: a save raises its
    // counters once for the record and again for each kind of child row. A raise the rows
    // shown were read after reads nothing.
    for (RevisionCounter* revision : revisions) {
        if (!revision)
            continue;
        // The index comes from revisions_, not from the loop, because null counters are skipped:
        // the three parallel lists must keep the same positions.
        const qsizetype index = revisions_.size();
        revisions_.append(revision);
        shownAsOf_.append(0);
        owed_.append(0);
        connect(revision, &RevisionCounter::changed, this, [this, index](int value) {
            if (value <= shownAsOf_[index])
                return;
            // While held, the highest value is kept for releaseReloads(). With an editor open the
            // raise is dropped, which loses nothing since closeEditor() reloads unconditionally.
            if (holding_ > 0)
                owed_[index] = std::max(owed_[index], value);
            else if (!editing_)
                reload();
        });
    }
    present();
}

// The returned function holds its own copy of the counter list and does not touch the page, but
// the counters must outlive it. Its values follow the order of revisions_, as markShown() expects.
// Values taken before a read starts leave a raise during that read newer than what gets marked.
std::function<QList<int>()> DocListPageBase::revisionReader() const
{
    return [revisions = revisions_] {
        QList<int> values;
        values.reserve(revisions.size());
        for (const RevisionCounter* revision : revisions)
            values.append(revision->value());
        return values;
    };
}

void DocListPageBase::markShown(const QList<int>& values)
{
    // Marks only go up, so a late answer from an older read cannot lower them: with 7 marked, a 5
    // leaves 7.
    for (qsizetype i = 0; i < values.size() && i < shownAsOf_.size(); ++i)
        shownAsOf_[i] = std::max(shownAsOf_[i], values[i]);
}

// Holds nest: each call needs its own releaseReloads(), and the last release decides about the
// reload.
void DocListPageBase::holdReloads() { ++holding_; }

void DocListPageBase::releaseReloads()
{
    // A release without a hold does nothing, so the count never drops below zero.
    if (holding_ == 0 || --holding_ > 0)
        return;
    bool owed = false;
    // Runs through the whole list without stopping early, since each owed value must be cleared.
    // Owed 5 against shown 3 asks for a reload; if a read has marked 5 meanwhile, it does not.
    // Several owed counters still cause one reload.
    for (qsizetype i = 0; i < owed_.size(); ++i) {
        owed = owed || owed_[i] > shownAsOf_[i];
        owed_[i] = 0;
    }
    if (owed && !editing_)
        reload();
}

bool DocListPageBase::hasSites() const { return !sites_.isEmpty(); }

// The pointer leads into sites_, so it must not be kept past the next setLoaded(). Null means
// nothing is selected or the id is no longer listed.
const Site* DocListPageBase::selectedSite() const
{
    for (const Site& site : sites_)
        if (selectedSiteId_ && site.id == *selectedSiteId_)
            return &site;
    return nullptr;
}

void DocListPageBase::setLoaded(QList<Site> sites)
{
    sites_ = std::move(sites);
    // An earlier selection is not carried over: the first site is chosen again, or none when the
    // list is empty.
    selectedSiteId_ = sites_.isEmpty() ? std::nullopt : std::optional<QString>(sites_.first().id);
}

void DocListPageBase::loadSitesThen(std::function<void()> readRows)
{
    setLoading(true);
    const int read = nextRead();
    runAsync(
        this,
        // The one way a document page learns its site; its rows follow once it is known.
        [] { return SiteService::getScoped(); },
        [this, read, readRows = std::move(readRows)](QList<Site> sites) {
            // A newer read has taken over, so this answer must change neither the sites nor the
            // busy state.
            if (!isLatestRead(read))
                return;
            setLoaded(std::move(sites));
            if (sites_.isEmpty()) {
                setLoading(false);
                return;
            }
            // The busy bar stays up here; whoever reads the rows has to end the loading. With no
            // sites readRows is never called, which is why that branch ends it itself.
            readRows();
        },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
            setLoading(false);
        });
}

void DocListPageBase::setLoading(bool loading)
{
    loading_ = loading;
    present();
}

QLabel* DocListPageBase::centredMessage(const QString& text)
{
    message_ = DocListKit::empty(text);
    message_->setObjectName(QStringLiteral("docListMessage"));
    return message_;
}

void DocListPageBase::present()
{
    // The editor stays as it is while the rows behind it are read again.
    if (editing_ && editor_)
        return;
    if (content_) {
        // Out of the layout at once, so the new face never shares the page with the old one.
        layout_->removeWidget(content_);
        // Made again at every opening and closing: the editor and the list's face alike.
        discardPart(content_);
    }
    // These point into the face just discarded, so they are cleared before the next face sets
    // those it has.
    message_ = nullptr;
    countLabel_ = nullptr;
    siteDropdown_ = nullptr;
    if (loading_) {
        auto* host = new QWidget;
        (new QVBoxLayout(host))->addWidget(busyBar(120), 0, Qt::AlignCenter);
        content_ = host;
    } else if (sites_.isEmpty() && !listsWithoutSite()) {
        content_ = centredMessage(texts_.noSiteText);
    } else if (editing_ && (editor_ = buildEditor())) {
        // The condition above also builds the editor. When buildEditor() answers null, the next
        // branch resets editing_; left true, it would keep rows() empty and make counter raises go
        // unanswered.
        content_ = editor_;
    } else {
        editing_ = false;
        content_ = buildListFace();
    }
    layout_->addWidget(content_);
    // Qt shows a widget added to a visible layout only on a later pass of the event loop; this
    // shows it at once.
    content_->show();
}

QWidget* DocListPageBase::buildListFace()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget*> actions;
    if (offersEditor())
        actions.append(DocListKit::newButton(texts_.newLabel, [this] { openNew(); }));
    column->addWidget(DocListKit::topBar(actions, buildSiteDropdown()));
    countLabel_ = new QLabel(QStringLiteral("%1건").arg(recordCount()));
    countLabel_->setContentsMargins(16, 4, 16, 8);
    setRole(countLabel_, "listCount");
    column->addWidget(countLabel_);
    // Null when there is no box to show, so nothing is added to the column.
    if (QWidget* unreadable = buildUnreadable())
        column->addWidget(unreadable);
    if (recordCount() == 0)
        column->addWidget(centredMessage(texts_.emptyText), 1);
    else
        column->addWidget(buildRows(), 1);
    return host;
}

QWidget* DocListPageBase::buildUnreadable()
{
    return unreadableRowsBox(unreadable_, texts_.deleteTitle, [this](const QString& id) { deleteUnreadable(id); });
}

QComboBox* DocListPageBase::buildSiteDropdown()
{
    siteDropdown_ = new QComboBox;
    // A long site name is cut in the box (whole in its list) rather than crowding the bar.
    siteDropdown_->setMaximumWidth(420);
    for (const Site& site : std::as_const(sites_))
        siteDropdown_->addItem(site.name, site.id);
    // When no site matches, the index equals the number of sites, which is past the last item, and
    // the box shows no choice.
    siteDropdown_->setCurrentIndex(
        int(std::find_if(sites_.cbegin(), sites_.cend(),
                         [&](const Site& s) { return selectedSiteId_ && s.id == *selectedSiteId_; })
            - sites_.cbegin()));
    // activated fires for a choice by the person, not for setCurrentIndex() above, so rebuilding
    // the list does not start a reload.
    connect(siteDropdown_, &QComboBox::activated, this, &DocListPageBase::selectSite);
    return siteDropdown_;
}

QList<DocListRow*> DocListPageBase::rows() const
{
    // Empty while editing, when the content is the editor rather than the list.
    return content_ && !editing_ ? content_->findChildren<DocListRow*>() : QList<DocListRow*>();
}

QString DocListPageBase::messageText() const { return message_ ? message_->text() : QString(); }

void DocListPageBase::selectSite(int index)
{
    // The index fits sites_ because the dropdown was filled from it in the same order; -1 stands
    // for no choice.
    if (index < 0 || index >= sites_.size())
        return;
    selectedSiteId_ = sites_[index].id;
    reload();
}

void DocListPageBase::openNew()
{
    if (!selectedSiteId_) {
        Toast::show(this, texts_.pickSiteFirst);
        return;
    }
    // Must come before startEditing(), whose present() may build the editor right away.
    forgetEditing();
    startEditing();
}

void DocListPageBase::startEditing()
{
    if (!selectedSite())
        return;
    editing_ = true;
    present();
}

void DocListPageBase::closeEditor()
{
    // Both are cleared before present(), which otherwise returns early and leaves the editor on
    // the page. The reload then picks up what was saved and any raise passed over meanwhile.
    editing_ = false;
    editor_ = nullptr;
    present();
    reload();
}

} // namespace veltaro

#include "moc_doc_list_base.cpp"
