/*
 * Lets a user edit a list of attendees, each with a work type, a name and a drawn signature. The
 * table has no separate model: the texts live in the input widgets and the signature in its
 * SignatureCell, and entries() reads them back on demand. rows_ and the lines_ layout must keep
 * the same order, which insertRow and dropLine serve. Rows arrive by fill or setEntries, from the
 * roster dialog or from worker profiles; the last two fill blank rows before adding new ones.
 * Edits by the user and changes by code both end in changed.
 */
#include "desktop/widgets/kit/attendee_rows.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/sites/tbm_worker_pick_dialog.h"
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "platform/async/async.h"
#include "platform/image/scaled_image.h"
#include "platform/speech/tbm_tts.h"
#include "theme/app_colors.h"
#include "theme/form_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/fitted_pixmap.h"
#include "widgets/growing_text_edit.h"
#include "widgets/style_release.h"
#include "widgets/tight_layout.h"
#include "widgets/toast.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QSet>
#include <QTextOption>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int kNumberWidth = 44;
constexpr int kRemoveWidth = 36;
constexpr int kLineHeight = 40;
constexpr int kSignatureHeight = 34; // the forms' signature height, also in taller rows

// A missing text and an empty one count as the same.
bool hasText(const std::optional<QString>& text) { return text && !text->isEmpty(); }

const char* lookName(AttendeeLook look)
{
    switch (look) {
    case AttendeeLook::grid: return "grid";
    case AttendeeLook::form: return "form";
    // Leaving the switch here gives the function a return value for outlined and for a value
    // outside the enum.
    case AttendeeLook::outlined: break;
    }
    return "outlined";
}

// The role and the look the style sheet draws the kit's widgets by.
void styleAs(QWidget* widget, const char* role, AttendeeLook look)
{
    widget->setProperty("look", QString::fromLatin1(lookName(look)));
    setRole(widget, role);
}

QLabel* cellLabel(const QString& text, const char* role, AttendeeLook look)
{
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    styleAs(label, role, look);
    return label;
}

QLabel* headerCell(const QString& text, AttendeeLook look)
{
    QLabel* label = cellLabel(text, "attendeeHeaderCell", look);
    label->setMinimumHeight(32);
    return label;
}

// makeInput creates just two kinds of input, QLineEdit and GrowingTextEdit, and the cast relies on
// that. A third kind would need a branch here and in setInputText.
QString inputText(const QWidget* input)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(input))
        return line->text();
    return static_cast<const GrowingTextEdit*>(input)->text();
}

void setInputText(QWidget* input, const QString& text)
{
    if (auto* line = qobject_cast<QLineEdit*>(input))
        line->setText(text);
    else
        static_cast<GrowingTextEdit*>(input)->setText(text);
}
} // namespace

// ---- entries ----

bool AttendeeEntry::isBlank() const
{
    // Spaces alone still count as blank, but a signature without a name does not, so an import
    // never overwrites a signed row.
    return workType.trimmed().isEmpty() && name.trimmed().isEmpty() && !hasText(signature);
}

AttendeeEntry AttendeeEntry::fromWorker(const TbmWorker& worker)
{
    return {worker.workType.value_or(QString()), worker.name, worker.hasSignature() ? worker.signature : std::nullopt};
}

// The search starts anew for each entry, since a filled row is no longer blank and append can
// invalidate iterators. Rows blank, A, blank with incoming X, Y, Z become X, A, Y, Z. An incoming
// entry that is itself blank leaves its row free for the next one.
void placeIntoBlanks(QList<AttendeeEntry>& rows, const QList<AttendeeEntry>& incoming)
{
    for (const AttendeeEntry& entry : incoming) {
        const auto blank = std::find_if(rows.begin(), rows.end(), [](const AttendeeEntry& r) { return r.isBlank(); });
        if (blank != rows.end())
            *blank = entry;
        else
            rows.append(entry);
    }
}

void captureSignature(QWidget* page, const QString& name, const QString& title,
                      std::function<void(QString base64)> onSigned)
{
    const QString spoken = name.trimmed();
    if (!spoken.isEmpty())
        TbmTts::say(spoken + QStringLiteral(" 님"));
    // The pad answers through this callback; without a picture neither onSigned nor the closing
    // announcement runs, so the old signature stays.
    showSignPad(page, title, [onSigned = std::move(onSigned)](std::optional<QByteArray> png) {
        if (!png)
            return;
        onSigned(QString::fromLatin1(png->toBase64()));
        TbmTts::say(QStringLiteral("완료"));
    });
}

