/*
 * Edits one set of council minutes on a form page, with a photo sheet on a second page. Opening
 * either loads the stored log's extra rows and attendees, or fills the form with blank rows and
 * creates a row for the new minutes. Most values live in their widgets, but the extra agenda lines
 * live in extras_, and their widgets are rebuilt from it whenever the list changes. Saving,
 * printing and PDF download all read the form through currentLog, collectExtraRows and
 * collectAttendees, so output includes edits that are not saved yet. The photo panel is made on
 * first use, because it needs the row's id.
 */
#include "desktop/screens/tbm/safety_council_write.h"

#include "constants/tbm/council_agenda.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_copy_dialog.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/form_sheet.h"
#include "desktop/widgets/kit/header_fold.h"
#include "desktop/widgets/kit/optional_text.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/sites/site.h"
#include "models/tbm/safety_council.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/tbm/safety_council_pdf.h"
#include "services/tbm/safety_council_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/growing_text_edit.h"
#include "widgets/style_release.h"
#include "widgets/svg_icon.h"
#include "widgets/tight_layout.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace veltaro {

namespace {

// The text is set before the caller can connect to textChanged, so the first fill does not reach
// the handlers that write back into extras_.
GrowingTextEdit* growingText(const QString& text, const QString& hint)
{
    auto* edit = new GrowingTextEdit(hint);
    edit->setText(text);
    return edit;
}

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
// A reference, so the form title, the page tab and the copy dialog use the same string as the
// PDF's document type.
const QString& kDocTitle = SafetyCouncilPdf::docType;
constexpr int kFormWidth = 820;

QLabel* label(const QString& text, const char* role = nullptr)
{
    auto* l = new QLabel(text);
    l->setWordWrap(true);
    if (role)
        setRole(l, role);
    return l;
}

QWidget* sectionTitle(const QString& title, const QList<QWidget*>& actions = {})
{
    auto* host = new QWidget;
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(0, 12, 0, 4);
    // The title takes all the stretch, which pushes the actions to the right end of the line.
    row->addWidget(label(title, "councilSection"), 1);
    for (QWidget* action : actions)
        row->addWidget(action);
    return host;
}

QPushButton* smallButton(const QString& text, std::function<void()> onClick)
{
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    // The button is also the connection's context, so the callback goes away together with the
    // button.
    QObject::connect(button, &QPushButton::clicked, button, std::move(onClick));
    return button;
}

// One line of a form table: fixed columns keep their width, the others share the rest.
struct Cell {
    QWidget* widget;
    // 0 means no fixed width; the column's share then comes from `stretch`.
    int fixedWidth = 0;
    int stretch = 0;
};

// Every row is a layout of its own, so columns line up only when the header and the body rows pass
// the same fixed widths and stretches. In the extra agenda table, 40 and 36 pixels are fixed and
// the rest is divided 4:8:2; changing one of these in the header means changing it in
// rebuildExtras too.
QWidget* tableRow(const QList<Cell>& cells, bool header = false)
{
    auto* host = new QFrame;
    host->setObjectName(header ? QStringLiteral("councilHeaderRow") : QStringLiteral("councilRow"));
    auto* row = new QHBoxLayout(host);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(6);
    for (const Cell& cell : cells) {
        if (cell.fixedWidth > 0)
            cell.widget->setFixedWidth(cell.fixedWidth);
        // Header cells fill the height of their row. Body cells stick to the top, so a number or a
        // short text stays beside the first line when a neighbouring edit grows.
        row->addWidget(cell.widget, cell.stretch, header ? Qt::Alignment() : Qt::AlignTop);
    }
    return host;
}

QLabel* headerLabel(const QString& text)
{
    QLabel* l = label(text, "councilStrong");
    l->setAlignment(Qt::AlignCenter);
    return l;
}

QLabel* numberLabel(const QString& text)
{
    QLabel* l = label(text, "councilMuted");
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // Moves the number down a little, towards the first text line of the edits in its row.
    l->setContentsMargins(0, 6, 0, 0);
    return l;
}

QToolButton* deleteButton(std::function<void()> onClick)
{
    return rowRemoveButton(svgIcon(QStringLiteral("close"), AppColors::secondaryText, 18), QStringLiteral("삭제"),
                           std::move(onClick));
}

// Empties the layout so that it can be filled again. Deleting a layout item does not delete its
// widget, so the widget is discarded separately; otherwise the old rows would stay visible under
// the new ones.
void clearLayout(QVBoxLayout* layout)
{
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget())
            discardPart(w);
        delete item;
    }
}
} // namespace

