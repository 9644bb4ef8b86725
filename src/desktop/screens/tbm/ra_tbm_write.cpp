/*
 * Edits one TBM log, from building the form to saving it with its pairs, potentials, attendees and
 * photo captions. Stored values enter through fill() and fillChildren() and leave through
 * currentForm(), whose result persist() passes to TbmService::save(). The date and the two
 * signatures live in members beside the widgets that show them, so both must change together.
 * Stored rows beyond the form's fixed number are held aside and written back on save. Printing and
 * downloading fetch the PDF at the handed log's address and do not render the form.
 */
#include "desktop/screens/tbm/ra_tbm_write.h"

#include "desktop/screens/tbm/tbm_editor_dialogs.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_copy_dialog.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/header_fold.h"
#include "desktop/widgets/kit/optional_text.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "desktop/widgets/risk/susi_pick_dialog.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/risk/ra_line_items.h"
#include "models/sites/site.h"
#include "models/tbm/tbm.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/tbm/ra_tbm_pdf.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "utils/responsive.h"
#include "widgets/date_picker.h"
#include "widgets/growing_text_edit.h"
#include "widgets/print_output.h"
#include "widgets/svg_icon.h"
#include "widgets/tight_layout.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <stdexcept>

namespace veltaro {

namespace {
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
constexpr int kLabelWidth = 96;
constexpr int kNumberWidth = 44;

// These keys tie each line edit to its log value. Each must be registered in fields_ by
// buildBasicInfo(), because fill(), currentLog() and arrangeBasicInfo() use what the lookup
// returns without testing it for null.
const QString kWorkCompany = QStringLiteral("work_company");
const QString kWorkName = QStringLiteral("work_name");
const QString kLocation = QStringLiteral("location");
const QString kExecTime = QStringLiteral("exec_time");
const QString kLeaderName = QStringLiteral("leader_name");
const QString kWorkerRepName = QStringLiteral("worker_rep_name");

// An empty id is treated like no log at all, so DocEditor receives an id only when there is one to
// refer to.
std::optional<QString> storedId(const std::optional<TbmLog>& log)
{
    return log && !log->id.isEmpty() ? std::optional<QString>(log->id) : std::nullopt;
}

QLabel* labelCell(const QString& text, int width = kLabelWidth)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    // A width of 0 leaves the cell free to stretch, which the column headings over the text cells
    // need to line up with them.
    if (width > 0)
        label->setFixedWidth(width);
    label->setMinimumHeight(40);
    setRole(label, "tbmLabelCell");
    return label;
}

QLabel* numberCell(const QString& text) { return labelCell(text, kNumberWidth); }

QWidget* sectionBand(const QString& title, const QList<QWidget*>& buttons = {})
{
    auto* band = new QWidget;
    band->setAttribute(Qt::WA_StyledBackground);
    band->setObjectName(QStringLiteral("tbmSectionBand"));
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(10, 6, 10, 6);
    row->addWidget(styledLabel(title, "tbmSectionTitle"));
    row->addStretch(1);
    for (QWidget* button : buttons)
        row->addWidget(button);
    return band;
}

QPushButton* bandButton(const QString& label)
{
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "attendeeImport"); // the section band's buttons look like the attendee imports
    return button;
}

// Each pair is a cell and its stretch. Stretch 0 keeps a label at its own width, and the others
// share the rest in proportion: 3 and 2 give a name three fifths and a signature two fifths.
// Adding a cell that already sits in another line moves it here, which arrangeBasicInfo() relies
// on.
QWidget* hbox(const QList<QPair<QWidget*, int>>& cells)
{
    auto* line = new QWidget;
    auto* row = tightRow(line);
    for (const auto& [cell, stretch] : cells)
        row->addWidget(cell, stretch);
    return line;
}

std::runtime_error httpStatusError(int status)
{
    return std::runtime_error(QStringLiteral("HTTP %1").arg(status).toStdString());
}
} // namespace

