/*
 * Edits one daily safety check: basic data, lines taken from the day's TBM log, freely typed
 * lines, remarks and two approvals. The constructor builds the widgets and shows what the log
 * itself holds, then a background read brings the lines, the TBM hazards and the site's approval
 * settings, which fill() puts in place. Line rows live in two lists, one per group, and
 * refreshCounts must follow a change to either. Saving, printing and the PDF work on a snapshot of
 * the form. tbmRead_ numbers the later TBM reads so that an outdated answer is dropped.
 */
#include "desktop/screens/daily/daily_check_write.h"

#include "desktop/widgets/cost/seal_cell.h"
#include "desktop/widgets/daily/daily_form_parts.h"
#include "desktop/widgets/daily/result_chips.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/optional_text.h"
#include "models/daily/daily_check.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "services/daily/daily_check_pdf.h"
#include "services/kit/ensure_id.h"
#include "services/sites/site_approval_settings_service.h"
#include "theme/theme_roles.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/growing_text_edit.h"
#include "widgets/style_release.h"
#include "widgets/toast.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
using DailyForm::labelCell;
constexpr int kFormMaxWidth = 820;
// The widths below are shared by the table's head and its rows; changing one in a single place
// would push the columns out of line.
constexpr int kLabelWidth = 96;
constexpr int kResultWidth = 120;
constexpr int kRemoveWidth = 36;
constexpr int kLineMinHeight = 40;
const QDate kFirstDay(2000, 1, 1);
const QDate kLastDay(2100, 1, 1);

// A bordered cell of the items table around an input, which keeps its own height.
QFrame* cellAround(QWidget* inner)
{
    auto* cell = new QFrame;
    setRole(cell, "dailyCheckCell");
    // The content's width is ignored so that the stretch factor alone sizes the cell. Otherwise a
    // long text would widen its own row and the columns would no longer meet.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(inner, 0, Qt::AlignVCenter);
    return cell;
}

// A head cell of the items table that shares the rest of the width by `stretch`.
QLabel* flexibleHead(const QString& text)
{
    QLabel* head = styledLabel(text, "dailyGridHead");
    head->setAlignment(Qt::AlignCenter);
    head->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return head;
}

QHBoxLayout* tightRow(QWidget* host)
{
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    return row;
}

// What "이전 내용 복사" reads: the site's newest other check, its lines and today's TBM.
struct CopySource {
    // Empty when the site has no other check; the two members below then keep their defaults, and
    // the form is left as it was.
    std::optional<DailyCheckLog> log;
    QList<DailyCheckItem> items;
    TbmHazards tbm;
};
} // namespace

// ---- DailyCheckLineRow ----

DailyCheckLineRow::DailyCheckLineRow(bool tbm, const DailyCheckLine& line, QWidget* parent) : QWidget(parent), tbm_(tbm)
{
    QHBoxLayout* row = tightRow(this);
    // A TBM line shows its label as fixed text and a typed line has an editable one. Exactly one
    // of labelView_ and labelEdit_ is set, and line() relies on that.
    if (tbm) {
        labelView_ = styledLabel(line.label, "dailyCheckTbmLabel");
        labelView_->setAlignment(Qt::AlignCenter);
        labelView_->setWordWrap(true);
        labelView_->setMinimumHeight(kLineMinHeight);
        labelView_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        row->addWidget(labelView_, 5);
    } else {
        labelEdit_ = new GrowingTextEdit(QStringLiteral("점검 항목 입력"), kLineMinHeight);
        setRole(labelEdit_, "dailyCheckInput");
        labelEdit_->setText(line.label);
        row->addWidget(cellAround(labelEdit_), 5);
    }
    chips_ = new ResultChips(line.result);
    setRole(chips_, "dailyCheckCell");
    chips_->setFixedWidth(kResultWidth);
    // The row passes the change on; the counts are kept by the owning form.
    connect(chips_, &ResultChips::changed, this, &DailyCheckLineRow::resultChanged);
    row->addWidget(chips_);
    note_ = new GrowingTextEdit({}, kLineMinHeight, 2);
    setRole(note_, "dailyCheckInput");
    note_->setText(line.note);
    row->addWidget(cellAround(note_), 4);
    // A TBM line cannot be removed one by one, but a blank of the same width holds the column so
    // that both kinds of row line up.
    if (tbm) {
        auto* blank = new QFrame;
        setRole(blank, "dailyCheckCell");
        blank->setFixedWidth(kRemoveWidth);
        row->addWidget(blank);
    } else {
        remove_ = new QToolButton;
        remove_->setText(QStringLiteral("×"));
        remove_->setToolTip(QStringLiteral("삭제"));
        keepOffTypingPath(remove_);
        remove_->setCursor(Qt::PointingHandCursor);
        setRole(remove_, "dailyGridRemove");
        remove_->setFixedWidth(kRemoveWidth);
        remove_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        // The row does not delete itself. It asks the form, which must first take it out of its
        // list.
        connect(remove_, &QToolButton::clicked, this, &DailyCheckLineRow::removeRequested);
        row->addWidget(remove_);
    }
}