// ---- editor ----

SafetyCouncilWrite::SafetyCouncilWrite(const Site& site, std::optional<SafetyCouncilLog> log,
                                       std::function<void()> onClose, QWidget* parent)
    : DocEditor(site, log && !log->id.isEmpty() ? std::optional(log->id) : std::nullopt, std::move(onClose), parent)
{
    writesTo(SafetyCouncilLog::table);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    QList<QPushButton*> actions;
    // Copying is offered only when no log was handed in, so another meeting's content cannot be
    // loaded over minutes opened for editing.
    if (!log) {
        copyButton_ = outlinedButton(QStringLiteral("folder_copy"), QStringLiteral("복사"));
        connect(copyButton_, &QPushButton::clicked, this, &SafetyCouncilWrite::copyFromCouncil);
        actions << copyButton_;
    }
    downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    connect(downloadButton_, &QPushButton::clicked, this, &SafetyCouncilWrite::downloadPdf);
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    connect(printButton_, &QPushButton::clicked, this, &SafetyCouncilWrite::print);
    moreButton_ = outlinedButton(QStringLiteral("expand_more"), QStringLiteral("더보기"));
    fold_ =
        new HeaderFold(moreButton_, {copyButton_, downloadButton_, printButton_}, HeaderFold::defaultWideWidth, this);
    actions << downloadButton_ << printButton_ << moreButton_;
    QWidget* header = buildHeader(QStringLiteral("안전보건협의체 회의록 작성"), actions, [this] { saveLog(); });
    column->addWidget(header);

    // Page 0 is the form and page 1 the photo sheet. The labels given to nav_ follow the same
    // order, and showPage passes one index to both.
    pages_ = new QStackedWidget;
    pages_->addWidget(buildForm());
    pages_->addWidget(new QWidget); // the photo sheet, made once the minutes have a row
    column->addWidget(pages_, 1);
    nav_ = new ShcPageNav(0, [this](int index) { showPage(index); }, {kDocTitle, QStringLiteral("사진대지")});
    column->addWidget(nav_);
    setContent(page);
    fold_->watch(header);

    // Writes into the date button, the fields and the agenda edits, so buildForm must have run
    // before this.
    fillFrom(log.value_or(SafetyCouncilLog{}));
    if (!log)
        placeField()->setText(defaultPlace);
    // The base was given an id only if the log has a non-empty one. A log with an empty id
    // therefore takes the path below and gets a new row, just as if no log had been handed in.
    if (docId()) {
        // The id is captured by value and the read touches no widget; only the second callback
        // changes the form. applyChildren also pads the rows, which is why this branch returns
        // before padRows.
        loadOnOpen<Children>([id = *docId()] { return readChildren(id); },
                             [this](Children children) { applyChildren(children); });
        return;
    }
    padRows();
    SafetyCouncilLog draft = currentLog();
    // The draft and the id are fixed here, when the callback is made, so running it does not read
    // the form and a repeated run would name the same row.
    createOnOpen([draft, id = newRowId()] { return SafetyCouncilService::createLog(draft, id).id; }, {});
}