// The base class is initialised before handed_, so storedId() reads the log before it is moved
// from.
RaTbmWrite::RaTbmWrite(const Site& site, std::optional<TbmLog> log, std::function<void()> onClose, QWidget* parent)
    : DocEditor(site, storedId(log), std::move(onClose), parent), handed_(std::move(log))
{
    writesTo(TbmLog::table);
    // A handed log without a date also gets today, and the next save writes that date.
    date_ = handed_ && handed_->tbmDate ? *handed_->tbmDate : Clock::instance().today();
    // The signatures must be in their members before fill() runs, because fill() draws the cells
    // from the members and not from the log.
    if (handed_) {
        leaderSignature_ = handed_->leaderSign;
        workerRepSignature_ = handed_->workerRepSign;
    }

    auto* page = new QWidget;
    QVBoxLayout* column = tightColumn(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    // Copying is offered only while writing a new log. For a handed log the pointer stays null, so
    // each later use has to test it.
    copyButton_ = handed_ ? nullptr : outlinedButton(QStringLiteral("folder_copy"), QStringLiteral("복사"));
    downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    tempSaveButton_ = outlinedButton(QStringLiteral("save"), QStringLiteral("임시저장"));
    moreButton_ = outlinedButton(QStringLiteral("expand_more"), QStringLiteral("더보기"));
    fold_ = new HeaderFold(moreButton_, {copyButton_, downloadButton_, printButton_, tempSaveButton_},
                           HeaderFold::defaultWideWidth, this);
    if (copyButton_)
        connect(copyButton_, &QPushButton::clicked, this, &RaTbmWrite::copyFrom);
    connect(downloadButton_, &QPushButton::clicked, this, &RaTbmWrite::downloadPdf);
    connect(printButton_, &QPushButton::clicked, this, &RaTbmWrite::print);
    connect(tempSaveButton_, &QPushButton::clicked, this, &RaTbmWrite::tempSave);
    // "PDF 공유하기" needs a share sheet, which this desktop does not have.
    QList<QPushButton*> actions;
    if (copyButton_)
        actions << copyButton_;
    actions << downloadButton_ << printButton_ << tempSaveButton_ << moreButton_;
    header_ = buildHeader(QStringLiteral("TBM 일지 작성"), actions, [this] { saveLog(); });
    column->addWidget(header_);

    pages_ = new QStackedWidget;
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(buildFormPage());
    pages_->addWidget(scroll);
    column->addWidget(pages_, 1);
    // The two captions follow the indexes showPage() expects: 0 is the form and 1 the photo sheet.
    nav_ = new ShcPageNav(0, [this](int index) { showPage(index); },
                          {QStringLiteral("TBM 일지"), QStringLiteral("사진대지")});
    column->addWidget(nav_);
    setContent(page);
    fold_->watch(header_);

    // A handed log shows its own texts at once, with an empty attendee table until its children
    // have been loaded. The early return keeps this path from creating a second row.
    if (handed_) {
        fill(*handed_);
        attendees_->fill({});
        loadOnOpen<TbmChildren>([id = handed_->id] { return TbmService::children(id); },
                                [this](TbmChildren children) { fillChildren(children, true); });
        return;
    }
    fill(TbmLog{});
    attendees_->fill({});
    // The draft is read from the form after fill(), so it carries today's date and blank texts.
    // The id is drawn once, when the closure is made, so running the closure again would reuse the
    // same id.
    createOnOpen([draft = currentLog(true), id = newRowId()] { return TbmService::createLog(draft, id).id; }, {});
}

// ---- building the form ----

QWidget* RaTbmWrite::buildFormPage()
{
    auto* outer = new QWidget;
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(0, 8, 0, 16);
    auto* form = new QWidget;
    // Kept so that fitWindow() can cap the form's width without touching the scrolled widget
    // around it.
    form_ = form;
    QVBoxLayout* column = tightColumn(form);
    column->setSpacing(10);

    auto* title = new QWidget;
    auto* titleRow = new QHBoxLayout(title);
    titleRow->addStretch(1);
    titleRow->addWidget(styledLabel(QStringLiteral("T B M 일 지"), "tbmHeading"));
    titleRow->addWidget(styledLabel(QStringLiteral("Tool Box Meeting"), "tbmSubheading"), 0, Qt::AlignBottom);
    titleRow->addStretch(1);
    title->setAttribute(Qt::WA_StyledBackground);
    title->setObjectName(QStringLiteral("tbmTitleBand"));
    column->addWidget(title);
    column->addWidget(buildBasicInfo());
    column->addWidget(buildPairs());
    column->addWidget(buildPotentials());
    column->addWidget(buildAttendees());
    column->addWidget(buildNotice());
    column->addStretch(1);
    // The form has the only non-zero stretch, so it takes the width first. Once it reaches the
    // maximum set by fitWindow(), the two side stretches share what is left and keep it centred.
    centre->addStretch(0);
    centre->addWidget(form, 1);
    centre->addStretch(0);
    return outer;
}

QWidget* RaTbmWrite::buildBasicInfo()
{
    // Makes a line edit and registers it under its key, but places it nowhere. arrangeBasicInfo()
    // puts it into a line later.
    const auto input = [this](const QString& column, const QString& hint = {}) {
        auto* field = new QLineEdit;
        field->setPlaceholderText(hint);
        field->setMinimumHeight(40);
        setRole(field, "tbmCell");
        fields_.append({column, field});
        return field;
    };
    siteName_ = new QLabel(site().name);
    siteName_->setMinimumHeight(40);
    setRole(siteName_, "tbmCell");
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 18), {});
    dateButton_->setCursor(Qt::PointingHandCursor);
    dateButton_->setMinimumHeight(40);
    setRole(dateButton_, "tbmCell");
    connect(dateButton_, &QPushButton::clicked, this, &RaTbmWrite::pickTbmDate);
    leaderSign_ = new SignatureCell([this] { captureLeaderSign(); });
    workerRepSign_ = new SignatureCell([this] { captureWorkerRepSign(); });
    focusHazard_ = new GrowingTextEdit(QStringLiteral("중점 위험요인"));
    setRole(focusHazard_, "tbmCell");
    // All six edits must exist before arrangeBasicInfo() is called below, since it finds them
    // through fields_.
    for (const auto& [column, hint] : {std::pair{kWorkCompany, QString()},
                                       {kWorkName, QString()},
                                       {kLocation, QString()},
                                       {kExecTime, QString()},
                                       {kLeaderName, QStringLiteral("성명")},
                                       {kWorkerRepName, QStringLiteral("성명")}})
        input(column, hint);

    auto* host = new QWidget;
    QVBoxLayout* column = tightColumn(host);
    column->addWidget(sectionBand(QStringLiteral("1. 기본 정보")));
    basicLines_ = new QWidget;
    column->addWidget(basicLines_);
    column->addWidget(hbox({{labelCell(QStringLiteral("중점 위험요인")), 0}, {focusHazard_, 1}}));
    // Starts with the narrow layout, which also sets wideBasicInfo_. fitWindow() changes to the
    // wide one when the window counts as a tablet.
    arrangeBasicInfo(false);
    return host;
}