// ---- SignatureCell ----

SignatureCell::SignatureCell(std::function<void()> onClick, AttendeeLook look, QWidget* parent)
    : QWidget(parent), onClick_(std::move(onClick))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kLineHeight);
    // A QWidget subclass paints its style sheet background only with this attribute set; WA_Hover
    // repaints the cell when the pointer enters or leaves.
    setAttribute(Qt::WA_StyledBackground);
    setAttribute(Qt::WA_Hover);
    styleAs(this, "signatureCell", look);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    view_ = new QLabel;
    view_->setAlignment(Qt::AlignCenter);
    // The label carries the cell's look from the start, because refresh() later sets only its
    // role.
    view_->setProperty("look", property("look"));
    layout->addWidget(view_);
    openOnEnterOrSpace(this, [this] { click(); });
    refresh();
}

void SignatureCell::setSignature(const std::optional<QString>& base64)
{
    // Empty text is stored as no signature, so signature() never returns an empty string.
    signature_ = hasText(base64) ? base64 : std::nullopt;
    setProperty("formValue", signature_.value_or(QString())); // what an editor compares for unsaved changes
    // The drawing is decoded once, to fit 1200 by 136 pixels, and kept for later resizes. If it
    // comes out null the cell shows the prompt, while signature_ still keeps the text.
    drawing_ = signature_
                   ? decodeToFit(QByteArray::fromBase64(signature_->toLatin1()), QSize(1200, 4 * kSignatureHeight))
                   : QImage();
    // An empty size marks the shown pixmap as outdated; without this a new signature in a cell of
    // unchanged size would not be drawn.
    inkedRoom_ = QSize();
    refresh();
}

bool SignatureCell::showsImage() const { return !drawing_.isNull(); }

void SignatureCell::click()
{
    if (onClick_)
        onClick_();
}

void SignatureCell::mouseReleaseEvent(QMouseEvent* event)
{
    // Releasing outside the cell does not count, so a press can be cancelled by dragging away.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click();
}

void SignatureCell::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    refreshSoon();
}

void SignatureCell::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    refreshSoon();
}

// Runs refresh() once from the event loop, however many resize and show events came before it. The
// flag is cleared before the refresh, so a resize caused by it can queue another.
void SignatureCell::refreshSoon()
{
    if (refreshQueued_)
        return;
    refreshQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            refreshQueued_ = false;
            refresh();
        },
        Qt::QueuedConnection);
}

void SignatureCell::refresh()
{
    if (drawing_.isNull()) {
        view_->setPixmap({});
        view_->setText(QStringLiteral("(서명)"));
        setRole(view_, "signatureEmpty");
        return;
    }
    // True until the first pixmap after setSignature is drawn, so the role and text are switched
    // from the prompt then and not on each resize.
    if (inkedRoom_.isEmpty()) {
        setRole(view_, "signatureImage");
        view_->setText({});
    }
    // A hidden cell has not yet the width it will show at.
    if (!isVisible())
        return;
    // A cell 200 wide gives a room of 194 by 34; one narrower than 46 still gets 40 in width.
    const QSize room(std::max(width() - 6, 40), kSignatureHeight);
    const qreal ratio = devicePixelRatioF();
    // Redrawing is skipped while size and pixel ratio are unchanged; the ratio counts because the
    // same room needs another pixmap on a screen of different density.
    if (room == inkedRoom_ && ratio == inkedRatio_)
        return;
    inkedRoom_ = room;
    inkedRatio_ = ratio;
    view_->setPixmap(inkedPixmap(drawing_, room, ratio));
}

// ---- AttendeeTable ----

