/*
 * Builds and runs the editor for one risk-assessment meeting: a form page and a photo page in a
 * stack, driven by a page navigator. Opening either loads the stored rows and attendees into the
 * form or creates the meeting's row first, and both paths end by padding the tables to their
 * minimum size. While editing, the widgets themselves hold the data; saving, printing and PDF
 * export each take a snapshot through currentLog, collectRows and collectAttendees and pass it to
 * the service or the PDF builder. The hazard lines live both in the hazards_ list and in the
 * hazardRows_ layout, which must change together. The photo page needs a document id, so it starts
 * as a placeholder and is replaced on the first visit.
 */
#include "desktop/screens/risk/ra_meeting_write.h"

#include "desktop/screens/risk/ra_library_pick_dialog.h"
#include "desktop/screens/risk/ra_meeting_lines.h"
#include "desktop/widgets/kit/attendee_rows.h"
#include "desktop/widgets/kit/doc_copy_dialog.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/header_fold.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "services/kit/document_save.h"
#include "services/kit/ensure_id.h"
#include "services/risk/ra_meeting_pdf.h"
#include "services/risk/ra_meeting_service.h"
#include "theme/form_colors.h"
#include "theme/theme_roles.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/tight_layout.h"
#include "widgets/toast.h"

#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Used for the date button's text as well as for the meet_date column on saving, so changing it
// for display also changes what is stored.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kTitleSpaced = QStringLiteral("위 험 성 평 가 회 의 록");
using Children = std::pair<QList<RaMeetingRow>, QList<RaMeetingAttendee>>;

// The two lists at once: one round trip.
Children readChildren(const QString& meetingId)
{
    Children children;
    // Each task writes its own half of the pair, so the two never touch the same object. They hold
    // references to a local, which relies on runTogether finishing both before it returns.
    runTogether({[&] { children.first = RaMeetingService::listRows(meetingId); },
                 [&] { children.second = RaMeetingService::listAttendees(meetingId); }});
    return children;
}

// A meeting object with an empty id counts as not stored, which sends the constructor down the
// creating path instead of the loading one.
std::optional<QString> storedId(const std::optional<RaMeetingLog>& meeting)
{
    return meeting && !meeting->id.isEmpty() ? std::optional<QString>(meeting->id) : std::nullopt;
}

// A width of 0 leaves the label free to stretch with its layout; a positive one fixes it.
QLabel* formLabel(const QString& text, int width = 0)
{
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("raFormLabel"));
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(32);
    if (width > 0)
        label->setFixedWidth(width);
    return label;
}

