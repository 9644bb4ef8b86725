/*
 * Shows the hazard library under a search field, a level box and tick boxes, and gives the ticked
 * entries through chosen(). load() fetches entries_ in the background, and the setters change the
 * search, the level or the ticks; all of them lead to rebuild(), which drops the body and makes it
 * anew. selected_ is the one record of the ticks: the check boxes are drawn from it and report
 * clicks through setSelected() or toggleAll(). Ticks therefore outlive a change of filter.
 */
#include "desktop/screens/risk/ra_library_pick_dialog.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "platform/async/async.h"
#include "services/risk/risk_assessment_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
using RaKit::Column;

// The columns shared by the header and the rows: check, hazard, accident type, total,
// level, measure.
const QList<Column> columns{{40, 0}, {0, 5}, {0, 2}, {40, 0}, {44, 0}, {0, 5}};
constexpr int columnGap = 8;

// A cell that wraps its text inside its column, anywhere in a word too long for a line.
QLabel* cellLabel(const QString& text, Qt::Alignment align = Qt::AlignLeft | Qt::AlignTop, bool bold = false)
{
    auto* label = new ElidedLabel(text);
    label->setMaxLines(ElidedLabel::allLines);
    label->setAlignment(align);
    setRole(label, bold ? "raCellStrong" : "raCell");
    return label;
}

// One cell per column, in column order, each top-aligned.
void addCells(QHBoxLayout* row, const QList<QWidget*>& cells)
{
    // Takes at most as many cells as columns has entries, since both are read with the same index.
    row->setSpacing(columnGap);
    for (int i = 0; i < cells.size(); ++i) {
        RaKit::addCell(row, cells[i], columns[i]);
        // Comes after addCell() because a layout can align only a widget it already holds.
        row->setAlignment(cells[i], Qt::AlignTop);
    }
}

QFrame* line()
{
    auto* divider = new QFrame;
    divider->setFixedHeight(1);
    divider->setProperty("divider", true);
    return divider;
}

} // namespace

RaLibraryPickDialog::RaLibraryPickDialog(std::optional<QString> siteId, QWidget* parent)
    : FormDialog(parent), siteId_(std::move(siteId))
{
    setObjectName(QStringLiteral("libraryPickDialog"));
    setWindowTitle(QStringLiteral("라이브러리에서 차출"));
    resize(720, 560);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("라이브러리에서 차출"));
    setRole(title, "raPickTitle");
    head->addWidget(title);
    auto* note = new QLabel(QStringLiteral("검색·선택해 평가표에 담기"));
    setRole(note, "raPickNote");
    head->addWidget(note);
    head->addStretch(1);
    head->addWidget(
        iconButton(kitIcon(KitIcon::close, AppColors::text, 20), QStringLiteral("닫기"), [this] { reject(); }));
    column->addLayout(head);

    auto* filters = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("부분 글자 검색 (예: 굴, 떨어짐)"));
    markSearchField(search_, 18);
    // textChanged also fires for text set by code, so setSearch() has to cope with being called
    // from its own setText().
    connect(search_, &QLineEdit::textChanged, this, &RaLibraryPickDialog::setSearch);
    filters->addWidget(search_, 1);
    levelBox_ = new QComboBox;
    for (const QString& level : levels)
        levelBox_->addItem(QStringLiteral("관리: ") + level, level);
    // activated answers to the user's choice alone; with currentIndexChanged, the
    // setCurrentIndex() in setLevel() would call setLevel() again.
    connect(levelBox_, &QComboBox::activated, this, [this](int index) { setLevel(levels.value(index)); });
    filters->addWidget(levelBox_);
    allSites_ = new QCheckBox(QStringLiteral("전체현장"));
    setRole(allSites_, "raPickAllSites");
    connect(allSites_, &QCheckBox::clicked, this, &RaLibraryPickDialog::setAllSites);
    filters->addWidget(allSites_);
    column->addLayout(filters);

    auto* header = new QHBoxLayout;
    // The rows' scroll bar is always there, so the header keeps its width free.
    header->setContentsMargins(0, 0, style()->pixelMetric(QStyle::PM_ScrollBarExtent), 0);
    selectAll_ = new QCheckBox;
    // clicked, not toggled: rebuild() sets this box by code, and toggled would turn that into a
    // toggleAll() that changes the ticks.
    connect(selectAll_, &QCheckBox::clicked, this, &RaLibraryPickDialog::toggleAll);
    QList<QWidget*> heads{selectAll_};
    for (const QString& text : {QStringLiteral("위험요인"), QStringLiteral("재해형태"), QStringLiteral("계"),
                                QStringLiteral("관리"), QStringLiteral("개선대책")})
        heads << cellLabel(text, Qt::AlignCenter, true);
    addCells(header, heads);
    column->addLayout(header);
    column->addWidget(line());
    auto* bodyHost = new QWidget;
    body_ = new QVBoxLayout(bodyHost);
    body_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(bodyHost, 1);
    guardPicks(bodyHost, [this] { return selected_; });
    // Filters and the tick over the rows shown follow the search: nobody's work.
    for (QWidget* filter :
         {static_cast<QWidget*>(levelBox_), static_cast<QWidget*>(allSites_), static_cast<QWidget*>(selectAll_)})
        filter->setProperty("formStateSkip", true);
    column->addWidget(line());

    auto* foot = new QHBoxLayout;
    count_ = new QLabel;
    setRole(count_, "raPickCount");
    foot->addWidget(count_);
    foot->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    foot->addWidget(cancel);
    choose_ = new QPushButton;
    choose_->setObjectName(QStringLiteral("actionButton"));
    choose_->setProperty("kind", QStringLiteral("filled"));
    connect(choose_, &QPushButton::clicked, this, &QDialog::accept);
    makeConfirming(choose_, cancel);
    foot->addWidget(choose_);
    column->addLayout(foot);

    // Both calls stand last because rebuild() writes to body_, selectAll_, count_ and choose_,
    // which must exist by then.
    rebuild();
    load();
}