AttendeeTable::AttendeeTable(Setup setup, QWidget* parent) : QWidget(parent), setup_(std::move(setup))
{
    auto* layout = tightColumn(this);
    auto* header = new QWidget;
    auto* headerRow = tightRow(header);
    QLabel* number = headerCell(QStringLiteral("No"), setup_.look);
    // The header's number and remove cells have the same fixed widths as those in makeRow, and the
    // three between share the rest equally in both, which keeps the columns aligned.
    number->setFixedWidth(kNumberWidth);
    headerRow->addWidget(number);
    headerRow->addWidget(headerCell(setup_.workTypeLabel, setup_.look), 1);
    headerRow->addWidget(headerCell(QStringLiteral("성명"), setup_.look), 1);
    headerRow->addWidget(headerCell(QStringLiteral("서명"), setup_.look), 1);
    QLabel* removeHeader = headerCell({}, setup_.look);
    removeHeader->setFixedWidth(kRemoveWidth);
    headerRow->addWidget(removeHeader);
    layout->addWidget(header);
    lines_ = new QVBoxLayout;
    lines_->setSpacing(0);
    layout->addLayout(lines_);

    // The import buttons are put in no layout here; importButtons() hands out those that were
    // made, for the owner of the table to place.
    if (setup_.profileImport)
        profilesButton_ = importButton(QStringLiteral("＋ 근로자정보"), &AttendeeTable::importFromProfiles);
    if (setup_.rosterImport)
        rosterButton_ = importButton(QStringLiteral("＋ 참석자 추가"), &AttendeeTable::addFromRoster);
}

QPushButton* AttendeeTable::importButton(const QString& label, void (AttendeeTable::*action)())
{
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    styleAs(button, "attendeeImport", setup_.look);
    connect(button, &QPushButton::clicked, this, action);
    return button;
}

QList<QPushButton*> AttendeeTable::importButtons() const
{
    QList<QPushButton*> buttons;
    for (QPushButton* button : {profilesButton_, rosterButton_})
        if (button)
            buttons.append(button);
    return buttons;
}

// The form look gets a growing edit even when wrapping is off. Signals are connected after the
// first text is set, so building a row does not emit changed.
QWidget* AttendeeTable::makeInput(const QString& hint, const QString& text)
{
    const bool form = setup_.look == AttendeeLook::form;
    if (setup_.wrapping || form) {
        // A form input stands in a box with a margin of 2 above and below, so 36 plus 4 makes the
        // full line height of 40.
        auto* edit = new GrowingTextEdit(hint, form ? kLineHeight - 4 : kLineHeight);
        if (form) {
            edit->setFrameShape(QFrame::NoFrame);
            styleAs(edit, "attendeeText", setup_.look);
            edit->ensurePolished(); // the height fits the text in the sheet's font
            edit->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
        }
        edit->setText(text);
        connect(edit, &QPlainTextEdit::textChanged, this, &AttendeeTable::changed);
        return edit;
    }
    QLineEdit* field = textField(hint, kLineHeight);
    field->setAlignment(Qt::AlignCenter);
    if (setup_.look == AttendeeLook::grid)
        styleAs(field, "attendeeText", setup_.look);
    field->setText(text);
    connect(field, &QLineEdit::textChanged, this, &AttendeeTable::changed);
    return field;
}

// A form's input or button stands in a bordered cell of its own.
QWidget* AttendeeTable::boxed(QWidget* content, int margin) const
{
    if (setup_.look != AttendeeLook::form)
        return content;
    auto* cell = new QFrame;
    styleAs(cell, "attendeeCell", setup_.look);
    auto* layout = new QVBoxLayout(cell);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->addWidget(content);
    return cell;
}

AttendeeTable::Row AttendeeTable::makeRow(const AttendeeEntry& entry)
{
    Row row;
    row.line = new QWidget;
    auto* line = tightRow(row.line);
    row.number = cellLabel({}, "attendeeCell", setup_.look);
    row.number->setFixedWidth(kNumberWidth);
    line->addWidget(row.number);
    row.workType = makeInput(setup_.workTypeLabel, entry.workType);
    line->addWidget(boxed(row.workType, 2), 1);
    row.name = makeInput(QStringLiteral("성명"), entry.name);
    line->addWidget(boxed(row.name, 2), 1);
    // The callbacks keep the line widget and look up its index at the click, because an index
    // stored now would be wrong after rows above are inserted or removed.
    QWidget* owner = row.line;
    row.signature = new SignatureCell([this, owner] { captureSignAt(indexOf(owner)); }, setup_.look);
    row.signature->setSignature(entry.signature);
    line->addWidget(row.signature, 1);
    const bool form = setup_.look == AttendeeLook::form;
    row.remove =
        rowRemoveButton(kitIcon(KitIcon::close, form ? FormColors::faint : AppColors::secondaryText, form ? 16 : 18),
                        QStringLiteral("삭제"), [this, owner] { removeAt(indexOf(owner)); });
    // The grid look also needs a bordered cell around the button, whereas boxed() wraps for the
    // form look alone.
    QWidget* removeCell = row.remove;
    if (setup_.look != AttendeeLook::outlined) {
        removeCell = new QFrame;
        styleAs(removeCell, "attendeeCell", setup_.look);
        auto* box = new QVBoxLayout(removeCell);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(row.remove);
    }
    removeCell->setFixedWidth(kRemoveWidth);
    line->addWidget(removeCell);
    return row;
}