// The border belongs to the frame, found by its object name in the style sheet, so the content can
// stay frameless. The layout makes the frame the content's parent.
QFrame* boxed(QWidget* content)
{
    auto* frame = new QFrame;
    frame->setObjectName(QStringLiteral("raFormBox"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(4, 2, 4, 2);
    layout->addWidget(content);
    return frame;
}

QLineEdit* infoField(const QString& text, const QString& hint = {})
{
    auto* field = new QLineEdit(text);
    field->setPlaceholderText(hint);
    field->setFrame(false);
    setRole(field, "raFormField");
    return field;
}

// The button is also the connection's context object, so the callback goes away with it. The
// lambda drops the checked flag that clicked carries.
QPushButton* chipButton(const QString& label, std::function<void()> onPressed)
{
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    setRole(button, "raFormChip");
    QObject::connect(button, &QPushButton::clicked, button, [onPressed = std::move(onPressed)] { onPressed(); });
    return button;
}

// A section band: the title at the left, the trailing controls at the right.
QWidget* band(const QString& title, const QList<QPushButton*>& controls = {})
{
    auto* bar = new QFrame;
    bar->setObjectName(QStringLiteral("raSectionBand"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(9, 6, 9, 6);
    row->setSpacing(6);
    auto* label = new QLabel(title);
    setRole(label, "raBandTitle");
    // The stretch of 1 gives the title all spare width, which pushes the controls to the right
    // edge.
    row->addWidget(label, 1);
    for (QPushButton* control : controls)
        row->addWidget(control);
    return bar;
}

// Each cell pairs a text with its stretch factor. For the hazard table the factors 2, 6, 6, 2 make
// the hazard and measure columns three times as wide as division and owner.
QWidget* headerRow(const QList<std::pair<QString, int>>& cells, int fixedFirst = 0)
{
    auto* host = new QWidget;
    auto* row = tightRow(host);
    bool first = true;
    for (const auto& [text, share] : cells) {
        if (first && fixedFirst > 0)
            row->addWidget(formLabel(text, fixedFirst));
        else
            row->addWidget(formLabel(text), share);
        first = false;
    }
    // An empty closing cell keeps a column free above the remove cell of each line, so the
    // headings stay aligned with the fields below.
    row->addWidget(formLabel(QString(), 36));
    return host;
}
} // namespace

// The base class is initialised before meeting_, so storedId reads the parameter before it is
// moved from. From here on only meeting_ may be used.
RaMeetingWrite::RaMeetingWrite(const Site& site, std::optional<RaMeetingLog> meeting, std::function<void()> onSaved,
                               QWidget* parent)
    : DocEditor(site, storedId(meeting), std::move(onSaved), parent), meeting_(std::move(meeting))
{
    writesTo(RaMeetingService::logsTable);
    // Set before the page is built, but shown only by setDate afterwards, since the date button
    // doesn't exist until buildPage has run.
    meetDate_ = meeting_ && meeting_->meetDate ? *meeting_->meetDate : Clock::instance().today();
    setContent(buildPage());
    setDate(meetDate_);
    if (meeting_) {
        workType_->setText(meeting_->workType.value_or(QString()));
        writer_->setText(meeting_->writer.value_or(QString()));
        attendeeCountField_->setText(meeting_->attendeeCount.value_or(QString()));
        meetTime_->setText(meeting_->meetTime.value_or(QString()));
        content_->setPlainText(meeting_->content.value_or(QString()));
        feedback_->setPlainText(meeting_->feedback.value_or(QString()));
    }
    // An empty stored place stays empty; only a missing one gets the default.
    place_->setText(meeting_ && meeting_->place ? *meeting_->place : defaultPlace);

    // With an id, the children are read by a task that captures only that id, and the result is
    // handed to fill. The hazard table has no lines until then.
    if (const std::optional<QString> id = docId()) {
        loadOnOpen<Children>([id = *id] { return readChildren(id); },
                             [this](Children children) { fill(children.first, children.second); });
        return;
    }
    // The draft is taken after the fields got their starting values, so the new row already
    // carries today's date and the default place. The row id is chosen up front and passed in
    // rather than made inside the task.
    createOnOpen([draft = currentLog(), id = newRowId()] { return RaMeetingService::createLog(draft, id).id; },
                 [this] { padRows(); });
}

RaMeetingWrite::~RaMeetingWrite() = default;

// Creates every widget the rest of the class uses, so it must run before any method that touches a
// field.
QWidget* RaMeetingWrite::buildPage()
{
    auto* page = new QWidget;
    auto* column = tightColumn(page);

    downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
    connect(downloadButton_, &QPushButton::clicked, this, &RaMeetingWrite::downloadPdf);
    printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
    connect(printButton_, &QPushButton::clicked, this, &RaMeetingWrite::print);
    QList<QPushButton*> actions;
    // Copying is offered only for a new meeting. For an existing one copyButton_ stays null, and
    // users of copyButton() must allow for that.
    if (!meeting_) {
        copyButton_ = outlinedButton(QStringLiteral("folder_copy"), QStringLiteral("복사"));
        connect(copyButton_, &QPushButton::clicked, this, &RaMeetingWrite::copyFromMeeting);
        actions << copyButton_;
    }
    moreButton_ = outlinedButton(QStringLiteral("expand_more"), QStringLiteral("더보기"));
    moreButton_->setToolTip(QStringLiteral("더보기"));
    auto* fold =
        new HeaderFold(moreButton_, {copyButton_, downloadButton_, printButton_}, HeaderFold::defaultWideWidth, this);
    // Values are matched to the menu entries from the end, because the copy entry can be missing
    // at the front. With three entries the offset is 0 and they get copy, download, print; with
    // two it is 1 and they get download, print. A new entry must be added to the buttons and the
    // values in the same place.
    const QStringList values{QStringLiteral("copy"), QStringLiteral("download"), QStringLiteral("print")};
    const QList<QAction*> entries = fold->menu()->actions();
    for (int i = 0; i < entries.size(); ++i)
        entries[i]->setData(values[i + values.size() - entries.size()]);
    actions << downloadButton_ << printButton_ << moreButton_;
    QWidget* header = buildHeader(QStringLiteral("위험성평가 회의록 작성"), actions, [this] { saveMeeting(); });
    header->setContentsMargins(20, 16, 20, 0);
    column->addWidget(header);
    fold->watch(header);
    column->addSpacing(12);

    // The stack order must match the navigator's labels: index 0 is the form and index 1 the
    // photos.
    pages_ = new QStackedWidget;
    pages_->addWidget(buildForm());
    auto* notReady = new QLabel(photosNotReady);
    notReady->setAlignment(Qt::AlignCenter);
    setRole(notReady, "raNotReady");
    // Tracked separately from the stack so that showPhotoPage can tell this placeholder from the
    // real panel and swap it.
    photoPage_ = notReady;
    pages_->addWidget(notReady);
    column->addWidget(pages_, 1);
    nav_ = new ShcPageNav(0, [this](int index) { selectPage(index); },
                          {QStringLiteral("위험성평가 회의록"), QStringLiteral("사진대지")});
    column->addWidget(nav_);
    column->addSpacing(8);
    return page;
}

QWidget* RaMeetingWrite::buildForm()
{
    auto* form = new QWidget;
    // Caps the form's width on wide windows; the centring layout below then keeps it in the middle
    // and at the top.
    form->setMaximumWidth(820);
    auto* column = tightColumn(form);

    auto* banner = new QFrame;
    banner->setObjectName(QStringLiteral("raFormBanner"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(12, 8, 12, 8);
    auto* bannerTitle = new QLabel(kTitleSpaced);
    setRole(bannerTitle, "raBannerTitle");
    bannerRow->addWidget(bannerTitle);
    bannerRow->addStretch(1);
    auto* law = new QLabel(QStringLiteral("산업안전보건법 제36조"));
    setRole(law, "raBannerLaw");
    bannerRow->addWidget(law);
    column->addWidget(banner);
    column->addSpacing(14);

    auto* title = new QLabel(kTitleSpaced);
    title->setAlignment(Qt::AlignCenter);
    setRole(title, "raFormTitle");
    column->addWidget(title);
    auto* basis =
        new QLabel(QStringLiteral("근거: 산업안전보건법 제36조 · 주제: 당일 작업 위험요인 공유 및 개선대책 협의"));
    basis->setAlignment(Qt::AlignCenter);
    setRole(basis, "raFormBasis");
    column->addWidget(basis);
    column->addSpacing(14);

    column->addWidget(band(QStringLiteral("1. 회의 정보")));
    column->addWidget(buildInfoGrid());
    column->addSpacing(14);
    column->addWidget(buildHazardSection());
    column->addSpacing(14);
    column->addWidget(buildContentSection());
    column->addSpacing(14);
    column->addWidget(buildAttendeeSection());
    column->addSpacing(40);

    auto* centred = new QWidget;
    auto* centring = new QHBoxLayout(centred);
    centring->setContentsMargins(20, 0, 20, 24);
    centring->addWidget(form, 1, Qt::AlignTop | Qt::AlignHCenter);
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The form is meant to shrink to the viewport's width, so only vertical scrolling is left.
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(centred);
    return scroll;
}

QWidget* RaMeetingWrite::buildInfoGrid()
{
    auto* host = new QWidget;
    auto* grid = new QGridLayout(host);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), FormColors::title, 16), QString());
    dateButton_->setObjectName(QStringLiteral("meetDateButton"));
    dateButton_->setCursor(Qt::PointingHandCursor);
    dateButton_->setFlat(true);
    // Right-to-left layout puts the calendar icon after the date text instead of before it.
    dateButton_->setLayoutDirection(Qt::RightToLeft);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        // A cancelled picker yields no date and leaves the current one as it was. Dates can be
        // picked from 2000-01-01 to 2100-01-01.
        if (const std::optional<QDate> picked = pickDate(this, meetDate_, QDate(2000, 1, 1), QDate(2100, 1, 1)))
            setDate(*picked);
    });
    workType_ = infoField({});
    writer_ = infoField({});
    place_ = infoField({});
    attendeeCountField_ = infoField({});
    meetTime_ = infoField({}, QStringLiteral("08:00~08:30"));
    const QList<std::pair<QString, QWidget*>> first{{QStringLiteral("개최일자"), dateButton_},
                                                    {QStringLiteral("공종"), workType_},
                                                    {QStringLiteral("작성자"), writer_}};
    const QList<std::pair<QString, QWidget*>> second{{QStringLiteral("회의장소"), place_},
                                                     {QStringLiteral("참석인원"), attendeeCountField_},
                                                     {QStringLiteral("회의시간"), meetTime_}};
    // Each pair takes two grid columns, label then field, and only the field columns stretch. The
    // writer pair has i = 2, so its label is in column 4 and its field in column 5; the second
    // list repeats this one row down, which lines up the two rows.
    int line = 0;
    for (const auto& pairs : {first, second}) {
        for (int i = 0; i < pairs.size(); ++i) {
            grid->addWidget(formLabel(pairs[i].first, i == 0 ? 76 : 64), line, i * 2);
            grid->addWidget(boxed(pairs[i].second), line, i * 2 + 1);
            grid->setColumnStretch(i * 2 + 1, 1);
        }
        ++line;
    }
    return host;
}