DailyCheckLine DailyCheckLineRow::line() const
{
    // Texts are returned as typed; trimming is left to collectItems and collectTemplate.
    return {labelView_ ? labelView_->text() : labelEdit_->text(), chips_->result(), note_->text()};
}

// ---- DailyCheckWrite ----

DailyCheckWrite::DailyCheckWrite(const Site& site, std::optional<DailyCheckLog> log, std::function<void()> onClose,
                                 QWidget* parent)
    : DocEditor(site, log ? std::optional(log->id) : std::nullopt, std::move(onClose), parent), log_(std::move(log)),
      date_(log_ && log_->checkDate ? *log_->checkDate : Clock::instance().today())
{
    writesTo(DailyCheckLog::table);
    // The three buttons are created before buildHeader receives their pointers.
    copyButton_ = outlinedButton(QStringLiteral("folder_copy"), QStringLiteral("이전 내용 복사"));
    pdfButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    connect(copyButton_, &QPushButton::clicked, this, [this] { copyPrevious(); });
    connect(pdfButton_, &QPushButton::clicked, this, [this] { downloadPdf(); });
    connect(printButton_, &QPushButton::clicked, this, [this] { printCheck(); });

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 0);
    column->addWidget(buildHeader(log_ ? QStringLiteral("일일안전 및 순회점검일지 수정")
                                       : QStringLiteral("일일안전 및 순회점검일지 작성"),
                                  {copyButton_, pdfButton_, printButton_}, [this] { saveCheck(); }));
    // buildForm creates the input widgets, so it has to run before the log's values are set below.
    column->addWidget(plainScrollArea(buildForm()), 1);
    setContent(page);

    // These values come with the log and can be shown without waiting. The check's lines are not
    // part of it and arrive with the read that follows.
    if (log_) {
        time_->setText(log_->checkTime.value_or(QString()));
        weather_->setText(log_->weather.value_or(QString()));
        remarks_->setText(log_->remarks.value_or(QString()));
        safetyName_->setText(log_->approverSafetyName.value_or(QString()));
        managerName_->setText(log_->approverManagerName.value_or(QString()));
        safetySeal_->setValue(log_->sealSafety);
        managerSeal_->setValue(log_->sealManager);
    }
    // The read gets its site, date and id as copies, so it can run away from the GUI thread. A
    // stored check reads its own lines, while a new one reads the site's template.
    loadOnOpen<DailyCheckOpening>(
        // The three reads at once: one round trip.
        [id = docId(), siteId = this->site().id, day = date_] {
            DailyCheckOpening opening;
            // Each read catches its own failure, so one that fails does not cost the results of
            // the others. The parts write to separate members and variables, and runTogether has
            // to finish them before the locals go out of scope.
            std::exception_ptr linesError;
            std::exception_ptr tbmError;
            runTogether({[&] {
                             try {
                                 if (id)
                                     opening.items = DailyCheckService::listItems(*id);
                                 else
                                     opening.templates = DailyCheckService::listTemplate(siteId);
                                 // Set after the read, which lets fill() tell an empty result from
                                 // a failed one.
                                 opening.linesRead = true;
                             } catch (...) {
                                 linesError = std::current_exception();
                             }
                         },
                         [&] {
                             try {
                                 opening.tbm = DailyCheckService::tbmHazardsOfDay(siteId, day);
                                 opening.tbmRead = true;
                             } catch (...) {
                                 tbmError = std::current_exception();
                             }
                         },
                         [&] {
                             try {
                                 // Approval settings are only a convenience for filling blanks, so
                                 // a failure here is not reported.
                                 opening.approval = SiteApprovalSettingsService::get(siteId);
                             } catch (const std::exception&) {
                                 // Names and seals stay as they are.
                             }
                         }});
            // One error is reported at most; when both reads fail, the one for the lines wins.
            opening.error = linesError ? linesError : tbmError;
            return opening;
        },
        [this](DailyCheckOpening opening) { fill(opening); });
}