// Lays the same input cells out again, either in paired columns or one item to a line. Only the
// lines and labels are made anew; the inputs are moved, so typed text and signatures survive the
// change.
void RaTbmWrite::arrangeBasicInfo(bool wide)
{
    const auto field = [this](const QString& column) {
        for (const auto& [name, edit] : std::as_const(fields_))
            if (name == column)
                return edit;
        // The cast gives both returns the same type, which the lambda's deduced return type
        // requires.
        return static_cast<QLineEdit*>(nullptr);
    };
    const auto label = [](const char* text) { return labelCell(QString::fromUtf8(text)); };
    // The cells move into the new lines; the old lines keep only their label cells.
    auto* lines = new QWidget;
    QVBoxLayout* column = tightColumn(lines);
    if (wide) {
        column->addWidget(hbox({{label("현장명"), 0}, {siteName_, 1}, {label("TBM 일시"), 0}, {dateButton_, 1}}));
        column->addWidget(
            hbox({{label("작업업체"), 0}, {field(kWorkCompany), 1}, {label("작업명"), 0}, {field(kWorkName), 1}}));
        column->addWidget(hbox(
            {{label("TBM 실시장소"), 0}, {field(kLocation), 1}, {label("TBM 실시시간"), 0}, {field(kExecTime), 1}}));
        column->addWidget(hbox({{label("TBM 리더"), 0},
                                {field(kLeaderName), 1},
                                {leaderSign_, 1},
                                {label("근로자 대표"), 0},
                                {field(kWorkerRepName), 1},
                                {workerRepSign_, 1}}));
    } else {
        // In the narrow layout each item has its own line, and a name shares its line with the
        // signature at 3 to 2, where the wide layout splits them equally.
        column->addWidget(hbox({{label("현장명"), 0}, {siteName_, 1}}));
        column->addWidget(hbox({{label("TBM 일시"), 0}, {dateButton_, 1}}));
        column->addWidget(hbox({{label("작업업체"), 0}, {field(kWorkCompany), 1}}));
        column->addWidget(hbox({{label("작업명"), 0}, {field(kWorkName), 1}}));
        column->addWidget(hbox({{label("TBM 실시장소"), 0}, {field(kLocation), 1}}));
        column->addWidget(hbox({{label("TBM 실시시간"), 0}, {field(kExecTime), 1}}));
        column->addWidget(hbox({{label("TBM 리더"), 0}, {field(kLeaderName), 3}, {leaderSign_, 2}}));
        column->addWidget(hbox({{label("근로자 대표"), 0}, {field(kWorkerRepName), 3}, {workerRepSign_, 2}}));
    }
    // The old lines go only after the new ones are built. By then the inputs have new parents, so
    // deleting an old line destroys just its labels; deleting first would take the inputs with it.
    // On the first call the layout is new and the loop has nothing to remove.
    QLayout* holder = basicLines_->layout() ? basicLines_->layout() : tightColumn(basicLines_);
    while (QLayoutItem* old = holder->takeAt(0)) {
        // takeAt() hands over the layout item but does not delete its widget, so both have to be
        // deleted here.
        delete old->widget();
        delete old;
    }
    holder->addWidget(lines);
    wideBasicInfo_ = wide;
}