QWidget* RaMeetingWrite::buildHazardSection()
{
    auto* host = new QWidget;
    auto* column = tightColumn(host);
    column->addWidget(band(QStringLiteral("2. 위험요인 · 개선대책"),
                           {chipButton(QStringLiteral("＋ 라이브러리 차출"), [this] { pickFromLibrary(); }),
                            chipButton(QStringLiteral("＋ 행 추가"), [this] { addRow(); })}));
    column->addWidget(headerRow({{QStringLiteral("구분"), 2},
                                 {QStringLiteral("중점 위험요인"), 6},
                                 {QStringLiteral("개선대책"), 6},
                                 {QStringLiteral("담당"), 2}}));
    // Starts empty. Lines are added later by fill or padRows, once loading or creating is done.
    hazardRows_ = new QVBoxLayout;
    hazardRows_->setSpacing(0);
    column->addLayout(hazardRows_);
    return host;
}

QWidget* RaMeetingWrite::buildContentSection()
{
    auto* host = new QWidget;
    auto* column = tightColumn(host);
    column->addWidget(band(QStringLiteral("3. 회의 내용 · 지난 FEED-BACK")));
    auto* heads = new QHBoxLayout;
    heads->setSpacing(0);
    heads->addWidget(formLabel(QStringLiteral("회의 내용")), 1);
    heads->addWidget(formLabel(QStringLiteral("지난 FEED-BACK")), 1);
    column->addLayout(heads);
    content_ = new RaMeetingCellEdit(QStringLiteral("회의 내용"), 84, Qt::AlignLeft);
    feedback_ = new RaMeetingCellEdit(QStringLiteral("지난 FEED-BACK"), 84, Qt::AlignLeft);
    auto* fields = new QHBoxLayout;
    fields->setSpacing(0);
    fields->addWidget(boxed(content_), 1);
    fields->addWidget(boxed(feedback_), 1);
    column->addLayout(fields);
    return host;
}