QWidget* DailyCheckWrite::buildForm()
{
    auto* form = new QWidget;
    // Kept so that setBusy can switch off the inputs without the header buttons.
    form_ = form;
    form->setMaximumWidth(kFormMaxWidth);
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 16, 0, 24);
    column->setSpacing(14);
    column->addWidget(DailyForm::section(QStringLiteral("1. 기본 정보"), buildBasics()));

    counts_ = styledLabel({}, "dailyCheckCounts");
    column->addWidget(DailyForm::section(
        QStringLiteral("2. 순회점검 항목"), buildItems(),
        {counts_, DailyForm::bandButton(QStringLiteral("＋ 추가"), this, [this] { addTypedLine(); })}));

    QGridLayout* grid = nullptr;
    QFrame* remarksTable = DailyForm::gridFrame(&grid);
    remarks_ = new GrowingTextEdit({}, 52, 4);
    setRole(remarks_, "dailyGridText");
    grid->addWidget(remarks_, 0, 0);
    column->addWidget(DailyForm::section(QStringLiteral("3. 종합 특이사항"), remarksTable));
    column->addWidget(DailyForm::section(QStringLiteral("결재"), buildApproval()));
    column->addStretch(1);
    // Needs both counts_ and the TBM group, which exist from here on; it gives the label its first
    // text, with both counts at zero.
    refreshCounts();

    // The form takes nearly the whole width until it reaches its maximum, after which the two side
    // stretches share the rest. On 1000 pixels it stops at 820 and has 90 free on either side.
    auto* centre = new QWidget;
    QHBoxLayout* row = tightRow(centre);
    row->addStretch(1);
    row->addWidget(form, 100);
    row->addStretch(1);
    return centre;
}