QWidget* SafetyCouncilWrite::buildForm()
{
    const auto [form, column] = formSheet(kFormWidth, {0, 0, 0, 24}, 4);
    column->addWidget(formBand(QStringLiteral("councilBand"),
                               label(QStringLiteral("안 전 보 건 협 의 체 회 의 록"), "councilBandTitle"),
                               label(QStringLiteral("산업안전보건법 제75조"), "councilMuted")));
    QLabel* title = label(kDocTitle, "councilTitle");
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    QLabel* basis =
        label(QStringLiteral("근거: 산업안전보건법 제75조 · 시행규칙 제79조 · 매월 정기 개최 (도급인·관계수급인 협의)"),
              "councilMuted");
    basis->setAlignment(Qt::AlignCenter);
    column->addWidget(basis);

    column->addWidget(buildMeetingSection());
    column->addWidget(buildStatutorySection());
    column->addWidget(buildExtraSection());
    column->addWidget(buildAttendeeSection());
    column->addStretch(1);

    return centredFormScroll(form);
}

QWidget* SafetyCouncilWrite::buildMeetingSection()
{
    auto* host = new QWidget;
    auto* column = new QVBoxLayout(host);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(sectionTitle(QStringLiteral("1. 회의 정보")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 18), QString());
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, &SafetyCouncilWrite::pickMeetDate);
    // This order (round, writer, place, attendee count, time) is the index order of fields_.
    // fillFrom, applyCopy and currentLog all rely on it, so a reordering has to be made in all
    // four places.
    const QString hints[5] = {QStringLiteral("제 7 차"), {}, {}, {}, QStringLiteral("14:00~14:40")};
    for (int i = 0; i < 5; ++i)
        fields_[i] = textField(hints[i], 34);
    const struct {
        QString label;
        QWidget* input;
    } cells[] = {
        {QStringLiteral("개최일자"), dateButton_}, {QStringLiteral("회의차수"), fields_[0]},
        {QStringLiteral("작성자"), fields_[1]},    {QStringLiteral("회의장소"), fields_[2]},
        {QStringLiteral("참석인원"), fields_[3]},  {QStringLiteral("회의시간"), fields_[4]},
    };
    // Three label and input pairs per line, each pair taking two grid columns. The attendee count
    // is i = 4: row 4 / 3 = 1, label in column (4 % 3) * 2 = 2, input in column 3. Only the input
    // columns stretch.
    for (int i = 0; i < 6; ++i) {
        grid->addWidget(label(cells[i].label, "councilStrong"), i / 3, (i % 3) * 2);
        grid->addWidget(cells[i].input, i / 3, (i % 3) * 2 + 1);
        grid->setColumnStretch((i % 3) * 2 + 1, 1);
    }
    column->addLayout(grid);
    return host;
}

QWidget* SafetyCouncilWrite::buildStatutorySection()
{
    auto* host = new QWidget;
    auto* column = tightColumn(host);
    column->addWidget(sectionTitle(QStringLiteral("2. 안전보건협의체 협의사항")));
    column->addWidget(tableRow({{headerLabel(QStringLiteral("번호")), 40},
                                {headerLabel(QStringLiteral("협의 항목")), 0, 4},
                                {headerLabel(QStringLiteral("협의 내용")), 0, 5},
                                {headerLabel(QStringLiteral("결정사항 / 조치사항")), 0, 5},
                                {headerLabel(QStringLiteral("비고")), 0, 2}},
                               true));
    const auto& agenda = councilAgenda();
    // fillFrom, applyCopy and currentLog use these edits up to SafetyCouncilLog::statutoryCount,
    // so the agenda has to supply that many items. Decisions are matched to items by position
    // alone: moving an agenda item would put stored decisions beside a different one.
    for (int i = 0; i < int(agenda.size()); ++i) {
        decisions_[i] = new GrowingTextEdit(QStringLiteral("결정사항 / 조치사항"));
        notes_[i] = new GrowingTextEdit(QStringLiteral("비고"));
        column->addWidget(tableRow({{numberLabel(agenda[i].number), 40},
                                    {label(agenda[i].title, "councilStrong"), 0, 4},
                                    {label(agenda[i].matters, "councilMuted"), 0, 5},
                                    {decisions_[i], 0, 5},
                                    {notes_[i], 0, 2}}));
    }
    return host;
}

