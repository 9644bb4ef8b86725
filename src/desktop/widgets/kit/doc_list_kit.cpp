/*
 * Makes the visible pieces of a document list page: the bars above the list, the row cards, and a
 * scroll view that creates its rows in steps. Callers hand in values and callbacks; each callback
 * is moved into a connection owned by the button or field it belongs to, and an empty one makes
 * the click do nothing. Apart from the month label, only DocListView keeps state that moves on,
 * the number of items built so far, which scrolling, resizing, showing and new spacing can push
 * up. Row buttons are found again by object name, so the names given in row(), the double click
 * and enableRowActions() must stay the same.
 */
#include "desktop/widgets/kit/doc_list_kit.h"

#include "widgets/elided_label.h"

#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <tuple>

namespace veltaro {

namespace {
constexpr int preloadPx = 400; // items are built this far below the visible part

// The button is also the context of its connection, so the callback and all it captured go when
// the button is destroyed. It has no parent until a layout takes it.
QPushButton* textButton(KitIcon icon, const QString& label, bool danger, std::function<void()> onPressed)
{
    auto* button = new QPushButton(kitIcon(icon, danger ? AppColors::error : AppColors::documentAccent, 18), label);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, danger ? "kitDangerAction" : "kitAction");
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

// Listens to clicked rather than toggled, so onChange hears the user's ticks and not a
// setChecked() from code. It receives the state after the click.
QCheckBox* tickBox(bool ticked, std::function<void(bool)> onChange)
{
    auto* box = new QCheckBox;
    box->setChecked(ticked);
    box->setCursor(Qt::PointingHandCursor);
    QObject::connect(box, &QCheckBox::clicked, box, [onChange = std::move(onChange)](bool value) {
        if (onChange)
            onChange(value);
    });
    return box;
}

QToolButton* arrowButton(KitIcon icon, const QString& tooltip, std::function<void()> onPressed)
{
    auto* button = new QToolButton;
    button->setIcon(kitIcon(icon, AppColors::text, 20));
    button->setIconSize(QSize(20, 20));
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    QObject::connect(button, &QToolButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

// Title over subtitle, each on one line cut with "…" and whole in its tooltip: a long 공사명
// or 업체명 never pushes the row's buttons out of the list.
QVBoxLayout* rowTexts(const QString& title, const QString& subtitle)
{
    // This layout starts without a parent; the labels become children of the card once row() adds
    // the layout to the card's line.
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    for (const auto& [text, name, role] :
         {std::tuple{title, "rowTitle", "kitRowTitle"}, std::tuple{subtitle, "rowSubtitle", "kitRowSubtitle"}}) {
        auto* label = new ElidedLabel(text);
        label->setObjectName(QLatin1String(name));
        setRole(label, role);
        texts->addWidget(label);
    }
    return texts;
}

// A row card that a double click opens, as its "수정" does (and not while "수정" is hidden).
class OpeningRowCard final : public QFrame {
protected:
    // Presses the card's own edit button instead of keeping a second callback, so both ways of
    // opening run the same connection, and a disabled button blocks the double click too.
    void mouseDoubleClickEvent(QMouseEvent* event) override
    {
        auto* edit = findChild<QAbstractButton*>(QStringLiteral("rowEdit"));
        // isVisibleTo() asks whether the button is hidden within the card, which does not depend
        // on the card itself being on screen. Other mouse buttons do nothing.
        if (event->button() == Qt::LeftButton && edit && edit->isVisibleTo(this))
            edit->click();
    }
};

QToolButton* binButton(std::function<void()> onDelete)
{
    auto* bin = new QToolButton;
    bin->setIcon(kitIcon(KitIcon::bin, AppColors::error, 20));
    bin->setIconSize(QSize(20, 20));
    bin->setToolTip(QStringLiteral("삭제"));
    bin->setAutoRaise(true);
    bin->setCursor(Qt::PointingHandCursor);
    QObject::connect(bin, &QToolButton::clicked, bin, [onDelete = std::move(onDelete)] {
        if (onDelete)
            onDelete();
    });
    return bin;
}
} // namespace

MonthSearchBar::MonthSearchBar(QDate month, std::function<void()> onPrevMonth, std::function<void()> onNextMonth,
                               const QString& searchHint, std::function<void(const QString&)> onSearch,
                               const QString& searchText, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 8, 16, 8);

    auto* monthBox = new QFrame;
    monthBox->setObjectName(QStringLiteral("monthBox"));
    auto* monthRow = new QHBoxLayout(monthBox);
    monthRow->setContentsMargins(4, 2, 4, 2);
    // Left blank here; setMonth() at the end of the constructor writes the text, so the month is
    // formatted in one place.
    month_ = styledLabel({}, "kitMonth");
    monthRow->addWidget(arrowButton(KitIcon::arrowLeft, QStringLiteral("이전 달"), std::move(onPrevMonth)));
    monthRow->addWidget(month_);
    monthRow->addWidget(arrowButton(KitIcon::arrowRight, QStringLiteral("다음 달"), std::move(onNextMonth)));
    row->addWidget(monthBox);
    row->addStretch(1);

    // The starting text is given before textChanged is connected, so building the bar with a
    // search already in force does not run onSearch. A later setText() that changes the text does.
    search_ = new QLineEdit(searchText);
    search_->setFixedWidth(240);
    search_->setPlaceholderText(searchHint);
    markSearchField(search_, 18);
    setRole(search_, "kitSearch");
    connect(search_, &QLineEdit::textChanged, this, [onSearch = std::move(onSearch)](const QString& text) {
        if (onSearch)
            onSearch(text);
    });
    row->addWidget(search_);
    setMonth(month);
}

void MonthSearchBar::addFilter(QWidget* filter)
{
    // The cast holds because the constructor installs a QHBoxLayout on this widget; another layout
    // type there would break it.
    auto* row = static_cast<QHBoxLayout*>(layout());
    // The label's parent is the month box, so the filter lands at the position after it and before
    // the stretch. A second filter goes to that same position: adding A and then B shows month, B,
    // A.
    row->insertWidget(row->indexOf(month_->parentWidget()) + 1, filter);
}

// Uses only year and month, without zero padding, so any day of March 2025 gives the same text. An
// invalid date reads "0년 0월".
QString MonthSearchBar::formatMonth(QDate month)
{
    return QStringLiteral("%1년 %2월").arg(month.year()).arg(month.month());
}

void MonthSearchBar::setMonth(QDate month) { month_->setText(formatMonth(month)); }

QString MonthSearchBar::monthText() const { return month_->text(); }

// A negative count is taken as 0. The builder may be called before this constructor returns, so
// whatever it captures must be ready by then, and it is kept for calls during later scrolling.
DocListView::DocListView(ItemBuilder itemBuilder, int itemCount, QWidget* parent)
    : QScrollArea(parent), builder_(std::move(itemBuilder)), count_(std::max(0, itemCount))
{
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Tab goes from the bar above straight to the first row, which the view scrolls to as the
    // focus moves down the rows; the view itself would be a stop that shows nothing.
    setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("docListContent"));
    // The list shows the page's own background between its cards (see the style sheet).
    viewport()->setAutoFillBackground(false);
    items_ = new QVBoxLayout(content);
    items_->setContentsMargins(16, 16, 16, 16);
    items_->setSpacing(8);
    // The stretch stays the last entry of the layout: it keeps a short list at the top, and since
    // items go in before it, an item's layout position equals its index.
    items_->addStretch(1);
    // The layout is already installed on the content, as QScrollArea expects when it takes over a
    // widget.
    setWidget(content);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &DocListView::buildVisible);
    buildVisible();
}