void RaTbmWrite::fitWindow(const Responsive& window)
{
    // Without a form width limit the cap is lifted again, so a limit from an earlier window size
    // does not linger.
    form_->setMaximumWidth(window.maxFormWidth() ? int(*window.maxFormWidth()) : QWIDGETSIZE_MAX);
    // Rebuilds only when the layout kind changes, so ordinary resizing does not recreate the
    // lines.
    if (wideBasicInfo_ != window.isTablet())
        arrangeBasicInfo(window.isTablet());
}

QWidget* RaTbmWrite::buildPairs()
{
    chuchulButton_ = bandButton(QStringLiteral("＋ 라이브러리 차출"));
    connect(chuchulButton_, &QPushButton::clicked, this, &RaTbmWrite::chuchul);
    auto* host = new QWidget;
    QVBoxLayout* column = tightColumn(host);
    column->addWidget(sectionBand(QStringLiteral("2. 위험요인 및 개선대책"), {chuchulButton_}));
    column->addWidget(hbox({{numberCell(QStringLiteral("No")), 0},
                            {labelCell(QStringLiteral("위험요인"), 0), 1},
                            {labelCell(QStringLiteral("개선대책"), 0), 1}}));
    // circled is indexed by row and holds six marks, so pairRows must not exceed 6 unless marks
    // are added.
    static const QStringList circled{"①", "②", "③", "④", "⑤", "⑥"};
    for (int i = 0; i < pairRows; ++i) {
        pairs_[i].cause = new GrowingTextEdit(QStringLiteral("위험요인"));
        pairs_[i].measure = new GrowingTextEdit(QStringLiteral("개선대책"));
        for (GrowingTextEdit* edit : {pairs_[i].cause, pairs_[i].measure})
            setRole(edit, "tbmCell");
        column->addWidget(hbox({{numberCell(circled[i]), 0}, {pairs_[i].cause, 1}, {pairs_[i].measure, 1}}));
    }
    return host;
}

