/*
 * Edits one regular assessment as a grid of lines split into groups by work type. The constructor
 * builds the page and then loads either the record's lines or a seed; ingest() sorts them into
 * groups, each with a page, a tab and a lazy list of rows. A group keeps its loaded lines beside
 * the rows, place for place, so a line without a widget yet can still be read through typedLine().
 * Both formState() and collectLines() go through that method, and saveRegular() passes the
 * collected lines and the header to the service. Groups, stacked pages and tabs share one order,
 * and rebuildTabs() has to follow when a group is added.
 */
#include "desktop/screens/risk/ra_regular_write.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/lazy_rows.h"
#include "desktop/widgets/risk/ra_grid.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "models/risk/ra_grade.h"
#include "models/sites/site.h"
#include "platform/clock/clock.h"
#include "services/kit/ensure_id.h"
#include "services/risk/risk_assessment_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTabBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {

using RaKit::Column;
// No, 세부작업, 위험요인, 재해형태, 빈도, 강도, 계, 관리, 개선대책, 담당자, 확인자, remove.
const QList<Column> gridColumns{{32, 0}, {0, 3},  {0, 5}, {0, 3},  {50, 0}, {50, 0},
                                {40, 0}, {48, 0}, {0, 5}, {74, 0}, {74, 0}, {40, 0}};
// Matched to gridColumns by position, so a column added, moved or removed there needs the same
// change here and in the cell list of RaRegularRow. The last title is empty because that column
// holds the remove button.
const QStringList gridTitles{QStringLiteral("No"),       QStringLiteral("세부작업"), QStringLiteral("위험요인"),
                             QStringLiteral("재해형태"), QStringLiteral("빈도"),     QStringLiteral("강도"),
                             QStringLiteral("계"),       QStringLiteral("관리"),     QStringLiteral("개선대책"),
                             QStringLiteral("담당자"),   QStringLiteral("확인자"),   QString()};

// A row of one line of text: the height a place keeps until its row is made.
constexpr int kOneLineRowHeight = 42;

// Null, empty and whitespace-only work types all fall into the unassigned group, and others are
// trimmed, so " A " and "A" share a group. collectLines() turns the unassigned name back into
// null.
QString groupNameOf(const std::optional<QString>& repWork)
{
    const QString name = repWork ? repWork->trimmed() : QString();
    return name.isEmpty() ? RaRegularWrite::unassignedGroup : name;
}

} // namespace

// --- row -------------------------------------------------------------------------------