// Leaves the new row's number empty and emits nothing; callers renumber and signal once after
// their last insertion.
void AttendeeTable::insertRow(int at, const AttendeeEntry& entry)
{
    // An index outside the table is moved to the nearest end, so the layout and the list both
    // insert at the same place.
    at = std::clamp(at, 0, count());
    Row row = makeRow(entry);
    lines_->insertWidget(at, row.line);
    rows_.insert(at, row);
}

// Replaces all the widgets, so pointers to earlier inputs and cells must not be kept across this
// call.
void AttendeeTable::setEntries(const QList<AttendeeEntry>& entries)
{
    for (const Row& row : std::as_const(rows_))
        dropLine(row.line);
    rows_.clear();
    for (const AttendeeEntry& entry : entries)
        insertRow(count(), entry);
    renumber();
    emit changed();
}

QList<AttendeeEntry> AttendeeTable::entries() const
{
    QList<AttendeeEntry> list;
    for (const Row& row : rows_)
        list.append(entryOf(row));
    return list;
}

AttendeeEntry AttendeeTable::entryOf(const Row& row) const
{
    return {inputText(row.workType), inputText(row.name), row.signature->signature()};
}

void AttendeeTable::dropLine(QWidget* line)
{
    // Out of the layout at once, so the rows left take its room before it is deleted.
    lines_->removeWidget(line);
    discardPart(line);
}

// With minRows 5 and two entries, three blank rows follow; with five or more entries none do. The
// changed signal comes from setEntries, before the blank rows are added.
void AttendeeTable::fill(const QList<AttendeeEntry>& entries)
{
    setEntries(entries);
    fillUpTo(setup_.minRows);
}

QString AttendeeTable::numberText(int row) const { return row < count() ? rows_[row].number->text() : QString(); }

// Only ever adds rows; a table already longer than wanted keeps them.
void AttendeeTable::fillUpTo(int wanted)
{
    while (count() < wanted)
        insertRow(count(), {});
    renumber();
}

// Returns -1 for a line that is no longer in the table, which removeAt and captureSignAt both
// ignore.
int AttendeeTable::indexOf(const QWidget* line) const
{
    for (int i = 0; i < rows_.size(); ++i)
        if (rows_[i].line == line)
            return i;
    return -1;
}

void AttendeeTable::renumber()
{
    for (int i = 0; i < rows_.size(); ++i)
        rows_[i].number->setText(QString::number(i + 1));
}

// These accessors return null for a row at or past the end; the row must not be negative.
QWidget* AttendeeTable::workTypeInput(int row) const { return row < count() ? rows_[row].workType : nullptr; }
QWidget* AttendeeTable::nameInput(int row) const { return row < count() ? rows_[row].name : nullptr; }
// Null as well when the row uses growing edits, so callers that must work in each look need
// workTypeInput and nameInput.
QLineEdit* AttendeeTable::workTypeField(int row) const { return qobject_cast<QLineEdit*>(workTypeInput(row)); }
QLineEdit* AttendeeTable::nameField(int row) const { return qobject_cast<QLineEdit*>(nameInput(row)); }
SignatureCell* AttendeeTable::signatureCell(int row) const { return row < count() ? rows_[row].signature : nullptr; }
QToolButton* AttendeeTable::removeButton(int row) const { return row < count() ? rows_[row].remove : nullptr; }

void AttendeeTable::insertImported(const QList<AttendeeEntry>& incoming)
{
    // Fill blank rows in place (their widgets stay), append the rest.
    for (const AttendeeEntry& entry : incoming) {
        // Blankness is judged by what the inputs hold now. The search is repeated for each entry
        // because insertRow changes rows_ and the previous entry may have used up a blank row.
        const auto blank =
            std::find_if(rows_.begin(), rows_.end(), [this](const Row& r) { return entryOf(r).isBlank(); });
        if (blank == rows_.end()) {
            insertRow(count(), entry);
            continue;
        }
        // Setting the texts already emits changed through the inputs, before the signature is in
        // place; the signal at the end covers the signatures and the appended rows, which emit
        // none.
        setInputText(blank->workType, entry.workType);
        setInputText(blank->name, entry.name);
        blank->signature->setSignature(entry.signature);
    }
    renumber();
    emit changed();
}