QWidget* SafetyCouncilWrite::buildExtraSection()
{
    auto* host = new QWidget;
    auto* column = tightColumn(host);
    column->addWidget(sectionTitle(QStringLiteral("3. 추가 협의사항"),
                                   {smallButton(QStringLiteral("＋ 추가"), [this] { addExtraRow(); })}));
    column->addWidget(tableRow({{headerLabel(QStringLiteral("번호")), 40},
                                {headerLabel(QStringLiteral("협의 항목")), 0, 4},
                                {headerLabel(QStringLiteral("협의 내용 / 결정사항")), 0, 8},
                                {headerLabel(QStringLiteral("비고")), 0, 2},
                                {new QWidget, 36}},
                               true));
    auto* rows = new QWidget;
    // Holds only the rows, apart from the heading, the header row and the hint, so rebuildExtras
    // can clear it completely.
    extraRows_ = tightColumn(rows);
    column->addWidget(rows);
    column->addWidget(
        label(QStringLiteral("※ 예: 안전보건교육 · 산업재해예방 · 안전점검 · 개인보호구점검 등"), "councilHint"));
    return host;
}

QWidget* SafetyCouncilWrite::buildAttendeeSection()
{
    auto* host = new QWidget;
    auto* column = tightColumn(host);
    // Made before the section title, because the title line takes two of the table's buttons.
    attendees_ = new AttendeeTable({.siteId = site().id,
                                    .workTypeLabel = QStringLiteral("공종명(업체)"),
                                    .signTitle = QStringLiteral("서명"),
                                    .wrapping = true,
                                    .minRows = minAttendeeRows});
    column->addWidget(
        sectionTitle(QStringLiteral("4. 참석자"), {attendees_->profilesButton(), attendees_->rosterButton()}));
    column->addWidget(attendees_);
    return host;
}

// Puts the log's own values into the form. Extra rows and attendees are stored separately and
// arrive through applyChildren.
void SafetyCouncilWrite::fillFrom(const SafetyCouncilLog& log)
{
    // Minutes without a date start with today. meetDate_ is the value that gets saved; the button
    // only shows it, so the two are always set together.
    meetDate_ = log.meetDate.value_or(Clock::instance().today());
    dateButton_->setText(meetDate_.toString(kDateFormat));
    // A place that is absent shows the default, while one stored as an empty string stays empty.
    const std::optional<QString> texts[5] = {log.round, log.writer, log.place.value_or(defaultPlace), log.attendeeCount,
                                             log.meetTime};
    for (int i = 0; i < 5; ++i)
        fields_[i]->setText(texts[i].value_or(QString()));
    // The loop below indexes up to statutoryCount, so a log that holds fewer entries has to be
    // padded first.
    const QList<CouncilStatutory> statutory = SafetyCouncilLog::pad(log.statutory);
    for (int i = 0; i < SafetyCouncilLog::statutoryCount; ++i) {
        decisions_[i]->setPlainText(statutory[i].decision);
        notes_[i]->setPlainText(statutory[i].note);
    }
}

// The two lists at once: one round trip.
SafetyCouncilWrite::Children SafetyCouncilWrite::readChildren(const QString& logId)
{
    Children children;
    // Each callback writes a different member of `children`, so they do not get in each other's
    // way. Both refer to this local variable and must have finished before it is returned.
    runTogether({[&] { children.extras = SafetyCouncilService::listExtraRows(logId); },
                 [&] { children.attendees = SafetyCouncilService::listAttendees(logId); }});
    return children;
}