RaRegularRow::RaRegularRow(const RaRegularItem& line, QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("raRegularRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 4, 8, 4);
    row->setSpacing(6);
    number_ = new QLabel;
    number_->setAlignment(Qt::AlignCenter);
    sub = new RaGrowingText(line.subWork.value_or(QString()));
    hazard = new RaGrowingText(line.hazard);
    type = new RaGrowingText(line.accidentType.value_or(QString()));
    frequency = new RaScoreChoice(line.frequency);
    severity = new RaScoreChoice(line.severity);
    total = new QLabel;
    total->setAlignment(Qt::AlignCenter);
    level = new QLabel;
    level->setAlignment(Qt::AlignCenter);
    measure = new RaGrowingText(line.measure.value_or(QString()));
    owner = new RaGrowingText(line.owner.value_or(QString()));
    checker = new RaGrowingText(line.checker.value_or(QString()));
    removeButton = rowRemoveButton(
        kitIcon(KitIcon::close, AppColors::secondaryText, 18), QString(), [this] { emit removeRequested(); }, 18);
    // The order must follow gridColumns, since each cell takes the column of the same index; a
    // cell without a column would read past the end of that list.
    const QList<QWidget*> cells{number_, sub,   hazard,  type,  frequency, severity,
                                total,   level, measure, owner, checker,   removeButton};
    for (qsizetype i = 0; i < cells.size(); ++i)
        RaKit::addCell(row, cells.at(i), gridColumns.at(i));
    // The text cells grow in height as they fill. Without this the numbers, choices and button
    // would drift to the middle of a tall row instead of staying level with its first line.
    for (QWidget* cell :
         {static_cast<QWidget*>(number_), static_cast<QWidget*>(frequency), static_cast<QWidget*>(severity),
          static_cast<QWidget*>(total), static_cast<QWidget*>(level), static_cast<QWidget*>(removeButton)})
        row->setAlignment(cell, Qt::AlignTop);
    // Connected after the choices got their starting values, so those raise no call here; the
    // direct call below fills in the first total and grade.
    connect(frequency, &QComboBox::currentIndexChanged, this, [this] { showGrade(); });
    connect(severity, &QComboBox::currentIndexChanged, this, [this] { showGrade(); });
    showGrade();
}

void RaRegularRow::setNumber(int number) { number_->setText(QString::number(number)); }

namespace {
// Maps a grade to the style role of its label. A text that matches none of the three known grades
// gets the neutral role.
const char* gradeTextRole(const QString& grade)
{
    if (grade == RaGrade::high)
        return "raGradeHigh";
    if (grade == RaGrade::medium)
        return "raGradeMedium";
    if (grade == RaGrade::low)
        return "raGradeLow";
    return "raGradeNone";
}
} // namespace

// Recomputes the total and the grade from both choices: frequency 2 and severity 3 show 6. Neither
// result is part of line(), so they are derived again whenever a row is built.
void RaRegularRow::showGrade()
{
    const int f = frequency->value();
    const int s = severity->value();
    total->setText(QString::number(f * s));
    setRole(total, "raScoreTotal");
    const QString grade = RaGrade::level(f, s);
    level->setText(grade);
    setRole(level, gradeTextRole(grade));
}

// Fills just what the row has inputs for. The work type and sort order are left at their defaults,
// because they depend on the group and the place; collectLines() sets them.
RaRegularItem RaRegularRow::line() const
{
    RaRegularItem item;
    item.subWork = sub->text();
    item.hazard = hazard->text();
    item.accidentType = type->text();
    item.frequency = frequency->value();
    item.severity = severity->value();
    item.measure = measure->text();
    item.owner = owner->text();
    item.checker = checker->text();
    return item;
}

// --- editor ----------------------------------------------------------------------------

RaRegularWrite::RaRegularWrite(const Site& site, std::optional<RaRegular> record, std::function<void()> onClose,
                               QWidget* parent)
    : DocEditor(site, record ? std::optional(record->id) : std::nullopt, std::move(onClose), parent),
      record_(std::move(record))
{
    writesTo(RiskAssessmentService::regularTable);
    const QDate today = Clock::instance().today();
    // A new assessment, or a record stored without a date, starts with today; the year below falls
    // back the same way, independently of the date.
    assessedAt_ = record_ && record_->assessedAt ? *record_->assessedAt : today;
    const int year = record_ && record_->year ? *record_->year : today.year();

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(buildHeader(QStringLiteral("정기 위험성평가 작성"), {}, [this] { saveRegular(); }));
    layout->addWidget(buildInfoRow());
    // Has to come after buildInfoRow(), which creates the field, and before the seed year is read
    // from it further down.
    year_->setText(QString::number(year));

    tabs_ = new QTabBar;
    tabs_->setExpanding(false);
    tabs_->setUsesScrollButtons(true);
    tabs_->setDocumentMode(true);
    pages_ = new QStackedWidget;
    // The index is -1 when the bar has no tabs, and the check keeps that from reaching the stack.
    // Using the tab index as page index relies on tabs and pages being in the same order.
    connect(tabs_, &QTabBar::currentChanged, this, [this](int index) {
        if (index >= 0 && index < pages_->count())
            pages_->setCurrentIndex(index);
    });
    layout->addWidget(tabs_);
    layout->addWidget(pages_, 1);
    setContent(page);

    // Started last, because ingest() needs the tab bar and the stack to exist. The loaders capture
    // plain copies of the id, site and year rather than the editor.
    if (record_) {
        loadOnOpen<QList<RaRegularItem>>([id = record_->id] { return RiskAssessmentService::listRegularItems(id); },
                                         [this](QList<RaRegularItem> lines) { ingest(lines); });
    } else {
        // The seed is built once, for the year shown when the editor opens.
        const int seedYear = yearOf(year_->text()).value_or(today.year());
        loadOnOpen<QList<RaRegularItem>>(
            [siteId = this->site().id, seedYear] { return RiskAssessmentService::buildRegularSeed(siteId, seedYear); },
            [this](QList<RaRegularItem> lines) { ingest(lines); });
    }
}

QWidget* RaRegularWrite::buildInfoRow()
{
    auto* info = new QWidget;
    auto* row = new QHBoxLayout(info);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(RaKit::label(QStringLiteral("현장명"), "raFieldLabel"));
    row->addWidget(RaKit::label(site().name, "raText"));
    row->addSpacing(16);
    row->addWidget(RaKit::label(QStringLiteral("평가연도"), "raFieldLabel"));
    year_ = textField(QString(), 34);
    year_->setFixedWidth(80);
    year_->setInputMethodHints(Qt::ImhDigitsOnly);
    row->addWidget(year_);
    row->addSpacing(16);
    row->addWidget(RaKit::label(QStringLiteral("평가일자"), "raFieldLabel"));
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 16), QString());
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, [this] { pickAssessedDate(); });
    dateButton_->setText(assessedAt_ ? assessedAt_->toString(RaKit::dayFormat) : QStringLiteral("선택"));
    row->addWidget(dateButton_);
    row->addStretch(1);
    addWorkButton_ = RaKit::button(KitIcon::add, QStringLiteral("공종 추가"), false, [this] { askWork(); });
    row->addWidget(addWorkButton_);
    return info;
}