QWidget* RaMeetingWrite::buildAttendeeSection()
{
    auto* host = new QWidget;
    auto* column = tightColumn(host);
    // The table must exist before the band is made, because the band's import buttons come from
    // it.
    attendees_ = new AttendeeTable({.siteId = site().id,
                                    .signTitle = QStringLiteral("서명"),
                                    .look = AttendeeLook::form,
                                    .minRows = minAttendeeRows});
    column->addWidget(band(QStringLiteral("4. 참석자"), attendees_->importButtons()));
    column->addWidget(attendees_);
    return host;
}

// The one place that changes the date once the page exists, keeping meetDate_ and the button's
// text in step. The button is display only; saving reads meetDate_.
void RaMeetingWrite::setDate(QDate date)
{
    meetDate_ = date;
    dateButton_->setText(date.toString(kDateFormat));
}

// Sets every text optional, using an empty string for a cleared field. saveMeeting dereferences
// them without a check and depends on this.
RaMeetingLog RaMeetingWrite::currentLog() const
{
    RaMeetingLog log;
    // The editor's document id comes first, since a new meeting gets its id only after opening;
    // the id of the meeting passed in is the fallback.
    log.id = docId().value_or(meeting_ ? meeting_->id : QString());
    log.siteId = site().id;
    log.siteName = site().name;
    log.meetDate = meetDate_;
    log.workType = workType_->text().trimmed();
    log.writer = writer_->text().trimmed();
    log.place = place_->text().trimmed();
    log.attendeeCount = attendeeCountField_->text().trimmed();
    log.meetTime = meetTime_->text().trimmed();
    log.content = content_->toPlainText().trimmed();
    log.feedback = feedback_->toPlainText().trimmed();
    return log;
}