QWidget* DailyCheckWrite::buildBasics()
{
    QGridLayout* grid = nullptr;
    QFrame* table = DailyForm::gridFrame(&grid);
    QLabel* siteName = styledLabel(site().name, "dailyGridValue");
    dateButton_ = new QPushButton;
    setRole(dateButton_, "dailyGridButton");
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, [this] { pickCheckDate(); });
    time_ = DailyForm::cellInput(QStringLiteral("예: 16:30"));
    weather_ = DailyForm::cellInput(QStringLiteral("맑음"));
    const QList<std::pair<QString, QWidget*>> cells{{QStringLiteral("현장명"), siteName},
                                                    {QStringLiteral("점검일자"), dateButton_},
                                                    {QStringLiteral("점검시간"), time_},
                                                    {QStringLiteral("날씨"), weather_}};
    // Two label and value pairs per grid row: entry 3, the weather, goes to row 1 with its label
    // in column 2 and its input in column 3.
    for (int i = 0; i < cells.size(); ++i) {
        grid->addWidget(labelCell(cells[i].first, kLabelWidth), i / 2, (i % 2) * 2);
        grid->addWidget(cells[i].second, i / 2, (i % 2) * 2 + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Puts the initial date on the button. setDate reads no TBM, so the opening read stays the one
    // that fetches it.
    setDate(date_);
    return table;
}

// Builds the category cell beside an empty column and returns that column's layout through
// `lines`, where appendLine later adds rows. The category cell grows with the rows next to it.
QWidget* DailyCheckWrite::group(const QString& name, bool tbm, QVBoxLayout** lines)
{
    auto* host = new QWidget;
    QHBoxLayout* row = tightRow(host);
    QLabel* category = styledLabel(name, "dailyCheckCategory");
    setRoleFlag(category, "tbm", tbm);
    category->setAlignment(Qt::AlignCenter);
    category->setWordWrap(true);
    category->setFixedWidth(kLabelWidth);
    category->setMinimumHeight(kLineMinHeight);
    row->addWidget(category);
    auto* column = new QWidget;
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    *lines = new QVBoxLayout(column);
    (*lines)->setContentsMargins(0, 0, 0, 0);
    (*lines)->setSpacing(0);
    row->addWidget(column, 1);
    return host;
}

QWidget* DailyCheckWrite::buildItems()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* table = new QFrame;
    setRole(table, "dailyGrid");
    auto* rows = new QVBoxLayout(table);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);

    auto* head = new QWidget;
    QHBoxLayout* heads = tightRow(head);
    // The head repeats the layout of a group with its rows: fixed widths of 96, 120 and 36, with
    // the rest split 5 to 4. Of 820 pixels, 568 remain, about 316 for the item and 252 for the
    // remark. A change here needs the same change in DailyCheckLineRow.
    heads->addWidget(labelCell(QStringLiteral("분류"), kLabelWidth));
    heads->addWidget(flexibleHead(QStringLiteral("점검 항목")), 5);
    heads->addWidget(labelCell(QStringLiteral("결과"), kResultWidth));
    heads->addWidget(flexibleHead(QStringLiteral("지적사항")), 4);
    heads->addWidget(labelCell({}, kRemoveWidth));
    rows->addWidget(head);
    tbmGroup_ = group(DailyCheck::tbmCategory, true, &tbmLines_);
    // Hidden until refreshCounts finds a TBM line, so a day without one shows no empty group.
    tbmGroup_->hide();
    rows->addWidget(tbmGroup_);
    rows->addWidget(group(DailyCheck::typedCategory, false, &typedLines_));
    column->addWidget(table);

    QLabel* note =
        styledLabel(QStringLiteral("※ 상단 「TBM 반영」 = 그날 TBM 일지의 위험요인·개선대책을 점검항목으로 반영. "
                                   "아래 「추가 점검」은 ＋추가로 자유 입력."),
                    "dailyCheckNote");
    note->setWordWrap(true);
    column->addWidget(note);
    return host;
}

QWidget* DailyCheckWrite::buildApproval()
{
    QGridLayout* grid = nullptr;
    QFrame* table = DailyForm::gridFrame(&grid);
    safetyName_ = DailyForm::cellInput(QStringLiteral("성명"));
    managerName_ = DailyForm::cellInput(QStringLiteral("성명"));
    safetySeal_ = new SealCell(nullptr, QStringLiteral("＋  직인 등록"));
    managerSeal_ = new SealCell(nullptr, QStringLiteral("＋  직인 등록"));
    const QList<std::tuple<QString, QLineEdit*, SealCell*>> lines{
        {QStringLiteral("안전관리자"), safetyName_, safetySeal_},
        {QStringLiteral("현장대리인"), managerName_, managerSeal_}};
    for (int i = 0; i < lines.size(); ++i) {
        const auto& [role, name, seal] = lines[i];
        grid->addWidget(labelCell(role, 150), i, 0);
        name->setAlignment(Qt::AlignCenter);
        // Lets the name field fill the height of its row, which the 58 pixel seal sets.
        name->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        grid->addWidget(name, i, 1);
        setRole(seal, "dailyCheckCell");
        seal->setFixedSize(220, 58);
        grid->addWidget(seal, i, 2);
    }
    grid->setColumnStretch(1, 1);
    return table;
}