// Accepts surrounding spaces but nothing else beside the number: " 2025 " gives 2025, while
// "2025a" and an empty field give none. No range is checked, so "25" is taken as 25.
std::optional<int> RaRegularWrite::yearOf(const QString& text)
{
    bool ok = false;
    const int year = text.trimmed().toInt(&ok);
    return ok ? std::optional(year) : std::nullopt;
}

QStringList RaRegularWrite::groupNames() const
{
    QStringList names;
    for (const Group& group : groups_)
        names << group.name;
    return names;
}

// Calls rowAt() for each place, which costs a widget per line; use rowCount() or madeRowsOf()
// where the widgets are not needed. An index outside the groups gives an empty list.
QList<RaRegularRow*> RaRegularWrite::rowsOf(int group) const
{
    QList<RaRegularRow*> rows;
    if (group < 0 || group >= groups_.size())
        return rows;
    for (int i = 0; i < groups_.at(group).rows->count(); ++i)
        rows << static_cast<RaRegularRow*>(groups_.at(group).rows->rowAt(i));
    return rows;
}

int RaRegularWrite::rowCount(int group) const
{
    return group >= 0 && group < groups_.size() ? groups_.at(group).rows->count() : 0;
}

// rowCount() returns 0 for an index outside the groups, so the loop body never reaches
// groups_.at() with a bad one.
QList<RaRegularRow*> RaRegularWrite::madeRowsOf(int group) const
{
    QList<RaRegularRow*> rows;
    for (int i = 0; i < rowCount(group); ++i)
        rows << static_cast<RaRegularRow*>(groups_.at(group).rows->madeAt(i));
    return rows;
}

// Builds the widget for one place from its stored line. From then on the row holds the current
// values, and typedLine() no longer looks at the stored line.
RaRegularRow* RaRegularWrite::makeRow(int group, int index)
{
    auto* row = new RaRegularRow(groups_.at(group).lines.at(index));
    row->setNumber(index + 1);
    // Captures the row and not its index, because removing an earlier row moves the later ones up;
    // removeRow() looks up the current place.
    connect(row, &RaRegularRow::removeRequested, this, [this, row] { removeRow(row); });
    return row;
}

// Must give the same result for a line whether or not its row exists. Otherwise scrolling a row
// into view would change formState() with nothing typed.
RaRegularItem RaRegularWrite::typedLine(int group, int index) const
{
    if (const auto* row = static_cast<const RaRegularRow*>(groups_.at(group).rows->madeAt(index)))
        return row->line();
    RaRegularItem line = groups_.at(group).lines.at(index);
    // Null texts become empty strings, as a text input would return them. The callers dereference
    // these optionals without a check, so each one must hold a value here.
    for (std::optional<QString>* text : {&line.subWork, &line.accidentType, &line.measure, &line.owner, &line.checker})
        *text = text->value_or(QString());
    // As a row shows them: the choices hold 1 to 3.
    line.frequency = std::clamp(line.frequency, 1, 3);
    // Out-of-range scores move to the nearest end: 0 becomes 1 and 5 becomes 3.
    line.severity = std::clamp(line.severity, 1, 3);
    return line;
}