QList<RaMeetingRow> RaMeetingWrite::collectRows() const
{
    QList<RaMeetingRow> rows;
    // Follows the on-screen order and leaves out blank lines, so the padding added by padRows
    // never reaches storage or the PDF.
    for (const RaMeetingHazardLine* line : hazards_)
        if (!line->isBlank())
            rows << line->value();
    return rows;
}

QList<RaMeetingAttendee> RaMeetingWrite::collectAttendees() const
{
    return attendeeRecords<RaMeetingAttendee>(attendees_->entries());
}

// Used both for the first load and for applying a copy. In the second case the form already has
// lines, so they are cleared first or the copied rows would land below them.
void RaMeetingWrite::fill(const QList<RaMeetingRow>& rows, const QList<RaMeetingAttendee>& attendees)
{
    clearRows();
    for (const RaMeetingRow& row : rows) {
        // The callback looks up the line's index when the button is pressed, not when the line is
        // made, because earlier removals shift the positions.
        auto* line =
            new RaMeetingHazardLine(row, [this](RaMeetingHazardLine* l) { removeRow(int(hazards_.indexOf(l))); });
        hazards_ << line;
        hazardRows_->addWidget(line);
    }
    attendees_->fill(attendeeEntries(attendees));
    padRows();
}

void RaMeetingWrite::clearRows()
{
    // Deleting a widget also takes it out of its layout, so hazardRows_ needs no separate step.
    // Must not be called from a line's own remove callback, as the line would be destroyed while
    // its handler is running.
    for (RaMeetingHazardLine* line : std::as_const(hazards_))
        delete line;
    hazards_.clear();
}

// Only adds, never removes: 4 stored rows get 2 blank ones to reach 6, while 9 stay 9. Lines
// already present keep their contents.
void RaMeetingWrite::padRows()
{
    while (hazards_.size() < minHazardRows)
        addRow();
    attendees_->fillUpTo(minAttendeeRows);
}

void RaMeetingWrite::addRow()
{
    auto* line = new RaMeetingHazardLine({}, [this](RaMeetingHazardLine* l) { removeRow(int(hazards_.indexOf(l))); });
    hazards_ << line;
    hazardRows_->addWidget(line);
}

// The minimum row count isn't enforced here, so the user can go below 6 lines; padding happens
// only after opening or filling.
void RaMeetingWrite::removeRow(int index)
{
    // Also catches the -1 that indexOf gives for a line no longer in the list, such as one already
    // removed but still waiting for deletion.
    if (index < 0 || index >= hazards_.size())
        return;
    RaMeetingHazardLine* line = hazards_.takeAt(index);
    hazardRows_->removeWidget(line);
    // Deferred because the call usually comes from the line's own remove button, which must
    // outlive its signal handler.
    line->deleteLater();
}