void AttendeeTable::addFromRoster()
{
    auto* dialog = new TbmWorkerPickDialog(setup_.siteId, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::finished, this, [this, dialog] { applyRosterAnswer(dialog->answer()); });
    dialog->open();
}

// No answer leaves the table alone, an empty list adds one blank row to fill by hand, and a list
// of workers is imported.
void AttendeeTable::applyRosterAnswer(const std::optional<QList<TbmWorker>>& answer)
{
    if (!answer)
        return;
    if (answer->isEmpty()) {
        insertRow(count(), {});
        renumber();
        emit changed();
        return;
    }
    QList<AttendeeEntry> incoming;
    for (const TbmWorker& worker : *answer)
        incoming.append(AttendeeEntry::fromWorker(worker));
    insertImported(incoming);
}

void AttendeeTable::importFromProfiles()
{
    // The trimmed names now in the table go to the picker; rows without a name add nothing to the
    // set.
    QSet<QString> present;
    for (const Row& row : std::as_const(rows_))
        if (const QString name = inputText(row.name).trimmed(); !name.isEmpty())
            present.insert(name);
    // The picker answers later, when the table may already be gone, so the callback holds a
    // guarded pointer and checks it first.
    QPointer<AttendeeTable> self(this);
    WorkerProfilePickerDialog::show(
        this, present, &WorkerProfilePickerDialog::nameKey, {setup_.siteId},
        [self](std::optional<QList<WorkerProfile>> picked) {
            if (!self || !picked || picked->isEmpty())
                return;
            // The work builds all the entries, signatures included, from a copy of the profiles
            // and touches no widget. Rows are inserted together once it is done; the error path
            // only shows a message and adds no rows.
            runAsync(
                self.data(),
                [profiles = *picked] {
                    QList<AttendeeEntry> entries;
                    for (const WorkerProfile& p : profiles) // one after another, in list order
                        entries.append({p.trade.value_or(QString()), p.workerName.value_or(QString()),
                                        fetchSignatureBase64(p.signatureUrl)});
                    return entries;
                },
                [self](QList<AttendeeEntry> entries) {
                    self->insertImported(entries);
                    Toast::show(self, QStringLiteral("%1명 불러왔습니다.").arg(entries.size()));
                },
                [self](std::exception_ptr error) {
                    Toast::showFailure(self, QStringLiteral("근로자정보 불러오기"), error);
                });
        });
}

// A name of spaces alone gives "참석자 삭제됨", so the message always has a subject.
QString AttendeeTable::removedText(const QString& name)
{
    const QString trimmed = name.trimmed();
    return (trimmed.isEmpty() ? QStringLiteral("참석자") : trimmed) + QStringLiteral(" 삭제됨");
}

void AttendeeTable::removeAt(int index)
{
    if (index < 0 || index >= count())
        return;
    // The entry has to be read before dropLine, as its texts and signature exist only in the
    // widgets being discarded.
    const AttendeeEntry removed = entryOf(rows_[index]);
    dropLine(rows_.takeAt(index).line);
    renumber();
    emit changed();
    // The removed row lives only in the bar's action: once the bar closes otherwise, it is gone.
    QPointer<AttendeeTable> self(this);
    Toast::showPersistent(this, removedText(removed.name),
                          {.actionLabel = QStringLiteral("실행 취소"), .action = [self, index, removed] {
                               if (!self)
                                   return;
                               // Undo builds a new row from the saved entry. If row 4 was removed
                               // and the table has since shrunk to 2 rows, it goes in at index 2,
                               // the end.
                               self->insertRow(std::min(index, self->count()), removed);
                               self->renumber();
                               emit self->changed();
                           }});
}

void AttendeeTable::captureSignAt(int index)
{
    if (index < 0 || index >= count())
        return;
    // The cell is kept instead of the index, since rows may move while the pad is open. It is a
    // child of the table, so a null cell also covers a destroyed table, and the callback returns
    // before using this.
    QPointer<SignatureCell> cell = rows_[index].signature;
    captureSignature(this, inputText(rows_[index].name), setup_.signTitle, [this, cell](QString base64) {
        if (!cell)
            return;
        // setSignature emits nothing itself, so the table has to report the change.
        cell->setSignature(base64);
        emit changed();
    });
}

} // namespace veltaro

#include "moc_attendee_rows.cpp"