// Replaces the extra lines and the attendees with the given ones, both when stored minutes are
// opened and when earlier ones are copied. The widgets for the extra lines are not touched until
// padRows rebuilds them at the end.
void SafetyCouncilWrite::applyChildren(const Children& children)
{
    extras_.clear();
    for (const SafetyCouncilExtraRow& row : children.extras)
        extras_.append({row.item.value_or(QString()), row.content.value_or(QString()), row.note.value_or(QString())});
    attendees_->fill(attendeeEntries(children.attendees));
    padRows();
}

// Brings both lists up to their minimum and never shortens them. rebuildExtras runs even if
// nothing was added, because applyChildren relies on this call to draw the lines it has just
// loaded.
void SafetyCouncilWrite::padRows()
{
    while (extras_.size() < minExtraRows)
        extras_.append(ExtraLine{});
    attendees_->fillUpTo(minAttendeeRows);
    rebuildExtras();
}

// Draws all extra lines afresh from extras_. The handlers of each row keep its index, so the rows
// must be rebuilt after a removal: with three lines, removing index 1 moves the last from index 2
// to 1, and its old handlers would write to an index that no longer exists.
void SafetyCouncilWrite::rebuildExtras()
{
    clearLayout(extraRows_);
    for (int i = 0; i < extras_.size(); ++i) {
        const ExtraLine& line = extras_[i];
        auto* item = growingText(line.item, QStringLiteral("협의 항목"));
        auto* content = growingText(line.content, QStringLiteral("협의 내용 / 결정사항"));
        auto* note = growingText(line.note, QStringLiteral("비고"));
        // Every keystroke goes straight into extras_, so a rebuild loses no typed text and
        // collectExtraRows need not look at the widgets.
        connect(item, &QPlainTextEdit::textChanged, this, [this, i, item] { extras_[i].item = item->text(); });
        connect(content, &QPlainTextEdit::textChanged, this,
                [this, i, content] { extras_[i].content = content->text(); });
        connect(note, &QPlainTextEdit::textChanged, this, [this, i, note] { extras_[i].note = note->text(); });
        extraRows_->addWidget(tableRow({{numberLabel(QString::number(i + 1)), 40},
                                        {item, 0, 4},
                                        {content, 0, 8},
                                        {note, 0, 2},
                                        {deleteButton([this, i] { removeExtraRow(i); }), 36}}));
    }
}

// Reads the form as it stands now. The id is empty until the document has a row. Fields left blank
// become empty strings, not absent values, so code that tests a log for content has to treat the
// two alike, as hasCouncilContent does.
SafetyCouncilLog SafetyCouncilWrite::currentLog() const
{
    SafetyCouncilLog log;
    log.id = docId().value_or(QString());
    log.siteId = site().id;
    log.siteName = site().name;
    log.meetDate = meetDate_;
    log.round = fields_[0]->text().trimmed();
    log.writer = fields_[1]->text().trimmed();
    log.place = fields_[2]->text().trimmed();
    log.attendeeCount = fields_[3]->text().trimmed();
    log.meetTime = fields_[4]->text().trimmed();
    QList<CouncilStatutory> statutory;
    for (int i = 0; i < SafetyCouncilLog::statutoryCount; ++i)
        statutory.append({decisions_[i]->text().trimmed(), notes_[i]->text().trimmed()});
    log.statutory = SafetyCouncilLog::pad(statutory);
    return log;
}

// Drops lines that hold nothing but spaces, so the padding rows are not stored. In a line that is
// kept, each blank cell becomes an absent value: an item with no content and no note gives a row
// with only the item set.
QList<SafetyCouncilExtraRow> SafetyCouncilWrite::collectExtraRows() const
{
    QList<SafetyCouncilExtraRow> rows;
    for (const ExtraLine& line : extras_) {
        const QString item = line.item.trimmed(), content = line.content.trimmed(), note = line.note.trimmed();
        if (item.isEmpty() && content.isEmpty() && note.isEmpty())
            continue;
        rows.append({.item = noneIfEmpty(item), .content = noneIfEmpty(content), .note = noneIfEmpty(note)});
    }
    return rows;
}