QWidget* RaTbmWrite::buildPotentials()
{
    fillPotentialsButton_ = bandButton(QStringLiteral("＋ 위 위험요인에서 채우기"));
    connect(fillPotentialsButton_, &QPushButton::clicked, this, &RaTbmWrite::fillPotentials);
    auto* host = new QWidget;
    QVBoxLayout* column = tightColumn(host);
    column->addWidget(sectionBand(QStringLiteral("3. 잠재위험요소 (중점위험 포함)"), {fillPotentialsButton_}));
    column->addWidget(hbox({{numberCell(QStringLiteral("No")), 0}, {labelCell(QStringLiteral("잠재위험요소"), 0), 1}}));
    for (int i = 0; i < potentialRows; ++i) {
        potentials_[i] = new GrowingTextEdit(QStringLiteral("잠재위험요소"));
        setRole(potentials_[i], "tbmCell");
        column->addWidget(hbox({{numberCell(QString::number(i + 1)), 0}, {potentials_[i], 1}}));
    }
    return host;
}

QWidget* RaTbmWrite::buildAttendees()
{
    // The table owns the logic of its two import buttons, but they are shown in the section band
    // above it. The table therefore has to be made before the band.
    attendees_ = new AttendeeTable({.siteId = site().id, .look = AttendeeLook::grid, .minRows = startAttendeeRows});
    auto* host = new QWidget;
    QVBoxLayout* column = tightColumn(host);
    column->addWidget(
        sectionBand(QStringLiteral("4. 참석자"), {attendees_->profilesButton(), attendees_->rosterButton()}));
    column->addWidget(attendees_);
    return host;
}

QWidget* RaTbmWrite::buildNotice()
{
    notice_ = new GrowingTextEdit({}, 56, 4);
    setRole(notice_, "tbmCell");
    notice_->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
    auto* host = new QWidget;
    QVBoxLayout* column = tightColumn(host);
    column->addWidget(sectionBand(QStringLiteral("5. 특이사항 / 공지사항")));
    column->addWidget(notice_);
    return host;
}

QMenu* RaTbmWrite::moreMenu() const { return fold_->menu(); }

// ---- reading and writing the form ----

QLineEdit* RaTbmWrite::field(const QString& column) const
{
    // Returns null for a key that was never registered, so callers must pass one of the constants
    // above.
    for (const auto& [name, edit] : fields_)
        if (name == column)
            return edit;
    return nullptr;
}

// Texts come from the log, but the date and signatures come from the members. Filling from a blank
// TbmLog therefore still shows the date chosen in the constructor.
void RaTbmWrite::fill(const TbmLog& log)
{
    const auto put = [this](const QString& column, const std::optional<QString>& value) {
        field(column)->setText(value.value_or(QString()));
    };
    put(kWorkCompany, log.workCompany);
    put(kWorkName, log.workName);
    put(kLocation, log.location);
    put(kExecTime, log.execTime);
    put(kLeaderName, log.leaderName);
    put(kWorkerRepName, log.workerRepName);
    focusHazard_->setText(log.focusHazard.value_or(QString()));
    notice_->setText(log.notice.value_or(QString()));
    dateButton_->setText(date_.toString(dateFormat));
    leaderSign_->setSignature(leaderSignature_);
    workerRepSign_->setSignature(workerRepSignature_);
}

// The library id is replaced together with the texts, and nullopt clears it, so a row never keeps
// the id of its former content after being refilled.
void RaTbmWrite::setPair(int row, const QString& cause, const QString& measure, const std::optional<QString>& susiId)
{
    pairs_[row].cause->setText(cause);
    pairs_[row].measure->setText(measure);
    pairs_[row].susiItemId = susiId;
}

// Fills every form row, blanking those the lists do not reach, so nothing of the earlier content
// remains. keepExtras is true when loading the log's own children and false when copying from
// another log.
void RaTbmWrite::fillChildren(const TbmChildren& children, bool keepExtras)
{
    for (int i = 0; i < pairRows; ++i) {
        const TbmPair pair = i < children.pairs.size() ? children.pairs[i] : TbmPair{};
        setPair(i, pair.cause.value_or(QString()), pair.measure.value_or(QString()), pair.susiItemId);
    }
    for (int i = 0; i < potentialRows; ++i)
        potentials_[i]->setText(i < children.potentials.size() ? children.potentials[i].content.value_or(QString())
                                                               : QString());
    // Holds the rows the form has no place for, so that saving does not drop them. If the form had
    // 6 pair rows and the log 8 pairs, the last 2 would wait here. mid() gives an empty list when
    // there are no more. A copy leaves the extras as they were and so brings only the rows that
    // can be seen.
    if (keepExtras) {
        extraPairs_ = children.pairs.mid(pairRows);
        extraPotentials_ = children.potentials.mid(potentialRows);
    }
    attendees_->fill(attendeeEntries(children.attendees, keepExtras)); // a copy brings no signatures
}

