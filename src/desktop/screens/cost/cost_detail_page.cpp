/*
 * Edits the detail lines of one cost statement and compares their sums with the recorded amounts.
 * The constructor puts up the frame and starts the load; fill then turns the stored lines into
 * editable texts and builds one band per group. lines_ is the truth, and the row widgets are views
 * made on demand, tied to their line by a key. A change goes from a cell into lines_ and on to
 * refreshSums, which recomputes every figure on the page. Saving checks the fields first, then
 * converts lines_ back and hands the whole list to the ledger's replace function.
 */
#include "desktop/screens/cost/cost_detail_page.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/cost/cost_detail_rows.h"
#include "desktop/widgets/cost/money_field.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/lazy_rows.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "models/cost/cost_money.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace veltaro {

namespace {
// Shared by the table heading, the band heads and the grand total's label, so that the first
// column lines up all the way down.
constexpr int kGroupWidth = 150;
constexpr int kPageWidth = 960;
} // namespace

// The widgets of one group. Entry i of keys belongs to place i in rows, so whatever adds or
// removes a line must change both together; the widgets belong to their Qt parents, the struct to
// the band's frame.
struct CostDetailPage::GroupBand {
    QFrame* head = nullptr;
    QLabel* caption = nullptr;
    QLabel* subtotal = nullptr;
    QLabel* recorded = nullptr;
    QLabel* chip = nullptr;
    QLabel* empty = nullptr;
    // The group's lines, in the order of their rows.
    QList<int> keys;
    LazyRows* rows = nullptr;

    // Asks for the row by its place, which makes it if need be. The key must be in this band, for
    // indexOf gives -1 otherwise; the cast holds because makeRow supplies the rows.
    DetailLineRow* rowOf(int key) const { return static_cast<DetailLineRow*>(rows->rowAt(int(keys.indexOf(key)))); }
    QPushButton* add = nullptr;
};

// A stored figure out of range shows as a dash and so does the amount made of it; a figure
// its field refuses counts as none.
double CostDetailPage::Line::amount() const
{
    // NaN carries through every sum it enters and equals nothing, so a group holding such a line,
    // and the grand total with it, shows as a mismatch.
    if (unitPrice == costmoney::outOfRange || quantity == costmoney::outOfRange)
        return std::numeric_limits<double>::quiet_NaN();
    // A line without a band has no field that could refuse its figures, so they are parsed as they
    // stand. On a shown line a price of 1,500 and a quantity of 2 make 3000.
    if (!shown)
        return costmoney::parse(unitPrice) * costmoney::parse(quantity);
    return costmoney::acceptedWon(unitPrice) * costmoney::acceptedQuantity(quantity);
}

// ---- CostDetailPage ----

CostDetailPage::CostDetailPage(CostDetailSetup setup, QString id, QWidget* parent)
    : DocEditor(
        Site{}, id,
        [this] {
            // This lambda is handed to the base before setup_ and id_ are constructed. It reads
            // them when it is called, so it must not run while the base is being built.
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(setup_.ledger.pageAddress(id_, 0));
        },
        parent),
      setup_(std::move(setup)), id_(std::move(id))
{
    // From here on setup_ and id_ must be used, as the parameters have been moved from. The base
    // got its copy of id earlier, since bases are initialised before members.
    writesTo(setup_.ledger.table);
    // The frame stands before the lines are read, so the way back is there also when they
    // cannot be.
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    column->addWidget(buildHeader(setup_.heading, {}, [this] { saveLines(); }));
    auto* form = new QWidget;
    form->setMaximumWidth(kPageWidth);
    formColumn_ = new QVBoxLayout(form);
    formColumn_->setContentsMargins(32, 32, 32, 32);
    formColumn_->setSpacing(12);
    scroll_ = centredFormScroll(form);
    column->addWidget(scroll_, 1);
    // Scrolling, or the page growing or shrinking, brings other rows into view.
    connect(scroll_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { makeShownRows(); });
    connect(scroll_->verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { makeShownRows(); });
    setContent(page);
    // The job gets its own copies of the open function and the id, so it reads nothing of the page
    // while it runs elsewhere; the result comes back to fill.
    loadOnOpen<CostDetailOpening>([open = setup_.open, id = id_] { return open(id); },
                                  [this](CostDetailOpening opening) { fill(opening); });
}