QList<RaLibraryItem> RaLibraryPickDialog::filter(const QList<RaLibraryItem>& entries, const QString& level,
                                                 const QString& search)
{
    const QString q = search.trimmed();
    QList<RaLibraryItem> out;
    for (const RaLibraryItem& item : entries) {
        // The first level stands for no restriction; another one must equal item.level() exactly.
        if (level != levels.first() && item.level() != level)
            continue;
        // The fields are joined by blanks, so a search can span two of them: hazard "붕괴" with type
        // "매몰" is found by "붕괴 매몰". Without an accident type, two blanks part hazard and measure.
        if (!q.isEmpty()
            && !(item.hazard + QLatin1Char(' ') + item.accidentType.value_or(QString()) + QLatin1Char(' ')
                 + item.measure.value_or(QString()))
                    .contains(q))
            continue;
        out << item;
    }
    return out;
}

QList<RaLibraryItem> RaLibraryPickDialog::filtered() const { return filter(entries_, level_, searchText_); }

QList<RaLibraryItem> RaLibraryPickDialog::chosen() const
{
    // Walks entries_ instead of filtered(), so the answer does not depend on the filters or on the
    // order of ticking. An id that entries_ does not hold adds nothing.
    QList<RaLibraryItem> out;
    for (const RaLibraryItem& item : entries_)
        if (selected_.contains(item.id))
            out << item;
    return out;
}

void RaLibraryPickDialog::load()
{
    loading_ = true;
    rebuild();
    // Tells the newest read from older ones. The constructor's read is number 1; if "전체현장" is
    // clicked before it answers, the next is number 2, and answer 1 is dropped because 1 != 2.
    // loading_ then stays true until answer 2 arrives.
    const int generation = ++loadGeneration_;
    // The site and "전체현장" do not narrow the list: the user sees what the rules let him see.
    runAsync(
        this, [] { return RiskAssessmentService::listLibrary(); },
        [this, generation](QList<RaLibraryItem> items) {
            if (generation != loadGeneration_)
                return;
            entries_ = std::move(items);
            loading_ = false;
            rebuild();
        },
        [this, generation](std::exception_ptr) {
            if (generation != loadGeneration_)
                return;
            // entries_ is left as it was, so rebuild() shows whatever the last successful read
            // brought.
            loading_ = false;
            rebuild();
        });
}

void RaLibraryPickDialog::setSearch(const QString& text)
{
    searchText_ = text;
    // Typing arrives here with equal texts and skips setText(). A call from code with a new text
    // sets the field, which enters setSearch() once more; there the texts are equal, and the
    // recursion ends.
    if (search_->text() != text)
        search_->setText(text);
    rebuild();
}

void RaLibraryPickDialog::setLevel(const QString& level)
{
    // An unknown level, such as the empty string levels.value() gives for a bad index, falls back
    // to "전체", so indexOf() below finds a match.
    level_ = levels.contains(level) ? level : levels.first();
    levelBox_->setCurrentIndex(int(levels.indexOf(level_)));
    rebuild();
}

void RaLibraryPickDialog::setAllSites(bool allSites)
{
    allSitesFlag_ = allSites;
    allSites_->setChecked(allSites);
    load();
}