// Adds to the base state each group's name followed by its lines, so a group without rows still
// counts, as does the order of groups and lines. Eight entries are written per line; the total and
// grade are left out because they follow from the two scores.
QStringList RaRegularWrite::formState() const
{
    QStringList state = DocEditor::formState();
    for (int g = 0; g < groups_.size(); ++g) {
        state << groups_.at(g).name;
        for (int i = 0; i < rowCount(g); ++i) {
            const RaRegularItem line = typedLine(g, i);
            state << *line.subWork << line.hazard << *line.accidentType << QString::number(line.frequency)
                  << QString::number(line.severity) << *line.measure << *line.owner << *line.checker;
        }
    }
    return state;
}

int RaRegularWrite::currentGroup() const { return tabs_->currentIndex(); }

// Goes through the tab bar, whose change signal then brings up the matching page.
void RaRegularWrite::showGroup(int group) { tabs_->setCurrentIndex(group); }

void RaRegularWrite::setAssessedAt(const QDate& date)
{
    assessedAt_ = date;
    dateButton_->setText(date.toString(RaKit::dayFormat));
}

// Replaces whatever groups are there, so lines typed before the call are dropped.
void RaRegularWrite::ingest(const QList<RaRegularItem>& lines)
{
    // The old pages are deleted later, from the event loop, and until then they still take up
    // places in the stack. rebuildTabs() allows for that by choosing the page by pointer.
    for (Group& group : groups_)
        group.page->deleteLater();
    groups_.clear();
    // Only places here: each row is made when it comes into view.
    for (const RaRegularItem& line : lines) {
        const QString name = groupNameOf(line.repWork);
        // Groups appear in the order their names first occur, and lines keep their order within a
        // group: work types A, B, A give group A with lines one and three, then group B with line
        // two.
        int index = int(groupNames().indexOf(name));
        if (index < 0) {
            appendGroup(name);
            index = int(groups_.size()) - 1;
        }
        // The line goes in before its place is appended, because makeRow() reads it by index as
        // soon as the place is turned into a row.
        groups_[index].lines << line;
        groups_[index].rows->append();
    }
    // Keeps at least one group, so that there is a page with a button for adding rows.
    if (groups_.isEmpty())
        appendGroup(unassignedGroup);
    for (int i = 0; i < groups_.size(); ++i)
        refreshGroup(i);
    rebuildTabs();
}