// The search restarts at the top for each item, and filling a line makes it no longer free, so
// items land in order. With 6 lines of which 2 are filled, 5 items take the 4 free lines and one
// added line. A line with only a division or owner still counts as free and keeps those texts.
void RaMeetingWrite::takeLibraryItems(const QList<RaLibraryItem>& items)
{
    for (const RaLibraryItem& item : items) {
        auto free = std::find_if(hazards_.cbegin(), hazards_.cend(),
                                 [](const RaMeetingHazardLine* line) { return line->isFreeForLibrary(); });
        // Adding a line can reallocate the list and invalidate the iterator, so it is taken again
        // from the new end.
        if (free == hazards_.cend()) {
            addRow();
            free = hazards_.cend() - 1;
        }
        (*free)->setHazardAndMeasure(item.hazard, item.measure.value_or(QString()));
    }
}

// The dialog is modal and lives on the stack; cancelling it leaves the lines unchanged.
void RaMeetingWrite::pickFromLibrary()
{
    RaLibraryPickDialog dialog(site().id, this);
    if (dialog.exec() == QDialog::Accepted)
        takeLibraryItems(dialog.chosen());
}

void RaMeetingWrite::selectPage(int index)
{
    // Without an id there is nothing to attach photos to, so the navigator is set back to the page
    // still on display and the switch is tried again from the callback once an id is available.
    if (index == 1 && !docId()) {
        nav_->setCurrent(page_);
        // The photos need the meeting's row: made now when the opening could not make it.
        withDocId([this](const QString&) { selectPage(1); });
        return;
    }
    page_ = index;
    if (index == 1)
        showPhotoPage();
    // Comes after showPhotoPage, because replacing the widget at index 1 would otherwise disturb
    // the page just selected.
    pages_->setCurrentIndex(index);
    nav_->setCurrent(index);
}

void RaMeetingWrite::showPhotoPage()
{
    // The panel is built once and then kept, so later visits find the same panel with any unsaved
    // captions.
    if (qobject_cast<PhotoSheetPanel*>(photoPage_.data()))
        return;
    auto* panel = new PhotoSheetPanel(PhotoOwnerType::meeting, *docId(), RaMeetingPdf::photoTitle);
    // The placeholder leaves the stack before the panel goes in at index 1, so the stack still has
    // two pages and the navigator's indices hold.
    pages_->removeWidget(photoPage_);
    photoPage_->deleteLater();
    photoPage_ = panel;
    pages_->insertWidget(1, panel);
}

// Snapshots the form on the calling side. The save task captures values rather than widgets, so
// edits made while it runs don't alter what is written.
void RaMeetingWrite::saveMeeting()
{
    const RaMeetingLog log = currentLog();
    // Cleared fields are included as empty strings, so emptying a text overwrites the stored one.
    // A new form field must be added both here and in currentLog.
    QJsonObject columns{
        {QStringLiteral("site_name"), site().name},   {QStringLiteral("meet_date"), meetDate_.toString(kDateFormat)},
        {QStringLiteral("work_type"), *log.workType}, {QStringLiteral("writer"), *log.writer},
        {QStringLiteral("place"), *log.place},        {QStringLiteral("attendee_count"), *log.attendeeCount},
        {QStringLiteral("meet_time"), *log.meetTime}, {QStringLiteral("content"), *log.content},
        {QStringLiteral("feedback"), *log.feedback}};
    // Before the first visit to the photo page this is still the placeholder, so the cast gives
    // null and no captions are written.
    const auto* photos = qobject_cast<const PhotoSheetPanel*>(photoPage_.data());
    save(
        [log, columns, rows = collectRows(), attendees = collectAttendees(),
         captions = photos ? photos->unsavedCaptionWrites() : QList<PhotoCaptionWrite>()](DocumentId& id) {
            // Row creation is passed to the service as a callback routed through id.ensure, so the
            // document id governs it and the rest of the save works with the same id.
            RaMeetingService::save([&id](const auto& create) { return id.ensure(create); }, log, columns, rows,
                                   attendees, captions);
        },
        [this] { leaveSaying(QStringLiteral("저장 완료")); });
}