// Receives the opening read on the GUI side and uses whichever parts succeeded. The stored values
// were already set by the constructor, so here the lines are replaced and the approvals merely
// completed.
void DailyCheckWrite::fill(const DailyCheckOpening& opening)
{
    if (opening.linesRead) {
        if (log_) {
            clearLines(true);
            clearLines(false);
            // The stored order is kept within each group, since a line is appended to the group
            // its item belongs to.
            for (const DailyCheckItem& item : opening.items)
                appendLine(item.isTbmLine(),
                           {item.label.value_or(QString()), item.result, item.note.value_or(QString())});
        } else {
            QList<DailyCheckLine> lines;
            // Seeded lines start without a result, so an untouched line does not count as good. A
            // line added by hand starts as good instead.
            for (const QString& label : seedLabels(opening.templates))
                lines << DailyCheckLine{label, std::nullopt, {}};
            setTypedLines(lines);
        }
    }
    if (opening.tbmRead) {
        // A stored check keeps its saved TBM lines, with their results and remarks, and takes only
        // the link to the day's log. A new check gets its lines from the hazards.
        if (log_)
            tbmLogId_ = opening.tbm.log ? std::optional(opening.tbm.log->id) : std::nullopt;
        else
            setTbmLines(opening.tbm);
    }
    if (opening.approval)
        applyApproval(*opening.approval);
    refreshCounts();
    // Reported last, after the parts that did arrive are in place.
    if (opening.error)
        failLoad(opening.error);
}

// Builds the starting labels of a new check: built-in items first, then the site's own, each
// trimmed and taken once. With built-in A and B and template rows " B ", "" and "C", the result is
// A, B, C.
QStringList DailyCheckWrite::seedLabels(const QList<DailyCheckTemplate>& templates)
{
    QStringList labels;
    QSet<QString> seen;
    const auto take = [&](const QString& text) {
        const QString label = text.trimmed();
        if (label.isEmpty() || seen.contains(label))
            return;
        seen.insert(label);
        labels << label;
    };
    for (const QString& item : DailyCheck::builtInItems())
        take(item);
    for (const DailyCheckTemplate& row : templates)
        take(row.label.value_or(QString()));
    return labels;
}

// Turns the rows into storable items with one running position across both groups. Two TBM lines
// followed by typed lines X, a blank one and Y give positions 0, 1, 2 and 3; the blank line uses
// up no number.
QList<DailyCheckItem> DailyCheckWrite::collectItems(const QList<DailyCheckLine>& tbmLines,
                                                    const QList<DailyCheckLine>& typedLines)
{
    QList<DailyCheckItem> items;
    int position = 0;
    for (const DailyCheckLine& line : tbmLines)
        items << DailyCheckItem{.category = DailyCheck::tbmCategory,
                                .label = noneIfEmpty(line.label),
                                .result = line.result,
                                .note = noneIfEmpty(line.note.trimmed()),
                                .sortOrder = position++};
    for (const DailyCheckLine& line : typedLines) {
        const QString label = line.label.trimmed();
        const QString note = line.note.trimmed();
        // A remark alone is enough to keep a typed line, and its label is then stored as none. A
        // chosen result alone is not.
        if (label.isEmpty() && note.isEmpty())
            continue;
        items << DailyCheckItem{.category = DailyCheck::typedCategory,
                                .label = noneIfEmpty(label),
                                .result = line.result,
                                .note = noneIfEmpty(note),
                                .sortOrder = position++};
    }
    return items;
}

// Collects the typed labels as the site's template, without results or remarks. The position is
// the number of labels kept so far, so X, a blank line and Y get 0 and 1. Repeated labels are kept
// here; seedLabels drops them when they are read back.
QList<DailyCheckTemplate> DailyCheckWrite::collectTemplate(const QString& siteId,
                                                           const QList<DailyCheckLine>& typedLines)
{
    QList<DailyCheckTemplate> templates;
    for (const DailyCheckLine& line : typedLines)
        if (const QString label = line.label.trimmed(); !label.isEmpty())
            templates << DailyCheckTemplate{.siteId = siteId,
                                            .category = DailyCheck::typedCategory,
                                            .label = label,
                                            .sortOrder = int(templates.size())};
    return templates;
}