QList<SafetyCouncilAttendee> SafetyCouncilWrite::collectAttendees() const
{
    return attendeeRecords<SafetyCouncilAttendee>(attendees_->entries());
}

// Tells whether a log is worth copying. Place and date do not count, since the editor fills in
// both by itself and a draft nobody has written in would otherwise pass.
bool SafetyCouncilWrite::hasCouncilContent(const SafetyCouncilLog& log)
{
    for (const std::optional<QString>& text : {log.round, log.writer, log.attendeeCount, log.meetTime})
        if (!text.value_or(QString()).trimmed().isEmpty())
            return true;
    return std::any_of(log.statutory.cbegin(), log.statutory.cend(),
                       [](const CouncilStatutory& entry) { return !entry.isBlank(); });
}

// Keeps the order of `logs`. Without an own id no log is left out for being this one, and only the
// content test applies.
QList<SafetyCouncilLog> SafetyCouncilWrite::copyCandidates(const QList<SafetyCouncilLog>& logs,
                                                           const std::optional<QString>& ownId)
{
    QList<SafetyCouncilLog> candidates;
    for (const SafetyCouncilLog& log : logs)
        if ((!ownId || log.id != *ownId) && hasCouncilContent(log))
            candidates.append(log);
    return candidates;
}

int SafetyCouncilWrite::currentPage() const { return pages_->currentIndex(); }

QMenu* SafetyCouncilWrite::moreMenu() const { return fold_->menu(); }

// `index` must already exist in extras_: this replaces a line and does not add one. The rebuild is
// what makes the new text visible.
void SafetyCouncilWrite::setExtraLine(int index, const ExtraLine& line)
{
    extras_[index] = line;
    rebuildExtras();
}

void SafetyCouncilWrite::addExtraRow()
{
    extras_.append(ExtraLine{});
    rebuildExtras();
}

// An index outside the list is ignored. The list is not padded again, so it can drop below
// minExtraRows until the next load or copy.
void SafetyCouncilWrite::removeExtraRow(int index)
{
    if (index < 0 || index >= extras_.size())
        return;
    extras_.removeAt(index);
    rebuildExtras();
}

void SafetyCouncilWrite::pickMeetDate()
{
    // No choice leaves both the date and the button as they were.
    if (const std::optional<QDate> chosen = pickDate(this, meetDate_, QDate(2000, 1, 1), QDate(2100, 1, 1))) {
        meetDate_ = *chosen;
        dateButton_->setText(meetDate_.toString(kDateFormat));
    }
}

void SafetyCouncilWrite::saveLog()
{
    // The captures are evaluated now, so the save stores the form as it was when it was asked for,
    // and later typing does not change it. photos_ is null until the photo page has been opened,
    // in which case there are no captions to write.
    save(
        [log = currentLog(), extras = collectExtraRows(), attendees = collectAttendees(),
         captions = photos_ ? photos_->unsavedCaptionWrites() : QList<PhotoCaptionWrite>()](DocumentId& id) {
            // The service receives a way to obtain the row's id instead of the id itself, so
            // minutes whose row could not be made on opening can still be given one while saving.
            SafetyCouncilService::save([&id](const auto& create) { return id.ensure(create); }, log, extras, attendees,
                                       captions);
        },
        [this] { leaveSaying(QStringLiteral("저장 완료")); });
}