// Tighter spacing makes the built items shorter in total, so more may be needed to fill the view.
// Items already built stay.
void DocListView::setItemSpacing(const QMargins& margins, int spacing)
{
    items_->setContentsMargins(margins);
    items_->setSpacing(spacing);
    buildVisible();
}

// Gives null for an item that is not built yet as well as for an index out of range: with 5 built,
// item(4) is a widget and item(5) is null even if the list has 50.
QWidget* DocListView::item(int index) const
{
    // The bound is built_ and not count_: position built_ holds the stretch, and beyond it
    // itemAt() returns null, which the next line would dereference.
    if (index < 0 || index >= built_)
        return nullptr;
    return items_->itemAt(index)->widget();
}

int DocListView::builtHeight() const
{
    // Not the layout's size hint: rows may ask for more height than the scroll area gives
    // them (word-wrapped cells take their height for the width they get, others may be
    // squeezed to their minimum), and a list built by its hint ends before the view does.
    if (items_->hasHeightForWidth())
        return items_->totalHeightForWidth(viewport()->width());
    // The minimum is the least height the rows can be squeezed to, so the total is not
    // overestimated. Like the branch above, it includes the layout's margins.
    return items_->totalMinimumSize().height();
}

// Appends items until they reach past the visible part or the list is complete. The builder gets
// each index once, in rising order; items are not removed or rebuilt here, so changed data needs a
// new view.
void DocListView::buildVisible()
{
    // Measured from the top of the content: scrolled to 300 in a viewport 600 high, items are
    // wanted down to 300 + 600 + 400 = 1300.
    const int wanted = verticalScrollBar()->value() + viewport()->height() + preloadPx;
    while (built_ < count_ && builtHeight() < wanted) {
        // A missing builder or a null result still puts in a blank widget. Without it the layout
        // positions would shift against the indexes and item() would return the wrong row.
        QWidget* item = builder_ ? builder_(built_) : nullptr;
        items_->insertWidget(built_, item ? item : new QWidget);
        ++built_;
    }
}