// Builds the log from the widgets and members. The trimmed texts are always set, so a blank field
// becomes an empty string and not nullopt, unlike the cells in collectPairs().
TbmLog RaTbmWrite::currentLog(std::optional<bool> isDraft) const
{
    const auto text = [this](const QString& column) { return std::optional<QString>(field(column)->text().trimmed()); };
    TbmLog log;
    // The id stays empty until the log's row has been made.
    log.id = docId().value_or(QString());
    log.siteId = site().id;
    log.siteName = site().name;
    log.tbmDate = date_;
    log.workCompany = text(kWorkCompany);
    log.workName = text(kWorkName);
    log.location = text(kLocation);
    log.execTime = text(kExecTime);
    log.focusHazard = focusHazard_->text().trimmed();
    log.notice = notice_->text().trimmed();
    log.leaderName = text(kLeaderName);
    log.leaderSign = leaderSignature_;
    log.workerRepName = text(kWorkerRepName);
    log.workerRepSign = workerRepSignature_;
    // A given value wins. Without one, a handed log keeps its present state and a new log counts
    // as a draft.
    log.isDraft = isDraft ? *isDraft : handed_ ? handed_->isDraft : true;
    return log;
}

// Rows with neither text are left out and later ones close up: with only rows 1 and 3 filled, the
// result has two pairs. A library id alone does not keep a row. If one side is filled, the other
// is stored as nullopt.
QList<TbmPair> RaTbmWrite::collectPairs() const
{
    QList<TbmPair> pairs;
    for (const PairRow& row : pairs_) {
        const QString cause = row.cause->text().trimmed();
        const QString measure = row.measure->text().trimmed();
        if (cause.isEmpty() && measure.isEmpty())
            continue;
        pairs.append({.susiItemId = row.susiItemId, .cause = noneIfEmpty(cause), .measure = noneIfEmpty(measure)});
    }
    return pairs;
}

// Blank rows are dropped here too, so a potential's place in the list can differ from its row on
// the form.
QList<TbmPotential> RaTbmWrite::collectPots() const
{
    QList<TbmPotential> potentials;
    for (GrowingTextEdit* edit : potentials_)
        if (const QString content = edit->text().trimmed(); !content.isEmpty())
            potentials.append({.content = content});
    return potentials;
}

QList<TbmAttendee> RaTbmWrite::collectAtts() const { return attendeeRecords<TbmAttendee>(attendees_->entries()); }

RaTbmWrite::Form RaTbmWrite::currentForm(bool isDraft) const
{
    // The photo panel exists only after its page has been opened. Until then the cast yields null
    // and there are no captions to write.
    const auto* photos = qobject_cast<const PhotoSheetPanel*>(photoPage_.data());
    // The held-back rows follow the visible ones, which keeps the order in which fillChildren()
    // split them.
    return {currentLog(isDraft), collectPairs() + extraPairs_, collectPots() + extraPotentials_, collectAtts(),
            photos ? photos->unsavedCaptionWrites() : QList<PhotoCaptionWrite>()};
}

// ---- saving ----

void RaTbmWrite::persist(bool isDraft, std::function<void()> onSaved, const QString& failureAction)
{
    // The form is read once, up front. The write step below works on this copy and touches no
    // widget, and later typing does not slip into it.
    const TbmForm form = currentForm(isDraft);
    // A final save also asks the service to archive, while a draft save does not.
    save(
        [form, archive = !isDraft](DocumentId& id) {
            // The service passes its row-creating step through id.ensure(), so the editor's
            // document id and the saved row stay the same one.
            TbmService::save([&id](const auto& create) { return id.ensure(create); }, form, archive);
        },
        [this, captions = form.captions, onSaved = std::move(onSaved)] {
            // The panel is looked up again at this point and told exactly which captions were
            // written, so one typed since the form was read is not reported as stored.
            if (auto* photos = qobject_cast<PhotoSheetPanel*>(photoPage_.data()))
                photos->captionsStored(captions);
            if (onSaved)
                onSaved();
        },
        [this, failureAction](std::exception_ptr error) { Toast::showFailure(this, failureAction, error); });
}