void CostDetailPage::fill(const CostDetailOpening& opening)
{
    // Must come before the lines are converted: lineOf looks in groups_ to decide whether a line
    // is shown, and with an empty list each line would count as belonging to no group.
    groups_ = opening.groups;
    lines_.clear();
    for (const CostDetailLine& stored : opening.lines)
        lines_.append(lineOf(stored));

    title_ = styledLabel(opening.title, "costDetailTitle");
    title_->setAlignment(Qt::AlignCenter);
    formColumn_->addWidget(title_);
    banner_ = new QFrame;
    auto* bannerRow = new QHBoxLayout(banner_);
    bannerRow->setContentsMargins(14, 10, 14, 10);
    bannerIcon_ = new QLabel;
    bannerRow->addWidget(bannerIcon_);
    bannerText_ = new QLabel;
    bannerRow->addWidget(bannerText_, 1);
    formColumn_->addWidget(banner_);
    formColumn_->addWidget(buildTable());
    // Index 1 marks this page as the current one, the same index goSection ignores.
    nav_ = new ShcPageNav(
        1, [this](int index) { goSection(index); }, setup_.ledger.pageLabels);
    formColumn_->addWidget(nav_);
    formColumn_->addStretch(1);
    // Comes last because it writes to the banner, the bands and the grand total, which must all
    // exist by then.
    refreshSums();
}