// Prints what the form shows now, including unsaved changes, as the captures are evaluated when
// the button is pressed.
void RaMeetingWrite::print()
{
    DocOutput::print(
        this,
        [log = currentLog(), rows = collectRows(), attendees = collectAttendees()] {
            return RaMeetingPdf::buildBytes(log, attendees, rows);
        },
        {}, [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

void RaMeetingWrite::downloadPdf()
{
    // Needed twice, for the PDF content and for the file name, so both come from the same
    // snapshot.
    const RaMeetingLog log = currentLog();
    DocOutput::saveToChosenFolder(
        this,
        [log, rows = collectRows(), attendees = collectAttendees()] {
            return RaMeetingPdf::buildBytes(log, attendees, rows);
        },
        RaMeetingPdf::fileName(log),
        [this](std::optional<QString> path) {
            // No path means there is no saved file to report, so no toast is shown.
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
}

// Place and date are left out because a new meeting is stored with both already set. One that was
// opened and abandoned holds only those and gives false; text made of spaces also counts as empty.
bool RaMeetingWrite::hasMeetingContent(const RaMeetingLog& meeting)
{
    for (const std::optional<QString>& text :
         {meeting.workType, meeting.writer, meeting.attendeeCount, meeting.meetTime, meeting.content, meeting.feedback})
        if (!text.value_or(QString()).trimmed().isEmpty())
            return true;
    return false;
}

// Changes only the form and leaves meeting_ and the document id alone, so a later save writes the
// copied contents to this editor's own record.
void RaMeetingWrite::applyCopy(const RaMeetingLog& source, const QList<RaMeetingRow>& rows,
                               const QList<RaMeetingAttendee>& attendees)
{
    if (source.meetDate)
        setDate(*source.meetDate);
    workType_->setText(source.workType.value_or(QString()));
    writer_->setText(source.writer.value_or(QString()));
    // Unlike on opening, a source without a place leaves the field empty instead of using the
    // default.
    place_->setText(source.place.value_or(QString()));
    attendeeCountField_->setText(source.attendeeCount.value_or(QString()));
    meetTime_->setText(source.meetTime.value_or(QString()));
    content_->setPlainText(source.content.value_or(QString()));
    feedback_->setPlainText(source.feedback.value_or(QString()));
    fill(rows, attendees);
}

// Keeps the order of the list it is given. Excluding ownId matters because a new meeting is stored
// on opening and can therefore appear in the site's own list.
QList<RaMeetingLog> RaMeetingWrite::copyCandidates(const QList<RaMeetingLog>& meetings, const QString& ownId)
{
    QList<RaMeetingLog> out;
    for (const RaMeetingLog& meeting : meetings)
        if (meeting.id != ownId && hasMeetingContent(meeting))
            out << meeting;
    return out;
}

DocCopyEntry RaMeetingWrite::copyEntry(const RaMeetingLog& meeting)
{
    return {DocCopyEntry::titleOf(meeting.meetDate, meeting.workType, RaMeetingService::docType),
            DocCopyEntry::subtitleOf({meeting.place, meeting.writer})};
}

void RaMeetingWrite::copyFromMeeting()
{
    // The source's rows and attendees are read only for the meeting that was chosen, not for each
    // candidate. The list and children callbacks work without the editor; apply is the one that
    // uses it.
    copyFromEarlier(
        this, DocCopySetup<RaMeetingLog, Children>{
                  .docType = RaMeetingService::docType,
                  .list = [siteId = site().id] { return RaMeetingService::listLogs(siteId); },
                  .candidates = [ownId = docId().value_or(QString())](
                                    const QList<RaMeetingLog>& logs) { return copyCandidates(logs, ownId); },
                  .entry = &RaMeetingWrite::copyEntry,
                  .children = [](const RaMeetingLog& source) { return readChildren(source.id); },
                  .apply = [this](const RaMeetingLog& source,
                                  const Children& children) { applyCopy(source, children.first, children.second); }});
}

} // namespace veltaro

#include "moc_ra_meeting_write.cpp"