// Saves as a draft without archiving, and the editor stays open.
void RaTbmWrite::tempSave()
{
    persist(
        true, [this] { Toast::show(this, QStringLiteral("임시저장되었습니다")); }, QStringLiteral("임시저장"));
}

// Saves as final, and leaves the editor only once the save has succeeded. After a failure the form
// stays with its contents.
void RaTbmWrite::saveLog()
{
    persist(
        false, [this] { leaveSaying(QStringLiteral("저장 완료")); }, QStringLiteral("저장"));
}

// ---- the tablet's PDF ----

void RaTbmWrite::fetchStoredPdf(const QString& action, std::function<void(QByteArray)> use)
{
    // The address comes from the log as it was handed in, so a new log has none and ends at the
    // message below, even after it has been saved here.
    const QString url = handed_ ? handed_->pdfUrl.value_or(QString()).trimmed() : QString();
    if (url.isEmpty()) {
        Toast::show(
            this,
            action == QStringLiteral("인쇄")
                ? QStringLiteral("아직 저장된 PDF가 없습니다. 태블릿 앱에서 작성·저장하면 여기서 인쇄할 수 있습니다.")
                : QStringLiteral(
                    "아직 저장된 PDF가 없습니다. 태블릿 앱에서 작성·저장하면 여기서 내려받을 수 있습니다."));
        return;
    }
    // The closure takes only the address and no widget. Anything it throws ends up in the failure
    // toast, named after the action.
    runAsync(
        this,
        [url] {
            const QUrl address(url);
            if (HttpClient::originKey(address).isEmpty())
                throw std::runtime_error("PDF 주소가 올바르지 않습니다."); // http and https only
            const HttpResponse response = HttpClient::get(address);
            // Only status 200 counts as a PDF, so the body of an error page is never passed on: a
            // 404 becomes "HTTP 404".
            if (response.status != 200)
                throw httpStatusError(response.status);
            return response.body;
        },
        std::move(use), [this, action](std::exception_ptr error) { Toast::showFailure(this, action, error); });
}

void RaTbmWrite::print()
{
    fetchStoredPdf(QStringLiteral("인쇄"), [this](QByteArray pdf) {
        printShowingFailure(this, pdf, RaTbmPdf::fileName(handed_ ? handed_->tbmDate : std::nullopt));
    });
}