// An update sends the same values as an insert except the site, so saving an existing check cannot
// move it to another site.
QJsonObject DailyCheckWrite::updateValues(const DailyCheckLog& log)
{
    QJsonObject values = log.toInsert();
    values.remove(QStringLiteral("site_id"));
    return values;
}

QList<DailyCheckLine> DailyCheckWrite::tbmLines() const
{
    QList<DailyCheckLine> lines;
    for (const DailyCheckLineRow* row : tbmRows_)
        lines << row->line();
    return lines;
}

QList<DailyCheckLine> DailyCheckWrite::typedLines() const
{
    QList<DailyCheckLine> lines;
    for (const DailyCheckLineRow* row : typedRows_)
        lines << row->line();
    return lines;
}

int DailyCheckWrite::countOf(const QString& result) const
{
    int count = 0;
    // A line without a result matches neither value: good, good and none count as 2 good and 0
    // bad.
    for (const QList<DailyCheckLineRow*>& rows : {tbmRows_, typedRows_})
        for (const DailyCheckLineRow* row : rows)
            count += row->chips()->result() == result;
    return count;
}

// Reads the widgets into a log. Time, weather and remarks are stored as empty text when blank,
// whereas a blank approver name is stored as none. The id is empty while the check has not been
// stored.
DailyCheckLog DailyCheckWrite::currentLog() const
{
    return {.id = docId().value_or(QString()),
            .siteId = site().id,
            .siteName = site().name,
            .checkDate = date_,
            .checkTime = time_->text().trimmed(),
            .weather = weather_->text().trimmed(),
            .tbmLogId = tbmLogId_,
            .remarks = remarks_->text().trimmed(),
            .approverSafetyName = noneIfEmpty(safetyName_->text().trimmed()),
            .approverManagerName = noneIfEmpty(managerName_->text().trimmed()),
            .sealSafety = safetySeal_->value(),
            .sealManager = managerSeal_->value()};
}

// Keeps date_ and the button's text in step, so the date should change only through here. It does
// not reload the TBM lines; callers see to that.
void DailyCheckWrite::setDate(const QDate& day)
{
    date_ = day;
    dateButton_->setText(day.toString(QStringLiteral("yyyy-MM-dd")));
}

// Fills only what is still blank, so a name or seal from the log, or one entered before the read
// came back, stays. A name of spaces counts as blank, and an empty seal in the settings is not
// applied.
void DailyCheckWrite::applyApproval(const SiteApprovalSettings& settings)
{
    if (safetyName_->text().trimmed().isEmpty())
        safetyName_->setText(settings.safetyName);
    if (managerName_->text().trimmed().isEmpty())
        managerName_->setText(settings.managerName);
    if (!safetySeal_->value() && settings.safetySeal && !settings.safetySeal->isEmpty())
        safetySeal_->setValue(settings.safetySeal);
    if (!managerSeal_->value() && settings.managerSeal && !settings.managerSeal->isEmpty())
        managerSeal_->setValue(settings.managerSeal);
}

// Replaces the link to the TBM log together with its lines, so that both describe the same day.
// Lines start as good with no remark, and what was entered on the previous TBM lines is lost.
// Without pairs the group disappears again.
void DailyCheckWrite::setTbmLines(const TbmHazards& hazards)
{
    tbmLogId_ = hazards.log ? std::optional(hazards.log->id) : std::nullopt;
    clearLines(true);
    for (const TbmPair& pair : hazards.pairs)
        appendLine(true, {DailyCheck::tbmLineLabel(pair), DailyCheck::good, {}});
    refreshCounts();
}

void DailyCheckWrite::setTypedLines(const QList<DailyCheckLine>& lines)
{
    clearLines(false);
    // Counts are refreshed once after the loop, since appendLine does not do it.
    for (const DailyCheckLine& line : lines)
        appendLine(false, line);
    refreshCounts();
}