void DocListView::resizeEvent(QResizeEvent* event)
{
    // The base class goes first, so that the viewport and the scroll range are up to date when
    // they are measured. A taller viewport wants more items.
    QScrollArea::resizeEvent(event);
    buildVisible();
}

void DocListView::showEvent(QShowEvent* event)
{
    // Measured again on showing, because the constructor measured before the view had its place
    // and size in a page.
    QScrollArea::showEvent(event);
    buildVisible();
}

// The bar's layout takes over the drop-down and the actions. A null drop-down is left out while
// its label stays; the stretch pushes the actions to the right edge in the order given.
QWidget* DocListKit::topBar(const QList<QWidget*>& actions, QWidget* siteDropdown)
{
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 12, 16, 8);
    row->setSpacing(8);
    row->addWidget(styledLabel(QStringLiteral("현장"), "kitSiteLabel"));
    if (siteDropdown)
        row->addWidget(siteDropdown);
    row->addStretch(1);
    for (QWidget* action : actions)
        row->addWidget(action);
    return bar;
}

QPushButton* DocListKit::newButton(const QString& label, std::function<void()> onPressed)
{
    auto* button = new QPushButton(kitIcon(KitIcon::add, Qt::white, 18), label);
    button->setIconSize(QSize(18, 18));
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "kitNew");
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] {
        if (onPressed)
            onPressed();
    });
    return button;
}

MonthSearchBar* DocListKit::monthSearchBar(QDate month, std::function<void()> onPrevMonth,
                                           std::function<void()> onNextMonth, const QString& searchHint,
                                           std::function<void(const QString&)> onSearch, const QString& searchText)
{
    return new MonthSearchBar(month, std::move(onPrevMonth), std::move(onNextMonth), searchHint, std::move(onSearch),
                              searchText);
}

// The bar is a picture of one moment: the count, the tick and the buttons offered are fixed when
// it is built, so a changed selection needs a new bar. Ticking the box only reports through
// onToggleAll and touches no row.
QWidget* DocListKit::selectionBar(bool allTicked, int count, std::function<void(bool)> onToggleAll,
                                  std::function<void()> onDelete, std::function<void()> onDownloadSelected)
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("selectionBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 4, 12, 4);
    row->setSpacing(8);
    row->addWidget(tickBox(allTicked, std::move(onToggleAll)));
    row->addWidget(styledLabel(QStringLiteral("전체선택"), "kitTickAll"));
    if (count >= 1)
        row->addWidget(styledLabel(QStringLiteral("%1개 선택됨").arg(count), "kitCount"));
    row->addStretch(1);
    // With 3 ticked and a download callback the bar shows the count, the download and the delete;
    // with 3 ticked and no callback, the count and the delete; with none ticked, just the box and
    // its label.
    if (count > 0 && onDownloadSelected)
        row->addWidget(
            textButton(KitIcon::download, QStringLiteral("PDF 다운로드"), false, std::move(onDownloadSelected)));
    if (count > 0)
        row->addWidget(textButton(KitIcon::bin, QStringLiteral("선택 삭제"), true, std::move(onDelete)));
    return bar;
}