void RaTbmWrite::downloadPdf()
{
    fetchStoredPdf(QStringLiteral("PDF 저장"), [this](QByteArray pdf) {
        // handed_ can be read without a test because fetchStoredPdf() calls back only for a
        // non-empty address, which only a handed log can supply.
        DocOutput::saveToChosenFolder(
            this, [pdf] { return pdf; }, RaTbmPdf::fileName(handed_->tbmDate),
            [this](std::optional<QString> path) {
                // Without a path nothing is announced; failures arrive in the other callback.
                if (path)
                    Toast::show(this, QStringLiteral("저장됨: ") + *path);
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
    });
}

// ---- filling from elsewhere ----

void RaTbmWrite::chuchul()
{
    // The number of pair rows is passed to the dialog along with the site, and applyPicks()
    // applies the same limit again.
    pickSusiItems(this, site().id, pairRows, [this](const QList<RaSusiItem>& picks) { applyPicks(picks); });
}

// Overwrites from the first row on, whatever is there. Two picks replace rows 1 and 2 and leave
// the others alone. Picks beyond the last row are ignored, which keeps setPair() inside the array.
void RaTbmWrite::applyPicks(const QList<RaSusiItem>& picks)
{
    for (int k = 0; k < std::min<int>(pairRows, int(picks.size())); ++k)
        setPair(k, picks[k].hazard, picks[k].measure.value_or(QString()), noneIfEmpty(picks[k].id));
}

void RaTbmWrite::fillPotentials()
{
    // Gathers the filled causes without gaps: causes in rows 1 and 3 become potentials 1 and 2.
    QStringList hazards;
    for (const PairRow& row : pairs_)
        if (const QString cause = row.cause->text().trimmed(); !cause.isEmpty())
            hazards << cause;
    // value() returns an empty string past the end of the list, so surplus rows are cleared along
    // with their old text. Causes beyond the last potential row are left out.
    for (int i = 0; i < potentialRows; ++i)
        potentials_[i]->setText(hazards.value(i));
}

void RaTbmWrite::copyFrom()
{
    auto* dialog = new TbmCopyDialog(site().id, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The choice is read when the dialog is accepted, while the dialog still exists, since it
    // deletes itself on closing.
    connect(dialog, &QDialog::accepted, this, [this, dialog] {
        const std::optional<TbmLog> chosen = dialog->chosen();
        if (!chosen)
            return;
        const TbmLog from = *chosen;
        // Only the work details, hazard and notice are taken over. The date, the names of the
        // leader and worker representative, and both signatures stay as they are, since they
        // belong to this meeting.
        field(kWorkCompany)->setText(from.workCompany.value_or(QString()));
        field(kWorkName)->setText(from.workName.value_or(QString()));
        field(kLocation)->setText(from.location.value_or(QString()));
        field(kExecTime)->setText(from.execTime.value_or(QString()));
        focusHazard_->setText(from.focusHazard.value_or(QString()));
        notice_->setText(from.notice.value_or(QString()));
        // The children are read separately by the chosen log's id, then fill the form without
        // extra rows or signatures.
        copyChildrenInto<TbmChildren>(
            this, docType, [id = from.id] { return TbmService::children(id); },
            [this](const TbmChildren& children) { fillChildren(children, false); });
    });
    // open() returns at once, so the copying happens in the accepted handler and not after this
    // line.
    dialog->open();
}

void RaTbmWrite::pickTbmDate()
{
    // Choices run from 1 January 2000 to 1 January 2100. Without a choice both the date and the
    // button text stay unchanged.
    if (const std::optional<QDate> chosen = pickDate(this, date_, QDate(2000, 1, 1), QDate(2100, 1, 1))) {
        date_ = *chosen;
        dateButton_->setText(date_.toString(dateFormat));
    }
}

// ---- pages and signatures ----

int RaTbmWrite::currentPage() const { return pages_->currentIndex(); }

void RaTbmWrite::showPage(int index)
{
    if (index == 1) {
        // The photos need the log's row: made now when the opening could not make it.
        withDocId([this](const QString& id) {
            // The panel is made on the first visit and reused afterwards, so captions not yet
            // saved survive a switch back to the form.
            if (!photoPage_) {
                photoPage_ = new PhotoSheetPanel(PhotoOwnerType::tbm, id, QStringLiteral("TBM 사진대지"));
                pages_->addWidget(photoPage_);
            }
            pages_->setCurrentWidget(photoPage_);
            // The bar moves only once the photo page is really shown. That is why the branch
            // returns early and does not reach the setCurrent() at the end.
            nav_->setCurrent(1);
        });
        return;
    } else {
        pages_->setCurrentIndex(0);
    }
    nav_->setCurrent(index);
}

void RaTbmWrite::captureLeaderSign()
{
    // The name typed at this moment goes along to the signature dialog, even if it has not been
    // saved yet.
    captureSignature(this, field(kLeaderName)->text(), QStringLiteral("TBM 리더 서명"), [this](QString base64) {
        // The member is what currentLog() saves and the cell is only its display, so both are set.
        leaderSignature_ = base64;
        leaderSign_->setSignature(base64);
    });
}

void RaTbmWrite::captureWorkerRepSign()
{
    // Works like the leader's signature, with its own name field, member and cell.
    captureSignature(this, field(kWorkerRepName)->text(), QStringLiteral("근로자 대표 서명"), [this](QString base64) {
        workerRepSignature_ = base64;
        workerRepSign_->setSignature(base64);
    });
}

} // namespace veltaro

#include "moc_ra_tbm_write.cpp"