QWidget* CostDetailPage::buildTable()
{
    auto* table = new QWidget;
    auto* column = new QVBoxLayout(table);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* head = new QFrame;
    setRole(head, "costDetailHead");
    head->setFixedHeight(38);
    auto* headRow = new QHBoxLayout(head);
    headRow->setContentsMargins(0, 0, 0, 0);
    headRow->setSpacing(0);
    const auto caption = [](const QString& text) {
        QLabel* label = styledLabel(text, "costDetailHeadText");
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    // A width of 0 marks the column that stretches over the room left by the fixed ones. The other
    // widths come from detailgrid, apart from the group column.
    const QList<std::pair<QString, int>> heads{{QStringLiteral("항목"), kGroupWidth},
                                               {QStringLiteral("사용일자"), detailgrid::dateWidth},
                                               {QStringLiteral("사용내역"), 0},
                                               {QStringLiteral("단가"), detailgrid::priceWidth},
                                               {QStringLiteral("수량"), detailgrid::quantityWidth},
                                               {QStringLiteral("금액"), detailgrid::amountWidth},
                                               {QStringLiteral("비고"), detailgrid::noteWidth},
                                               {QString(), detailgrid::binWidth}};
    for (const auto& [text, width] : heads) {
        QLabel* label = caption(text);
        if (width > 0)
            label->setFixedWidth(width);
        headRow->addWidget(label, width > 0 ? 0 : 1);
    }
    column->addWidget(head);

    bandsLayout_ = new QVBoxLayout;
    bandsLayout_->setSpacing(0);
    // The bands have to stand before the lines are dealt out below, since each line looks up its
    // band by group number.
    for (const CostDetailOpening::Group& group : std::as_const(groups_))
        bandsLayout_->addWidget(buildBand(group));
    column->addLayout(bandsLayout_);
    // A line of no group still counts in the sums and is saved again.
    for (const Line& line : std::as_const(lines_))
        if (GroupBand* band = bands_.value(line.group)) {
            // The key goes in before the row's place is added, so that the builder finds it
            // whenever LazyRows asks for that index. No row widget is requested here.
            band->keys.append(line.key);
            band->rows->append();
        }

    // Kept as a member, like its text, because refreshSums changes the role of both when the
    // totals start or cease to match.
    grandRow_ = new QFrame;
    grandRow_->setFixedHeight(44);
    auto* grand = new QHBoxLayout(grandRow_);
    grand->setContentsMargins(0, 0, 12, 0);
    grand->setSpacing(0);
    QLabel* total = styledLabel(QStringLiteral("총계"), "costDetailGrandLabel");
    total->setAlignment(Qt::AlignCenter);
    total->setFixedWidth(kGroupWidth);
    grand->addWidget(total);
    grandText_ = new QLabel;
    grandText_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grand->addWidget(grandText_, 1);
    column->addWidget(grandRow_);
    return table;
}

// Builds the group's head at the left and, at the right, the empty text, the rows and the add
// button. The sums and the chip stay blank here until refreshSums fills them.
QWidget* CostDetailPage::buildBand(const CostDetailOpening::Group& group)
{
    auto* band = new GroupBand;
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    band->head = new QFrame;
    band->head->setFixedWidth(kGroupWidth);
    auto* head = new QVBoxLayout(band->head);
    head->setContentsMargins(8, 8, 8, 8);
    head->setSpacing(2);
    band->caption = styledLabel(group.caption, "costLabel");
    band->caption->setWordWrap(true);
    band->subtotal = styledLabel(QString(), "costDetailSmall");
    band->recorded = styledLabel(QString(), "costDetailSmall");
    band->chip = new QLabel;
    head->addWidget(band->caption);
    head->addWidget(band->subtotal);
    head->addWidget(band->recorded);
    head->addWidget(band->chip, 0, Qt::AlignLeft);
    head->addStretch(1);
    row->addWidget(band->head);

    auto* lines = new QVBoxLayout;
    lines->setSpacing(0);
    band->empty = styledLabel(setup_.emptyGroup, "costDetailEmpty");
    band->empty->setFixedHeight(detailgrid::lineHeight);
    band->empty->setAlignment(Qt::AlignCenter);
    lines->addWidget(band->empty);
    // The builder turns a place into a key at the time of the call, so it stays right after lines
    // are removed. The fixed line height lets places take up room before their rows are made.
    band->rows = new LazyRows(
        [band, this](int index) -> QWidget* {
            return index < band->keys.size() ? makeRow(band->keys.at(index)) : nullptr;
        },
        detailgrid::lineHeight);
    lines->addWidget(band->rows);
    band->add = new QPushButton(kitIcon(KitIcon::add, AppColors::primary, 16), QStringLiteral("새 항목"));
    band->add->setCursor(Qt::PointingHandCursor);
    setRole(band->add, "costDetailAdd");
    // The number is copied into the handler, since group is a reference that need not last until
    // the click.
    connect(band->add, &QPushButton::clicked, this, [this, n = group.number] { addLine(n); });
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(8, 4, 8, 4);
    addRow->addWidget(band->add);
    addRow->addStretch(1);
    lines->addLayout(addRow);
    row->addLayout(lines, 1);

    auto* frame = new QFrame;
    setRole(frame, "costDetailBand");
    auto* framing = new QVBoxLayout(frame);
    framing->setContentsMargins(0, 0, 0, 0);
    framing->addWidget(host);
    bands_.insert(group.number, band);
    // GroupBand is no QObject and has no parent to free it, so its life is tied to the frame. The
    // handlers above that capture band belong to widgets inside that frame.
    connect(frame, &QObject::destroyed, [band] { delete band; });
    return frame;
}

// Makes the widget for one line and enters it in rows_. The handlers hold the key rather than a
// pointer or an index, because lines_ may reallocate or shift as lines come and go. An unknown key
// gives a row with empty cells.
DetailLineRow* CostDetailPage::makeRow(int key)
{
    const auto found =
        std::find_if(lines_.cbegin(), lines_.cend(), [key](const Line& line) { return line.key == key; });
    auto* row = new DetailLineRow(found != lines_.cend() ? *found : Line{}, setup_.plainCells);
    connect(row->dateButton, &QPushButton::clicked, this, [this, key] { pickDate(key); });
    // The field's own text, not the signal's: a money cell regroups what was typed while the
    // change that carried the raw text is still being reported.
    const auto follow = [this, key](QLineEdit* field, QString Line::*text) {
        connect(field, &QLineEdit::textChanged, this,
                [this, key, field, text] { setLineText(key, text, field->text()); });
    };
    follow(row->description, &Line::description);
    follow(row->unitPrice, &Line::unitPrice);
    follow(row->quantity, &Line::quantity);
    follow(row->note, &Line::note);
    connect(row->bin, &QToolButton::clicked, this, [this, key] { removeLine(key); });
    // The amount is set here because refreshSums reaches just the rows already in rows_; a row
    // first made by scrolling would otherwise stay without one until the next edit.
    if (found != lines_.cend())
        row->amount->setText(money(found->amount()));
    rows_.insert(key, row);
    return row;
}

// One string per line, in list order. The unit separator keeps neighbouring cells apart, so "ab"
// beside an empty cell differs from "a" beside "b". Keys are left out: a line removed and entered
// again with the same contents in the same place gives the same state.
QStringList CostDetailPage::formState() const
{
    QStringList state;
    for (const Line& line : lines_)
        state << QStringList{QString::number(line.group),
                             line.usedDate ? line.usedDate->toString(Qt::ISODate) : QString(),
                             line.description,
                             line.unitPrice,
                             line.quantity,
                             line.note}
                     .join(QChar(0x1f));
    return state;
}

// Before fill has run there are no bands, so scroll signals that arrive during the load do
// nothing.
void CostDetailPage::makeShownRows()
{
    for (GroupBand* band : std::as_const(bands_))
        band->rows->makeShown();
}

void CostDetailPage::addLine(int group)
{
    Line line;
    // Keys count upwards and are not reused after a removal, so a handler that still holds an old
    // key cannot hit a newer line.
    line.key = nextKey_++;
    line.group = group;
    // The line must be in lines_ before its row is made, because makeRow looks it up there by key.
    lines_.append(line);
    if (GroupBand* band = bands_.value(group)) {
        band->keys.append(line.key);
        band->rows->append();
        // Called for its effect: the row is made at once, even if its place is out of view.
        band->rowOf(line.key);
    }
    refreshSums();
}

// Takes the line out of lines_, rows_ and its band. An unknown key changes nothing.
void CostDetailPage::removeLine(int key)
{
    lines_.removeIf([key](const Line& line) { return line.key == key; });
    // The pointer is dropped before LazyRows gives up the row, so refreshSums below cannot reach a
    // widget that is gone.
    rows_.remove(key);
    for (GroupBand* band : std::as_const(bands_))
        if (const qsizetype at = band->keys.indexOf(key); at >= 0) {
            band->keys.removeAt(at);
            band->rows->removeAt(int(at));
        }
    refreshSums();
}

// The member pointer lets one method serve all four text cells. It runs on each change of text and
// writes nothing back to the edited field, so it does not set itself off again.
void CostDetailPage::setLineText(int key, QString Line::*field, const QString& text)
{
    for (Line& line : lines_)
        if (line.key == key)
            line.*field = text;
    refreshSums();
}

void CostDetailPage::pickDate(int key)
{
    auto found = std::find_if(lines_.begin(), lines_.end(), [key](const Line& line) { return line.key == key; });
    if (found == lines_.end())
        return;
    const QDate initial = found->usedDate.value_or(Clock::instance().today());
    // Qualified because this method hides the free function of the same name. Dates from 1 January
    // 2020 to 1 January 2100 are offered, and no choice leaves the line as it was.
    const std::optional<QDate> chosen = veltaro::pickDate(this, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
    if (!chosen)
        return;
    // The picker is modal: the line may have gone meanwhile.
    found = std::find_if(lines_.begin(), lines_.end(), [key](const Line& line) { return line.key == key; });
    if (found == lines_.end())
        return;
    // Written to the line first and shown second; the row may not exist. The sums are left alone,
    // as no amount depends on the date.
    found->usedDate = *chosen;
    if (DetailLineRow* row = rows_.value(key))
        row->showDate(chosen);
}

// Adds up whatever lines_ holds now, whether or not rows have been made for them. A group without
// lines gives 0 and so matches a recorded 0.
double CostDetailPage::subtotal(int group) const
{
    double sum = 0;
    for (const Line& line : lines_)
        if (line.group == group)
            sum += line.amount();
    return sum;
}

QString CostDetailPage::money(double amount) const
{
    // NaN differs from 0, so an amount out of range still goes to won and is not blanked. A zero
    // is blank just where plainCells is false.
    return setup_.plainCells || amount != 0 ? costmoney::won(amount) : QString();
}

// Recomputes everything from lines_ rather than adjusting totals, so it can follow any change. It
// sets labels, roles and visibility, not the input fields.
void CostDetailPage::refreshSums()
{
    // Without the table there is nothing to write to; this label stands for the whole of it, as
    // fill builds the rest before its own call.
    if (!grandText_)
        return;
    double grandRecorded = 0;
    for (const CostDetailOpening::Group& group : std::as_const(groups_)) {
        GroupBand* band = bands_.value(group.number);
        const double sub = subtotal(group.number);
        const bool match = sub == group.recorded;
        grandRecorded += group.recorded;
        band->subtotal->setText(QStringLiteral("소계 ") + costmoney::won(sub));
        band->recorded->setText(setup_.recordedWord + QLatin1Char(' ') + costmoney::won(group.recorded));
        band->chip->setText(match ? QStringLiteral("정상") : QStringLiteral("불일치"));
        setRole(band->chip, match ? "costChipMatch" : "costChipMismatch");
        setRole(band->head, match ? "costDetailGroup" : "costDetailGroupMismatch");
        // Goes by the band's keys, not by the amount: a group whose lines add up to zero is still
        // not empty.
        band->empty->setVisible(band->keys.isEmpty());
    }
    // Summed over all lines instead of adding the subtotals, so a line of no group counts. With
    // one group recorded and detailed at 10,000 and a stray line of 500, the group matches while
    // the total, 10,500 against 10,000, does not.
    double grandSub = 0;
    for (const Line& line : std::as_const(lines_)) {
        grandSub += line.amount();
        // Lines whose row has not been made are skipped; makeRow sets their amount when it comes
        // to them.
        if (DetailLineRow* row = rows_.value(line.key))
            row->amount->setText(money(line.amount()));
    }
    const bool match = grandSub == grandRecorded;
    const QString detail = setup_.detailWord + QLatin1Char(' ') + costmoney::won(grandSub);
    const QString recorded = setup_.recordedWord + QLatin1Char(' ') + costmoney::won(grandRecorded);
    grandText_->setText(detail + QStringLiteral("   ·   ") + recorded);
    setRole(grandText_, match ? "costGrandMatch" : "costGrandMismatch");
    setRole(grandRow_, match ? "costGrandRowMatch" : "costGrandRowMismatch");
    bannerText_->setText(match
                             ? QStringLiteral("총계 일치 — ") + detail + QStringLiteral(" = 사용내역서 ") + recorded
                             : QStringLiteral("총계 불일치 — ") + detail + QStringLiteral(" ≠ 사용내역서 ") + recorded);
    setRole(bannerText_, match ? "costBannerMatchText" : "costBannerMismatchText");
    setRole(banner_, match ? "costBannerMatch" : "costBannerMismatch");
    bannerIcon_->setPixmap(match ? svgPixmap(QStringLiteral("check_circle"), AppColors::gradeLow, 20)
                                 : svgPixmap(QStringLiteral("error"), AppColors::error, 20));
}

// Turns a stored line into the texts its cells show and gives it a new key. Missing texts become
// empty ones.
CostDetailPage::Line CostDetailPage::lineOf(const CostDetailLine& stored)
{
    Line line;
    line.key = nextKey_++;
    line.group = stored.group;
    line.usedDate = stored.usedDate;
    line.description = stored.description.value_or(QString());
    line.note = stored.note.value_or(QString());
    // Decides how the figures are treated from here on: grouped and checked for a shown line,
    // plain and unchecked for one without a group on the page.
    const bool shown = std::any_of(groups_.cbegin(), groups_.cend(),
                                   [&](const CostDetailOpening::Group& g) { return g.number == stored.group; });
    line.shown = shown;
    // A missing number gives an empty text. A stored 0 also does where plainCells is false, and
    // otherwise stays visible as a figure. On a shown line a price of 12500 reads 12,500, while
    // quantities are not grouped.
    const auto numberText = [&](const std::optional<double>& value, bool grouped) -> QString {
        if (!value || (!setup_.plainCells && *value == 0))
            return {};
        // A line no group shows keeps its exact figures, so saving writes it back unchanged.
        return grouped && shown ? costmoney::grouped(*value) : costmoney::plainNumber(*value);
    };
    line.unitPrice = numberText(stored.unitPrice, true);
    line.quantity = numberText(stored.quantity, false);
    return line;
}

// The reverse of lineOf for one line. An empty description or note goes back as a present but
// empty text, not as a missing one. The key and the shown flag stay behind, as both are worked out
// anew on loading.
CostDetailLine CostDetailPage::storedOf(const Line& line) const
{
    CostDetailLine stored;
    stored.group = line.group;
    stored.usedDate = line.usedDate;
    stored.description = line.description;
    stored.unitPrice = costmoney::parse(line.unitPrice);
    stored.quantity = costmoney::parse(line.quantity);
    stored.note = line.note;
    return stored;
}

// A unit price or quantity out of range is refused at its field, with the reason; the row
// of a line not yet in view is made and scrolled to.
bool CostDetailPage::refusesInput()
{
    for (const Line& line : std::as_const(lines_)) {
        // A line without a band has no field to refuse it at, so it is passed over and goes into
        // the save as it stands.
        GroupBand* band = bands_.value(line.group);
        if (!band)
            continue;
        // An empty text means the figure is accepted; otherwise it is the reason to show.
        const QString price = costmoney::wonRefusal(line.unitPrice);
        const QString quantity = costmoney::quantityRefusal(line.quantity);
        if (price.isEmpty() && quantity.isEmpty())
            continue;
        DetailLineRow* row = band->rowOf(line.key);
        // The price comes first when both are refused. The search ends at the first such line in
        // list order, so one field at a time is pointed out.
        QLineEdit* field = price.isEmpty() ? static_cast<QLineEdit*>(row->quantity) : row->unitPrice;
        scroll_->ensureWidgetVisible(field);
        return refuseFirstField(this, {{field, price.isEmpty() ? quantity : price}});
    }
    return false;
}

void CostDetailPage::saveLines()
{
    if (refusesInput())
        return;
    // A snapshot taken before the save starts: the job holds its own copies of the list and the
    // replace function, so typing meanwhile does not alter what is written.
    QList<CostDetailLine> stored;
    for (const Line& line : std::as_const(lines_))
        stored.append(storedOf(line));
    save([replace = setup_.replace, stored](DocumentId& id) { replace(*id.value(), stored); },
         [this] { Toast::show(this, QStringLiteral("저장되었습니다")); });
}

// Sections 0, 2 and 3 lead to other pages; 1 is this one, and anything outside 0 to 3 is ignored.
// Nothing happens without a router either.
void CostDetailPage::goSection(int index)
{
    if (index == 1 || index < 0 || index > 3)
        return;
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(setup_.ledger.pageAddress(id_, index));
}

// This and the accessors below give null for an unknown group, and for any group until fill has
// built the bands. The contains check comes first because a band looked up without it could be
// null.
QLabel* CostDetailPage::groupCaption(int group) const
{
    return bands_.contains(group) ? bands_[group]->caption : nullptr;
}
QLabel* CostDetailPage::groupSubtotal(int group) const
{
    return bands_.contains(group) ? bands_[group]->subtotal : nullptr;
}
QLabel* CostDetailPage::groupRecorded(int group) const
{
    return bands_.contains(group) ? bands_[group]->recorded : nullptr;
}
QLabel* CostDetailPage::groupChip(int group) const { return bands_.contains(group) ? bands_[group]->chip : nullptr; }
QLabel* CostDetailPage::groupEmptyText(int group) const
{
    return bands_.contains(group) ? bands_[group]->empty : nullptr;
}
QPushButton* CostDetailPage::addButton(int group) const
{
    return bands_.contains(group) ? bands_[group]->add : nullptr;
}

QList<DetailLineRow*> CostDetailPage::rowsOf(int group) const
{
    QList<DetailLineRow*> rows;
    GroupBand* band = bands_.value(group);
    if (!band)
        return rows;
    // Asking for each row makes it, so a call here raises madeRows to cover the whole group. An
    // unknown group gives an empty list.
    for (const int key : band->keys)
        rows.append(band->rowOf(key));
    return rows;
}
} // namespace veltaro

#include "moc_cost_detail_page.cpp"