// Adds a row to the list and to the layout of its group; the two must hold the same rows in the
// same order. The caller has to refresh the counts afterwards.
DailyCheckLineRow* DailyCheckWrite::appendLine(bool tbm, const DailyCheckLine& line)
{
    auto* row = new DailyCheckLineRow(tbm, line);
    connect(row, &DailyCheckLineRow::resultChanged, this, [this] { refreshCounts(); });
    if (tbm) {
        tbmRows_ << row;
        tbmLines_->addWidget(row);
    } else {
        // The index is looked up at the click, not stored, because removing an earlier line shifts
        // the ones behind it.
        connect(row, &DailyCheckLineRow::removeRequested, this,
                [this, row] { removeTypedLine(int(typedRows_.indexOf(row))); });
        typedRows_ << row;
        typedLines_->addWidget(row);
    }
    return row;
}

// Discards the rows and empties the list in one go, so that no pointer to a discarded row is left
// for tbmLines, typedLines or countOf.
void DailyCheckWrite::clearLines(bool tbm)
{
    QList<DailyCheckLineRow*>& rows = tbm ? tbmRows_ : typedRows_;
    for (DailyCheckLineRow* row : std::as_const(rows))
        discardPart(row);
    rows.clear();
}

// Updates the counts and also the visibility of the TBM group, so it is needed even when a change
// leaves the numbers as they were.
void DailyCheckWrite::refreshCounts()
{
    counts_->setText(QStringLiteral("양호 %1 · 불량 %2").arg(goodCount()).arg(badCount()));
    tbmGroup_->setVisible(!tbmRows_.isEmpty());
}

void DailyCheckWrite::addTypedLine()
{
    DailyCheckLineRow* row = appendLine(false, {{}, DailyCheck::good, {}});
    refreshCounts();
    // Puts the cursor in the new line so that its item can be typed at once.
    row->labelEdit()->setFocus();
}

void DailyCheckWrite::removeTypedLine(int index)
{
    // indexOf gives -1 for a row that is no longer listed, and such a request is ignored.
    if (index < 0 || index >= typedRows_.size())
        return;
    // Taken out of the list before it is discarded, so the refresh that follows no longer counts
    // it.
    DailyCheckLineRow* row = typedRows_.takeAt(index);
    discardPart(row);
    refreshCounts();
}

void DailyCheckWrite::pickCheckDate()
{
    const std::optional<QDate> picked = pickDate(this, date_, kFirstDay, kLastDay);
    // A cancelled picker leaves the date and the TBM lines untouched.
    if (!picked)
        return;
    setDate(*picked);
    // Numbers this read so that only the newest answer is used. If a first pick starts read 1 and
    // a second one read 2, the answer of read 1 finds tbmRead_ at 2 and is dropped, even when it
    // arrives last.
    const int read = ++tbmRead_;
    runAsync(
        this, [siteId = site().id, day = *picked] { return DailyCheckService::tbmHazardsOfDay(siteId, day); },
        [this, read](const TbmHazards& hazards) {
            if (read == tbmRead_)
                setTbmLines(hazards);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("불러오기"), error); });
}

// The form is read now and the returned function works on the copies, so it can run later without
// touching widgets. The PDF shows the form as it stands, saved or not.
std::function<QByteArray()> DailyCheckWrite::pdfOfForm() const
{
    return [log = currentLog(), items = currentItems()] { return DailyCheckPdf::buildBytes(log, items); };
}

void DailyCheckWrite::saveCheck()
{
    // Log, lines and template are collected here, before the write starts, so the write does not
    // depend on the widgets. The typed labels go along as the template from which the site's next
    // new check is seeded.
    save(
        [log = currentLog(), items = currentItems(),
         templates = collectTemplate(site().id, typedLines())](DocumentId& id) {
            // Creation goes through the DocumentId passed in, so the id of a new check ends up
            // with the editor and not just inside the service.
            DailyCheckService::save([&id](const auto& create) { return id.ensure(create); }, log, updateValues(log),
                                    items, templates);
        },
        [this] { leaveSaying(QStringLiteral("저장 완료")); });
}