void SafetyCouncilWrite::downloadPdf()
{
    // Kept in a variable because both the PDF and its file name need it, so the two carry the same
    // date.
    const SafetyCouncilLog log = currentLog();
    DocOutput::saveToChosenFolder(
        this,
        [log, attendees = collectAttendees(), extras = collectExtraRows()] {
            return SafetyCouncilPdf::buildBytes(log, attendees, extras);
        },
        SafetyCouncilPdf::fileName(log.meetDate),
        [this](std::optional<QString> path) {
            // Without a path there is nothing to report, so no message appears.
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
}

void SafetyCouncilWrite::print()
{
    DocOutput::print(
        this,
        [log = currentLog(), attendees = collectAttendees(), extras = collectExtraRows()] {
            return SafetyCouncilPdf::buildBytes(log, attendees, extras);
        },
        {}, [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

DocCopyEntry SafetyCouncilWrite::copyEntry(const SafetyCouncilLog& log)
{
    return {DocCopyEntry::titleOf(log.meetDate, log.round, kDocTitle),
            DocCopyEntry::subtitleOf({log.place, log.writer})};
}

void SafetyCouncilWrite::copyFromCouncil()
{
    // The own id is read at the click, when the row made on opening may already exist;
    // copyCandidates uses it to keep these minutes out of their own list. The children are read by
    // the source's id and applied together with it, so the form is not left half copied between
    // the two.
    copyFromEarlier(this,
                    DocCopySetup<SafetyCouncilLog, Children>{
                        .docType = kDocTitle,
                        .list = [siteId = site().id] { return SafetyCouncilService::listLogs(siteId); },
                        .candidates = [ownId = docId()](
                                          const QList<SafetyCouncilLog>& logs) { return copyCandidates(logs, ownId); },
                        .entry = &SafetyCouncilWrite::copyEntry,
                        .children = [](const SafetyCouncilLog& source) { return readChildren(source.id); },
                        .apply = [this](const SafetyCouncilLog& source,
                                        const Children& children) { applyCopy(source, children); }});
}

// Overwrites the form with another meeting's content but leaves the document id alone, so a later
// save goes to this document's row and not to the source. Photos are not copied.
void SafetyCouncilWrite::applyCopy(const SafetyCouncilLog& chosen, const Children& children)
{
    // A source without a date keeps the date already chosen, whereas any other missing value
    // empties its field.
    if (chosen.meetDate) {
        meetDate_ = *chosen.meetDate;
        dateButton_->setText(meetDate_.toString(kDateFormat));
    }
    const std::optional<QString> texts[5] = {chosen.round, chosen.writer, chosen.place, chosen.attendeeCount,
                                             chosen.meetTime};
    for (int i = 0; i < 5; ++i)
        fields_[i]->setText(texts[i].value_or(QString()));
    const QList<CouncilStatutory> statutory = SafetyCouncilLog::pad(chosen.statutory);
    for (int i = 0; i < SafetyCouncilLog::statutoryCount; ++i) {
        decisions_[i]->setPlainText(statutory[i].decision);
        notes_[i]->setPlainText(statutory[i].note);
    }
    applyChildren(children);
}

// Opening the photo page for the first time may have to wait for a row; every other switch happens
// at once.
void SafetyCouncilWrite::showPage(int page)
{
    if (page == 1 && !photos_) {
        // The page has not changed yet, so the navigation is put back to the page on show. If no
        // id can be had, it stays correct.
        nav_->setCurrent(pages_->currentIndex());
        // The photos need the minutes' row: made now when the opening could not make it.
        withDocId([this](const QString& id) {
            // Checked again because a second click before the id arrives would run this twice, and
            // a second panel would replace the first.
            if (!photos_) {
                photos_ = new PhotoSheetPanel(PhotoOwnerType::safetyCouncil, id,
                                              QStringLiteral("안전보건협의체 회의록 사진대지"));
                QWidget* placeholder = pages_->widget(1);
                // The panel goes in at index 1 and pushes the placeholder to 2, so removing the
                // placeholder leaves the form at 0 and the photos at 1. Taking a widget out of the
                // stack does not delete it, hence the separate deletion.
                pages_->insertWidget(1, photos_);
                pages_->removeWidget(placeholder);
                placeholder->deleteLater();
            }
            pages_->setCurrentIndex(1);
            nav_->setCurrent(1);
        });
        return;
    }
    pages_->setCurrentIndex(page);
    nav_->setCurrent(page);
}

} // namespace veltaro

#include "moc_safety_council_write.cpp"