// All four buttons are made even when a callback is empty; such a button is shown but does
// nothing. A caller that wants an action gone hides its button by name.
QWidget* DocListKit::row(bool ticked, const QString& title, const QString& subtitle, std::function<void(bool)> onCheck,
                         std::function<void()> onPdf, std::function<void()> onCopy, std::function<void()> onEdit,
                         std::function<void()> onDelete)
{
    auto* card = new OpeningRowCard;
    card->setObjectName(QStringLiteral("docRow"));
    auto* line = new QHBoxLayout(card);
    line->setContentsMargins(12, 10, 8, 10);
    line->setSpacing(8);
    line->addWidget(tickBox(ticked, std::move(onCheck)));
    // The stretch factor gives the texts all the width the tick box and the buttons leave over.
    line->addLayout(rowTexts(title, subtitle), 1);
    const std::pair<QAbstractButton*, const char*> actions[] = {
        {textButton(KitIcon::download, QStringLiteral("PDF"), false, std::move(onPdf)), "rowPdf"},
        {textButton(KitIcon::copy, QStringLiteral("복사"), false, std::move(onCopy)), "rowCopy"},
        {textButton(KitIcon::edit, QStringLiteral("수정"), false, std::move(onEdit)), "rowEdit"},
        {binButton(std::move(onDelete)), "rowDelete"},
    };
    // These names are what the card's double click and enableRowActions() search for; renaming one
    // here silently turns that lookup into a no-op.
    for (const auto& [button, name] : actions) {
        button->setObjectName(QLatin1String(name));
        line->addWidget(button);
    }
    makeKeyboardRow(card);
    return card;
}

// Sets all three buttons on each call, so a field left at its default enables its button again:
// passing only copy = false also turns the PDF and delete buttons back on. The edit button is not
// touched, and a row lacking one of the names is passed over.
void DocListKit::enableRowActions(QWidget* row, RowActions enabled)
{
    for (const auto& [name, on] :
         {std::pair{"rowPdf", enabled.pdf}, std::pair{"rowCopy", enabled.copy}, std::pair{"rowDelete", enabled.remove}})
        if (auto* button = row->findChild<QAbstractButton*>(QLatin1String(name)))
            button->setEnabled(on);
}

DocListView* DocListKit::listView(DocListView::ItemBuilder itemBuilder, int itemCount)
{
    return new DocListView(std::move(itemBuilder), itemCount);
}

QWidget* DocListKit::selectableList(QWidget* selectionBar, DocListView* list)
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(16, 8, 16, 0);
    column->setSpacing(0);
    column->addWidget(selectionBar);
    // The host already insets both parts by 16 at the sides, so the list drops its own side
    // margins; keeping them would set the cards 16 further in than the bar. The 16 at the bottom
    // belongs to the list and scrolls with it.
    list->setItemSpacing(QMargins(0, 12, 0, 16), 8);
    column->addWidget(list, 1);
    return host;
}

QFrame* DocListKit::divider()
{
    auto* line = new QFrame;
    line->setFixedHeight(1);
    line->setProperty("divider", true);
    return line;
}

// Blank parts are dropped before joining, so no separator stands alone: " A ", none, "  " and "B"
// give "A   ·   B". With no part left the result is an empty string.
QString DocListKit::metaLine(const QList<std::optional<QString>>& parts)
{
    QStringList present;
    for (const std::optional<QString>& part : parts)
        if (const QString text = part.value_or(QString()).trimmed(); !text.isEmpty())
            present << text;
    return present.join(QStringLiteral("   ·   "));
}

// The count is trimmed text and is not parsed as a number: " 12 " gives "참석 12명", and "0" is kept
// as "참석 0명". A blank one gives none, which metaLine() leaves out.
std::optional<QString> DocListKit::attendance(const std::optional<QString>& count)
{
    const QString text = count.value_or(QString()).trimmed();
    return text.isEmpty() ? std::nullopt : std::optional(QStringLiteral("참석 %1명").arg(text));
}

// A date that is present but invalid formats to an empty string rather than none; metaLine() drops
// both alike.
std::optional<QString> DocListKit::dottedDate(const std::optional<QDate>& date)
{
    return date ? std::optional(date->toString(QStringLiteral("yyyy.MM.dd"))) : std::nullopt;
}

QLabel* DocListKit::empty(const QString& text)
{
    QLabel* label = styledLabel(text, "kitEmpty");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

} // namespace veltaro

#include "moc_doc_list_kit.cpp"