void RaLibraryPickDialog::setSelected(const QString& id, bool selected)
{
    // Removing first keeps each id in the list once, even when a ticked entry is ticked again; the
    // count on the button relies on that.
    selected_.removeAll(id);
    if (selected)
        selected_ << id;
    rebuild();
}

void RaLibraryPickDialog::toggleAll(bool on)
{
    // Touches the shown rows and leaves hidden ticks alone. With a, b, c ticked and b, d shown,
    // ticking all gives a, c, b, d, and unticking all then leaves a, c.
    for (const RaLibraryItem& item : filtered()) {
        selected_.removeAll(item.id);
        if (on)
            selected_ << item.id;
    }
    rebuild();
}

QString RaLibraryPickDialog::bodyMessage() const { return message_ ? message_->text() : QString(); }

void RaLibraryPickDialog::rebuild()
{
    // The call may come from a click on a row inside this very content, so it must not be deleted
    // at once. It lives on until the event loop runs again, hence it is taken out of the layout
    // and hidden now.
    if (bodyContent_) {
        body_->removeWidget(bodyContent_);
        bodyContent_->hide();
        bodyContent_->deleteLater();
    }
    // The old label may still be alive after deleteLater(), and bodyMessage() would go on
    // reporting its text.
    message_ = nullptr;
    const QList<RaLibraryItem> shown = filtered();
    // Tested before the empty case, or a list still on its way would be announced as an empty
    // library.
    if (loading_) {
        auto* host = new QWidget;
        (new QVBoxLayout(host))->addWidget(busyBar(120), 0, Qt::AlignCenter);
        bodyContent_ = host;
    } else if (shown.isEmpty()) {
        message_ =
            new QLabel(entries_.isEmpty() ? QStringLiteral("라이브러리가 비어 있습니다. 먼저 위험요인을 등록하세요.")
                                          : QStringLiteral("검색 결과가 없습니다."));
        message_->setAlignment(Qt::AlignCenter);
        setRole(message_, "raPickMessage");
        bodyContent_ = message_;
    } else {
        auto* list = new QWidget;
        auto* rows = new QVBoxLayout(list);
        rows->setContentsMargins(0, 0, 0, 0);
        rows->setSpacing(0);
        for (const RaLibraryItem& item : shown) {
            rows->addWidget(rowFor(item));
            rows->addWidget(line());
        }
        // Takes up the spare height, so a few rows stay at the top instead of spreading out.
        rows->addStretch(1);
        auto* scroll = plainScrollArea(list);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        bodyContent_ = scroll;
    }
    body_->addWidget(bodyContent_);
    // all_of() is true for an empty range, so without the first test the box would be ticked over
    // no rows.
    const bool all = !shown.isEmpty() && std::all_of(shown.cbegin(), shown.cend(), [this](const RaLibraryItem& i) {
        return selected_.contains(i.id);
    });
    selectAll_->setChecked(all);
    // Counts hidden ticks too: with 3 ticked and 1 of them shown, it says 3, and chosen() looks
    // for those same 3 ids.
    count_->setText(QStringLiteral("%1개 선택됨").arg(selected_.size()));
    choose_->setText(QStringLiteral("평가표에 담기 (%1)").arg(selected_.size()));
    choose_->setEnabled(!selected_.isEmpty());
}

QWidget* RaLibraryPickDialog::rowFor(const RaLibraryItem& item)
{
    const bool selected = selected_.contains(item.id);
    // The id is copied because item belongs to a list local to rebuild(), gone before the click.
    // The captured state stays right since setSelected() rebuilds the rows after each change.
    auto* row = new ClickableFrame([this, id = item.id, selected] { setSelected(id, !selected); });
    row->setObjectName(QStringLiteral("libraryRow"));
    row->setCursor(Qt::PointingHandCursor);
    if (selected)
        setRole(row, "raPickChosen");
    auto* cells = new QHBoxLayout(row);
    cells->setContentsMargins(0, 8, 0, 8);
    auto* box = new QCheckBox;
    box->setChecked(selected);
    connect(box, &QCheckBox::clicked, this, [this, id = item.id](bool on) { setSelected(id, on); });
    // Six cells in the order of columns. The total is frequency times severity, so 3 and 2 show 6.
    addCells(cells, {box, cellLabel(item.hazard),
                     cellLabel(item.accidentType.value_or(QString()), Qt::AlignHCenter | Qt::AlignTop),
                     cellLabel(QString::number(item.frequency * item.severity), Qt::AlignHCenter | Qt::AlignTop, true),
                     new RaLevelChip(item.level()), cellLabel(item.measure.value_or(QString()))});
    return row;
}

} // namespace veltaro

#include "moc_ra_library_pick_dialog.cpp"