void DailyCheckWrite::printCheck()
{
    DocOutput::print(this, pdfOfForm(), {},
                     [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

void DailyCheckWrite::downloadPdf()
{
    DocOutput::saveToChosenFolder(
        this, pdfOfForm(), DailyCheckPdf::fileName(currentLog()),
        [this](std::optional<QString> path) {
            // Without a path there is no file to name, so no message appears.
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
}

// Switches the form and the copy button together; copyPrevious relies on this so that nothing is
// typed into fields it is about to overwrite.
void DailyCheckWrite::setBusy(bool busy)
{
    if (form_)
        form_->setEnabled(!busy);
    copyButton_->setEnabled(!busy);
}

// Loads the newest other check of the site into this form as a draft dated today. Nothing is
// stored until the user saves. The reads run in the background, and the widgets change only once
// they have all succeeded.
void DailyCheckWrite::copyPrevious()
{
    if (!ConfirmDialog::ask(
            this, QStringLiteral("이전 내용 복사"),
            QStringLiteral("같은 현장의 직전 저장 일지 내용(점검시간·날씨·점검항목·종합특이사항)을 불러옵니다.\n"
                           "현재 입력 중인 내용은 덮어써집니다. 계속할까요?"),
            QStringLiteral("복사"), ConfirmDialog::Action::primary))
        return;
    setBusy(true);
    // Taken once and used for both the TBM read and the form's date, so the two agree even if
    // midnight passes in between.
    const QDate today = Clock::instance().today();
    // Raising the number here makes the answer of a date pick still under way count as outdated.
    const int read = ++tbmRead_;
    runAsync(
        this,
        [siteId = site().id, ownId = docId(), today] {
            CopySource source;
            for (const DailyCheckLog& log : DailyCheckService::listLogs(siteId)) {
                // An already stored check is itself in the site's list and must not be copied onto
                // itself. The first remaining entry is used, so the result depends on the order
                // listLogs returns.
                if (ownId && log.id == *ownId)
                    continue;
                source.log = log;
                break;
            }
            if (source.log) {
                source.items = DailyCheckService::listItems(source.log->id);
                // Read for today and not for the source's date, because the copied check becomes
                // today's.
                source.tbm = DailyCheckService::tbmHazardsOfDay(siteId, today);
            }
            return source;
        },
        [this, today, read](const CopySource& source) {
            setBusy(false);
            // With nothing to copy, the form keeps what was typed.
            if (!source.log) {
                Toast::show(this, QStringLiteral("복사할 이전 일지가 없습니다."));
                return;
            }
            time_->setText(source.log->checkTime.value_or(QString()));
            weather_->setText(source.log->weather.value_or(QString()));
            remarks_->setText(source.log->remarks.value_or(QString()));
            // Only the labels of typed lines are taken. Results and remarks start empty because
            // they belong to the earlier inspection, and the old TBM lines give way to today's.
            QList<DailyCheckLine> lines;
            for (const DailyCheckItem& item : source.items)
                if (!item.isTbmLine())
                    lines << DailyCheckLine{item.label.value_or(QString()), std::nullopt, {}};
            setTypedLines(lines);
            setDate(today);
            // The seals are cleared, as they stood for the content that has just been replaced;
            // the approver names stay.
            safetySeal_->setValue(std::nullopt);
            managerSeal_->setValue(std::nullopt);
            // Applied only if no newer TBM read has started since, by the same rule as in
            // pickCheckDate.
            if (read == tbmRead_)
                setTbmLines(source.tbm);
            Toast::show(this, QStringLiteral("직전 일지 내용을 불러왔습니다."));
        },
        [this](std::exception_ptr error) {
            // The inputs must be released on failure too, or the form would stay locked.
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("복사"), error);
        });
}

} // namespace veltaro

#include "moc_daily_check_write.cpp"