// Builds a group's page and puts it at the end of both the stack and groups_, without touching the
// tab bar. The caller must finish with rebuildTabs(), or the group has no tab.
void RaRegularWrite::appendGroup(const QString& name)
{
    Group group;
    group.name = name;
    group.page = new QWidget;
    auto* layout = new QVBoxLayout(group.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Sits outside the scroll area, so the titles stay in place while the rows scroll.
    layout->addWidget(RaGrid::headerBand(gridTitles, gridColumns));
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    group.hint = RaKit::emptyText(QStringLiteral("항목이 없습니다. 아래 [행 추가]로 입력하세요."));
    group.hint->setContentsMargins(0, 24, 0, 24);
    column->addWidget(group.hint);
    // The page pointer serves as the group's identity in the callbacks below. The local group is
    // copied into groups_ and is gone after this method, so its address cannot be captured.
    const QWidget* owner = group.page;
    group.rows = new LazyRows(
        [this, owner](int index) -> QWidget* {
            for (int g = 0; g < groups_.size(); ++g)
                if (groups_.at(g).page == owner)
                    return makeRow(g, index);
            // Reached when the page belongs to no current group, for instance one dropped by
            // ingest() that still awaits deletion.
            return nullptr;
        },
        kOneLineRowHeight);
    // What the rows hold is the editor's own state (formState), made into rows or not.
    group.rows->setProperty("formStateSkip", true);
    column->addWidget(group.rows);
    auto* addRowButton = RaKit::button(KitIcon::add, QStringLiteral("행 추가"), false, {});
    addRowButton->setObjectName(QStringLiteral("raAddRow"));
    const QWidget* page = group.page;
    // The group's index is looked up at the time of the click rather than fixed when the button is
    // built.
    connect(addRowButton, &QPushButton::clicked, this, [this, page] {
        for (int i = 0; i < groups_.size(); ++i) {
            if (groups_.at(i).page == page)
                addRow(i);
        }
    });
    auto* foot = new QHBoxLayout;
    foot->setContentsMargins(8, 8, 8, 8);
    foot->addWidget(addRowButton);
    foot->addStretch(1);
    column->addLayout(foot);
    column->addStretch(1);
    scroll->setWidget(content);
    // A copy of the pointer for the lambdas, since the local group does not outlive this method.
    // Passing the rows as context object ends both connections when they are destroyed.
    LazyRows* rows = group.rows;
    connect(scroll->verticalScrollBar(), &QScrollBar::valueChanged, rows, [rows] { rows->makeShown(); });
    // A range change matters as well as a scroll: adding or removing rows or resizing the view can
    // bring new places into sight while the scroll value stays the same.
    connect(scroll->verticalScrollBar(), &QScrollBar::rangeChanged, rows, [rows] { rows->makeShown(); });
    layout->addWidget(scroll, 1);
    pages_->addWidget(group.page);
    groups_ << group;
}

// Recreates the tabs from groups_ and selects the first, whichever was selected before.
void RaRegularWrite::rebuildTabs()
{
    // Removing and adding tabs changes the current index along the way, and each change would
    // switch the page. With the signals blocked, the page has to be set by hand at the end.
    const QSignalBlocker block(tabs_);
    while (tabs_->count() > 0)
        tabs_->removeTab(0);
    // Added without text; refreshGroup() below writes the name and the count.
    for (int i = 0; i < groups_.size(); ++i)
        tabs_->addTab(QString());
    for (int i = 0; i < groups_.size(); ++i)
        refreshGroup(i);
    tabs_->setCurrentIndex(groups_.isEmpty() ? -1 : 0);
    // Chosen by pointer and not by index 0, which can still be an old page waiting for its
    // deletion after ingest().
    if (!groups_.isEmpty())
        pages_->setCurrentWidget(groups_.first().page);
}

// Brings numbers, hint and tab text in line with the row count after a change. Places without a
// row are skipped, because makeRow() numbers them when they are made. A group A with three lines
// gets the tab text "A (3)".
void RaRegularWrite::refreshGroup(int group)
{
    Group& g = groups_[group];
    const int count = g.rows->count();
    for (int i = 0; i < count; ++i)
        if (auto* row = static_cast<RaRegularRow*>(g.rows->madeAt(i)))
            row->setNumber(i + 1);
    g.hint->setVisible(count == 0);
    // A newly appended group has no tab until rebuildTabs() runs, as when addWork() calls addRow()
    // first.
    if (group < tabs_->count())
        tabs_->setTabText(group, QStringLiteral("%1 (%2)").arg(g.name).arg(count));
}

// Stores the blank line before appending its place, then makes the row at once so it can be
// returned. An index outside the groups adds nothing and returns null.
RaRegularRow* RaRegularWrite::addRow(int group)
{
    if (group < 0 || group >= groups_.size())
        return nullptr;
    Group& g = groups_[group];
    g.lines << RaRegularItem{};
    g.rows->append();
    auto* row = static_cast<RaRegularRow*>(g.rows->rowAt(g.rows->count() - 1));
    refreshGroup(group);
    return row;
}

// Compares pointers through madeAt(), so the search itself creates no rows.
std::pair<int, int> RaRegularWrite::placeOfRow(const RaRegularRow* row) const
{
    for (int g = 0; g < groups_.size(); ++g)
        for (int i = 0; i < groups_.at(g).rows->count(); ++i)
            if (groups_.at(g).rows->madeAt(i) == row)
                return {g, i};
    return {-1, -1};
}

void RaRegularWrite::removeRow(RaRegularRow* row)
{
    const auto [group, index] = placeOfRow(row);
    if (group < 0)
        return;
    // The stored line and the place go together. Removing just one would pair each later place
    // with the wrong line.
    groups_[group].lines.removeAt(index);
    groups_[group].rows->removeAt(index);
    refreshGroup(group);
}

void RaRegularWrite::addWork(const QString& typed)
{
    const QString name = typed.trimmed();
    if (name.isEmpty())
        return;
    // Compared after trimming and with case, so "Form" and "form" count as two groups.
    if (groupNames().contains(name)) {
        Toast::show(this, QStringLiteral("이미 있는 공종입니다."));
        return;
    }
    appendGroup(name);
    const int group = int(groups_.size()) - 1;
    addRow(group);
    rebuildTabs();
}

void RaRegularWrite::askWork()
{
    if (const std::optional<QString> name =
            RaNameDialog::ask(this, QStringLiteral("공종 추가"), QStringLiteral("공종명"), QStringLiteral("추가")))
        addWork(*name);
}

void RaRegularWrite::pickAssessedDate()
{
    const QDate initial = assessedAt_.value_or(Clock::instance().today());
    // The choice is limited to 2000-01-01 through 2100-01-01. When no date comes back, the present
    // one stays.
    if (const std::optional<QDate> chosen = pickDate(this, initial, QDate(2000, 1, 1), QDate(2100, 1, 1)))
        setAssessedAt(*chosen);
}

// A new document has an empty id here until one is created. An existing record keeps its own site
// id, while the name is taken from the site the editor was opened with. A year that does not parse
// is passed on as none.
RaRegular RaRegularWrite::currentHeader() const
{
    RaRegular header;
    header.id = docId().value_or(QString());
    header.siteId = record_ ? record_->siteId : std::optional(site().id);
    header.siteName = site().name;
    header.year = yearOf(year_->text());
    header.assessedAt = assessedAt_;
    return header;
}

QList<RaRegularItem> RaRegularWrite::collectLines() const
{
    QList<RaRegularItem> lines;
    for (int g = 0; g < groups_.size(); ++g) {
        const QString& name = groups_.at(g).name;
        for (int i = 0; i < rowCount(g); ++i) {
            const RaRegularItem typed = typedLine(g, i);
            const std::optional<QString> sub = RaKit::trimmedOrNull(*typed.subWork);
            const std::optional<QString> measure = RaKit::trimmedOrNull(*typed.measure);
            const QString hazard = typed.hazard.trimmed();
            // Owner, checker, accident type and scores do not keep a line on their own: a row with
            // just an owner is left out, and so is an untouched blank one.
            if (!sub && hazard.isEmpty() && !measure)
                continue;
            RaRegularItem line;
            // Undoes groupNameOf(): the placeholder name is for display and is stored as no work
            // type.
            line.repWork = name == unassignedGroup ? std::nullopt : std::optional(name);
            line.subWork = sub;
            line.hazard = hazard;
            line.accidentType = RaKit::trimmedOrNull(*typed.accidentType);
            line.frequency = typed.frequency;
            line.severity = typed.severity;
            line.measure = measure;
            line.owner = RaKit::trimmedOrNull(*typed.owner);
            line.checker = RaKit::trimmedOrNull(*typed.checker);
            // Runs on across groups and skips the lines left out: two kept lines in the first
            // group get 0 and 1, and the second group starts at 2.
            line.sortOrder = int(lines.size());
            lines << line;
        }
    }
    return lines;
}

// Takes header, values and lines from the form first and captures copies, so the write does not
// read the widgets and later typing cannot alter it.
void RaRegularWrite::saveRegular()
{
    const RaRegular header = currentHeader();
    // A missing year is written as an explicit null, whereas a missing date leaves its key out
    // altogether.
    QJsonObject values{{QStringLiteral("site_name"), site().name},
                       {QStringLiteral("year"), header.year ? QJsonValue(*header.year) : QJsonValue()}};
    if (header.assessedAt)
        values.insert(QStringLiteral("assessed_at"), header.assessedAt->toString(RaKit::dayFormat));
    const QList<RaRegularItem> lines = collectLines();
    save(
        [header, values, lines](DocumentId& id) {
            RiskAssessmentService::saveRegular([&id](const auto& create) { return id.ensure(create); }, header, values,
                                               lines);
        },
        [this] { leaveSaying(QStringLiteral("저장 완료")); });
}

} // namespace veltaro

#include "moc_ra_regular_write.cpp"
