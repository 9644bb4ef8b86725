/*
 * Edits one work plan in a form that is rebuilt from plan_ whenever its kind, a date or its stored
 * state calls for it. Inputs write into plan_, and current() turns that into a record. Full saves
 * take a snapshot of the record and run it through the base class's save(), while seals also use a
 * smaller autosave that writes just the sections and kind columns. Preview, print and PDF export
 * save first and then build from a fresh record. The first successful save gives the plan an id,
 * which replaces the photo prompt with the photo sheet.
 */
#include "desktop/screens/workplan/work_plan_write.h"

#include "desktop/widgets/kit/sign_slot.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "desktop/widgets/workplan/seal_choice_dialog.h"
#include "desktop/widgets/workplan/work_plan_type_picker.h"
#include "desktop/widgets/workplan/wp_form_kit.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/kit/ensure_id.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/workplan/work_plan_pdf.h"
#include "services/workplan/work_plan_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/elided_label.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/toast.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace veltaro {

namespace {
const QString kWorkPlanTitle = QStringLiteral("작업계획서");
// Bound as references, so no string is copied during static initialisation, when those of
// WorkPlanForm might not be set yet. The names serve as keys into plan_.texts and fields_ and as
// object names of the inputs.
const QString& kWorkName = WorkPlanForm::workName;
const QString& kWorkPeriod = WorkPlanForm::workPeriod;
const QString& kWorkPlace = WorkPlanForm::workPlace;
const QString& kWorkCompany = WorkPlanForm::workCompany;
const QString& kHeadcount = WorkPlanForm::headcount;

} // namespace

// There are three ways in: a log opens as stored, a kind starts a fresh plan dated now, and with
// neither the form starts on the first kind until the picker answers. A log with an empty id is
// treated as a document not yet stored. WorkPlanType::all() must not be empty, because first() is
// taken unchecked.
WorkPlanWrite::WorkPlanWrite(const Site& site, std::optional<WorkPlanLog> log, const WorkPlanType* type,
                             std::function<void()> onClose, QWidget* parent)
    : DocEditor(site, log && !log->id.isEmpty() ? std::optional(log->id) : std::nullopt, std::move(onClose), parent),
      plan_(log ? WorkPlanForm::stored(*log, WorkPlanType::all().first())
                : WorkPlanForm::fresh(type ? *type : WorkPlanType::all().first(), Clock::instance().now())),
      awaitingKind_(!log && !type)
{
    writesTo(WorkPlanService::table);
    setObjectName(QStringLiteral("workPlanWrite"));

    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTopBar());
    column->addWidget(wpFormScroll(formHost_), 1);
    setContent(page);
    // Comes after the page is assembled, because it writes the kind into subtitle_, which
    // buildTopBar() sets, and swaps the form into formHost_.
    rebuild();
    // The picker waits for the event loop, since dismissing it calls leave(), which must not
    // happen inside the constructor.
    if (awaitingKind_)
        QTimer::singleShot(0, this, [this] { pickKindForNew(); });
    else
        showPrepared();
}

// Finishes what the constructor put off. Without a choice there is no plan to write, so the page
// is left. Otherwise the form made for the first kind gives way to one for the chosen kind, and
// showPrepared() runs only after that.
void WorkPlanWrite::pickKindForNew()
{
    const WorkPlanType* chosen = showWorkPlanTypePicker(this);
    if (!chosen) {
        leave();
        return;
    }
    awaitingKind_ = false;
    plan_.changeKind(*chosen);
    rebuild();
    showPrepared();
}

QWidget* WorkPlanWrite::buildTopBar()
{
    WpTopBar top = wpTopBar(this, kWorkPlanTitle,
                            {.back = [this] { leave(); },
                             .copy = [this] { openCopyPicker(); },
                             .tempSave = [this] { tempSave(); },
                             .preview = [this] { preview(); },
                             .print = [this] { print(); },
                             .savePdf = [this] { downloadPdf(); }});
    // Kept for rebuild(), which writes the label of the current kind into it.
    subtitle_ = top.subtitle;
    copy_ = top.copy;
    // The frame's "저장" with its busy bar; the other actions are disabled while it saves.
    QWidget* frame = buildHeader(QString(), top.actions, [this] { saveAndClose(); });
    top.placeSaveFrame(frame, backButton(), saveButton());
    return top.bar;
}

void WorkPlanWrite::fitWindow(const Responsive&) {}

void WorkPlanWrite::rebuild()
{
    if (subtitle_)
        subtitle_->setFullText(QStringLiteral("서류작성 · 작업 계획서/허가서 · ") + plan_.kind->label);
    // Both hold pointers to widgets of the outgoing form, so they are emptied before the new form
    // fills them again.
    fields_.clear();
    seats_ = {};
    // The argument buildForm() is evaluated before the swap begins, while the old form still
    // stands. That lets buildPhotoSheet() take the photo panel out of the old form in time.
    wpSwapForm(formHost_, form_, buildForm());
}

QWidget* WorkPlanWrite::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("wpForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The form is built many times, so numbering and titles start over here; otherwise they would
    // carry on from the previous build.
    counter_ = 0;
    bandTitles_.clear();
    column->addWidget(buildHeaderBlock(form));
    column->addSpacing(12);
    column->addWidget(band(nextNumber() + QStringLiteral(". 작업개요")));
    column->addWidget(buildOverview());
    for (const WpSection& section : plan_.kind->sections) {
        // An attachList section gets no gap, band or number here. The others take the next number
        // in section order, after the overview and before the photo sheet.
        if (section.block != WpBlock::attachList) {
            column->addSpacing(12);
            column->addWidget(band(nextNumber() + QStringLiteral(". ") + section.title, bandAction(section)));
        }
        column->addWidget(sectionEditor(section, form));
    }
    column->addSpacing(12);
    column->addWidget(band(nextNumber() + QStringLiteral(". 사진대지")));
    column->addWidget(buildPhotoSheet());
    column->addStretch(1);
    // Slots float on the form, so they are made once their cells stand inside it.
    for (const std::function<void()>& place : std::exchange(whenPlaced_, {}))
        place();
    return form;
}

QWidget* WorkPlanWrite::band(const QString& title, QWidget* action)
{
    bandTitles_.append(title);
    return wpBand(title, action);
}

// The date must be one that lives as long as the button, such as a member of plan_, because both
// callbacks keep the reference. The picker returns only a day, so the old time is kept: 5 March
// 14:30 with 7 March picked becomes 7 March 14:30. An unset date gets midnight. Nothing is saved
// here.
QWidget* WorkPlanWrite::dateCell(std::optional<QDateTime>& date)
{
    return wpDateButton(
        this, [&date] { return date ? std::optional(date->date()) : std::nullopt; },
        [this, &date](QDate picked) {
            date = QDateTime(picked, date ? date->time() : QTime(0, 0));
            rebuild();
        });
}

QWidget* WorkPlanWrite::buildHeaderBlock(QWidget* overlay)
{
    auto* block = new QWidget;
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* titleRow = new QGridLayout;
    QLabel* title = styledLabel(QStringLiteral("작 업 계 획 서"), "wpHeadTitle");
    title->setAlignment(Qt::AlignCenter);
    titleRow->addWidget(title, 0, 0);
    auto* kindButton = new QPushButton(QStringLiteral("계획서 종류 ▾"));
    kindButton->setObjectName(QStringLiteral("kindButton"));
    kindButton->setCursor(Qt::PointingHandCursor);
    setRole(kindButton, "wpGoldMini");
    connect(kindButton, &QPushButton::clicked, this, [this] {
        if (const WorkPlanType* chosen = showWorkPlanTypePicker(this))
            changeKind(*chosen);
    });
    // Put in the same grid cell as the title, so the button lies over its right end and the title
    // stays centred on the full width.
    titleRow->addWidget(kindButton, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    column->addWidget(wpTitleBand(titleRow));

    auto* below = new QHBoxLayout;
    below->setSpacing(0);
    auto* left = new QWidget;
    // The label column takes 82 of the 236 pixels, which leaves 154 for the values, as margins and
    // spacing are zero.
    left->setFixedWidth(236);
    auto* rows = new QGridLayout(left);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    rows->setColumnMinimumWidth(0, 82);
    rows->setColumnStretch(1, 1);
    const auto labelCell = [](const QString& text) {
        QLabel* label = wpCellLabel(text, "wpHeadLabel");
        label->setFixedWidth(82);
        return label;
    };
    rows->addWidget(labelCell(QStringLiteral("작업종류")), 0, 0);
    rows->addWidget(wpCellLabel(plan_.kind->label, "wpHeadValue"), 0, 1);
    rows->addWidget(labelCell(QStringLiteral("허가일")), 1, 0);
    rows->addWidget(dateCell(plan_.consultDate), 1, 1);
    rows->addWidget(labelCell(QStringLiteral("작성일")), 2, 0);
    rows->addWidget(dateCell(plan_.writeDate), 2, 1);
    for (int r = 0; r < 3; ++r)
        rows->setRowStretch(r, 1);
    below->addWidget(left);

    std::array<QFrame*, 3> cells{};
    QWidget* right = wpApprovalGrid(48, cells);
    for (size_t i = 0; i < cells.size(); ++i) {
        // Cell and seat are matched by index, so the order of wpSeats must agree with the cells of
        // the approval grid.
        const WpSeat seat = wpSeats[i];
        // Queued until buildForm() has put this block into the form. The cell pointer is copied
        // because the array is local. buildForm() empties the queue as it runs it, so a later
        // build does not touch cells of an earlier form.
        whenPlaced_.append([this, cell = cells[i], overlay, seat] {
            auto* slot = new SignSlot(cell, overlay);
            slot->setObjectName(QStringLiteral("seat_") + seatKey(seat));
            // Registered before setSeat(), which would find no slot to draw otherwise. Autosave is
            // off there because the record is only being shown, not changed.
            seats_[size_t(seat)] = slot;
            setSeat(seat, plan_.model.seat(seat), false);
        });
    }
    below->addWidget(right, 1);
    column->addLayout(below);
    return block;
}

// Seat changes on this page go through here, so the model and the slot stay in step: the record is
// written first, then the slot is redrawn from it. Passing nullopt empties the seat.
void WorkPlanWrite::setSeat(WpSeat seat, const std::optional<SignRecord>& record, bool autosave)
{
    plan_.model.seat(seat) = record;
    SignSlot* slot = seats_[size_t(seat)];
    // Without a slot the record still stands in the model, and the next form build draws it.
    if (!slot)
        return;
    // A record without an image shows the empty label, though its scale and offset are still
    // applied.
    slot->setValues({.image = record && record->hasImage() ? std::optional(record->img) : std::nullopt,
                     .scale = record ? record->scale : 1.0,
                     .baseWidth = 46,
                     .baseHeight = 40,
                     .emptyLabel = QStringLiteral("＋ 직인/서명"),
                     .offset = record ? QPointF(record->dx, record->dy) : QPointF()});
    slot->setCallbacks({
        .onTap = [this, seat] { fillSeat(seat); },
        .onScale =
            [this, seat](double scale) {
                // Works on a copy of the record and ignores a seat that has been emptied. Scaling
                // and moving pass false for autosave, so the steps of a drag do not each ask for a
                // write; the next write of the plan carries the result.
                if (std::optional<SignRecord> held = plan_.model.seat(seat)) {
                    held->scale = scale;
                    setSeat(seat, held, false);
                }
            },
        .onClear = [this, seat] { setSeat(seat, std::nullopt, true); },
        .onMove =
            [this, seat](QPointF offset) {
                // The offset replaces the old one and is not added to it: a seal at (4, 2) moved
                // to (10, 5) stores 10 and 5.
                if (std::optional<SignRecord> held = plan_.model.seat(seat)) {
                    held->dx = offset.x();
                    held->dy = offset.y();
                    setSeat(seat, held, false);
                }
            },
    });
    if (autosave)
        autosaveSections();
}

void WorkPlanWrite::fillSeat(WpSeat seat)
{
    // A new image starts a new record, so the scale and offset of the previous seal are not
    // carried over. The change is autosaved.
    chooseSealImage(this,
                    [this, seat](QByteArray bytes) { setSeat(seat, SignRecord::fromImage(std::move(bytes)), true); });
}

QWidget* WorkPlanWrite::buildOverview()
{
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    const auto input = [this](const QString& name, Qt::Alignment align) {
        QLineEdit* edit = textField({}, 32);
        edit->setObjectName(name);
        edit->setAlignment(align);
        // Set before the signal is connected, so filling the form does not write back into
        // plan_.texts.
        edit->setText(plan_.texts.value(name));
        // The field writes into the page's texts as it changes; every write reads those.
        connect(edit, &QLineEdit::textChanged, this,
                [this, name](const QString& text) { plan_.texts.insert(name, text); });
        setRole(edit, "wpField");
        fields_.insert(name, edit);
        return edit;
    };
    const auto label = [](const QString& text, int width) {
        QLabel* l = wpCellLabel(text, "wpHeadLabel", 32);
        l->setFixedWidth(width);
        return l;
    };
    const std::pair<QString, QString> lines[] = {{QStringLiteral("작업명"), kWorkName},
                                                 {QStringLiteral("작업기간"), kWorkPeriod},
                                                 {QStringLiteral("작업장소"), kWorkPlace}};
    int r = 0;
    for (const auto& [text, name] : lines) {
        grid->addWidget(label(text, 110), r, 0);
        // Spans columns 1 to 3, which the last row divides into company, second label and
        // headcount.
        grid->addWidget(input(name, Qt::AlignLeft | Qt::AlignVCenter), r, 1, 1, 3);
        ++r;
    }
    grid->addWidget(label(QStringLiteral("작업업체/인원"), 110), r, 0);
    grid->addWidget(input(kWorkCompany, Qt::AlignCenter), r, 1);
    grid->addWidget(label(QStringLiteral("인원"), 70), r, 2);
    grid->addWidget(input(kHeadcount, Qt::AlignCenter), r, 3);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}

QWidget* WorkPlanWrite::buildPhotoSheet()
{
    // The panel is tied to a stored plan's id. A plan without one gets a prompt whose button saves
    // it, and that save rebuilds the form with the panel in place.
    if (const std::optional<QString> id = docId()) {
        // Every tick, date and seal redraws the form; the panel moves into the new form
        // rather than being made again, so its photos are not fetched anew and a caption
        // being typed is written once, by its own field.
        if (photos_) {
            // Only the layout's hold is released here. The caller's addWidget() then gives the
            // panel its new parent, so it is no longer a child of the old form when that form
            // goes.
            if (QWidget* oldForm = photos_->parentWidget(); oldForm && oldForm->layout())
                oldForm->layout()->removeWidget(photos_);
            return photos_;
        }
        auto* panel = new PhotoSheetPanel(QStringLiteral("work_plan"), *id, QStringLiteral("사진대지"));
        panel->setFixedHeight(460);
        photos_ = panel;
        return panel;
    }
    auto* prompt = new QFrame;
    setRole(prompt, "wpPhotoPrompt");
    auto* row = new QHBoxLayout(prompt);
    row->setContentsMargins(14, 12, 14, 12);
    row->addWidget(styledLabel(QStringLiteral("사진을 추가하려면 먼저 문서를 저장하세요."), "bodyMedium"), 1);
    auto* saveFirst = new QPushButton(QStringLiteral("저장하고 사진 추가"));
    saveFirst->setObjectName(QStringLiteral("savePhotosButton"));
    saveFirst->setCursor(Qt::PointingHandCursor);
    // A prompt built during a save has to start disabled, because savingChanged tells it only of
    // later changes.
    saveFirst->setEnabled(!isSaving());
    setRole(saveFirst, "wpGoldMini");
    // The button is the context object, so the connection ends with it when a rebuild discards the
    // prompt.
    connect(this, &DocEditor::savingChanged, saveFirst, [saveFirst](bool saving) { saveFirst->setEnabled(!saving); });
    connect(saveFirst, &QPushButton::clicked, this,
            [this] { savePlan(QStringLiteral("저장 완료 · 사진을 추가하세요"), false, {}); });
    row->addWidget(saveFirst);
    return prompt;
}

// Null for a name without an input. The pointer holds only until the next rebuild(), so it should
// not be kept.
QLineEdit* WorkPlanWrite::field(const QString& name) const { return fields_.value(name); }

PhotoSheetPanel* WorkPlanWrite::photoPanel() const { return photos_; }

// The id is empty for a plan that has not been stored yet.
WorkPlanLog WorkPlanWrite::current() const { return plan_.log(docId().value_or(QString()), site()); }

// Captures the record by value and not the page, so editing may go on while the build runs. The
// kind is captured as a pointer and has to outlive the build.
DocOutput::Build WorkPlanWrite::buildFor(const WorkPlanLog& record) const
{
    return [record, kind = plan_.kind] { return WorkPlanPdf::buildBytes(record, *kind); };
}

// Record, captions, kind and site name are copied before the job is handed to save(), so later
// typing does not alter what is written. On success the continuation gets the document's id, on
// failure nullopt after the error toast. Only saveAndClose() asks for archiving.
void WorkPlanWrite::savePlan(const QString& okMsg, bool archive, std::function<void(std::optional<QString>)> then)
{
    const WorkPlanLog record = current();
    const QList<PhotoCaptionWrite> captions = photos_ ? photos_->captionWrites() : QList<PhotoCaptionWrite>();
    // Read before the save, because by the time it succeeds the id exists and a first save could
    // no longer be told from a later one.
    const bool hadId = docId().has_value();
    save(
        [record, kind = plan_.kind, archive, captions, siteName = site().name](DocumentId& id) {
            WorkPlanService::save([&id](const auto& create) { return id.ensure(create); }, record, *kind, captions,
                                  archive, siteName);
        },
        [this, okMsg, then, hadId] {
            if (!hadId)
                rebuild(); // the photo sheet can be shown now
            // An empty text means no toast: saveAndClose() announces success while leaving, and
            // preview() shows its dialog instead.
            if (!okMsg.isEmpty())
                Toast::show(this, okMsg);
            if (then)
                then(docId());
        },
        [this, then](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("저장"), error);
            if (then)
                then(std::nullopt);
        });
}

QJsonObject WorkPlanWrite::sectionsValues() const
{
    // After a kind change the row's kind columns go with the sections, so a row never holds
    // one kind's sections under another kind's key.
    const WorkPlanLog record = current();
    // The category and label are dereferenced unchecked, so the record made by plan_.log() must
    // have both set.
    return {{QStringLiteral("sections"), record.sections},
            {QStringLiteral("plan_type"), record.planType},
            {QStringLiteral("type_category"), *record.typeCategory},
            {QStringLiteral("type_label"), *record.typeLabel}};
}

// Merges quick changes into few writes. At most one set of values waits in pendingSections_, and a
// change that finds one waiting replaces it without starting another job. Three changes before the
// job runs therefore give one update, holding the third state.
void WorkPlanWrite::autosaveSections()
{
    // Without an id there is no row to update. The change stays in plan_ until a full save creates
    // the row.
    if (!docId())
        return;
    {
        std::lock_guard lock(pendingSections_->mutex);
        // Has to be read before the assignment below, after which a value is present in either
        // case.
        const bool queued = pendingSections_->values.has_value();
        pendingSections_->values = sectionsValues();
        if (queued)
            return;
    }
    // The job captures the holder and not the values, so it writes whatever is newest when it
    // runs.
    save(
        [pending = pendingSections_](DocumentId& id) {
            std::optional<QJsonObject> values;
            {
                std::lock_guard lock(pending->mutex);
                // Taking the values out also marks the queue as free, so a change from here on
                // starts a new job. The lock ends before the update, so a new change does not wait
                // for the write.
                values = std::exchange(pending->values, std::nullopt);
            }
            const std::optional<QString> planId = id.value();
            if (values && planId)
                WorkPlanService::update(*planId, *values);
        },
        {});
}

void WorkPlanWrite::tempSave() { savePlan(QStringLiteral("임시저장되었습니다"), false, {}); }

void WorkPlanWrite::saveAndClose()
{
    // The page is left only when an id comes back. After a failure it stays open with the content
    // intact, and savePlan() has already shown the error.
    savePlan(QString(), true, [this](std::optional<QString> id) {
        if (id)
            leaveSaying(QStringLiteral("저장 완료"));
    });
}

void WorkPlanWrite::preview()
{
    // The id is ignored, so the preview is built from the form whether or not the save succeeded.
    // print() and downloadPdf() stop when it failed.
    savePlan(QString(), false, [this](std::optional<QString>) {
        runAsync(
            this, buildFor(current()),
            [this](QByteArray bytes) {
                showPdfFilePreview(this, bytes, QStringLiteral("작업계획서.pdf"), QStringLiteral("미리보기"));
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("미리보기 생성"), error); });
    });
}

void WorkPlanWrite::print()
{
    savePlan(QStringLiteral("저장 완료"), false, [this](std::optional<QString> id) {
        if (!id)
            return;
        // The record is read again after the save, so it carries the id a first save has just
        // given, along with edits made in the meantime.
        DocOutput::print(this, buildFor(current()), {},
                         [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
    });
}

void WorkPlanWrite::downloadPdf()
{
    savePlan(QStringLiteral("저장 완료"), false, [this](std::optional<QString> id) {
        if (!id)
            return;
        // One record serves both the bytes and the file name, so the two agree even if the form
        // changes during the build.
        const WorkPlanLog record = current();
        DocOutput::saveToChosenFolder(
            this, buildFor(record), WorkPlanPdf::fileName(record),
            [this](std::optional<QString> path) {
                // No path means no file to report, so it ends without a message.
                if (path)
                    Toast::show(this, QStringLiteral("저장됨: ") + *path);
            },
            [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
    });
}

void WorkPlanWrite::changeKind(const WorkPlanType& kind)
{
    // Changes the form only. The new kind reaches the row with the next write, and
    // sectionsValues() includes it for that reason.
    plan_.changeKind(kind);
    rebuild();
}

void WorkPlanWrite::openCopyPicker()
{
    // Key and id are copied here because the listing runs asynchronously and must not read the
    // page.
    const QString key = plan_.kind->key;
    const std::optional<QString> own = docId();
    runAsync(
        this,
        [siteId = site().id, key, own] {
            QList<WorkPlanLog> plans;
            for (const WorkPlanLog& plan : WorkPlanService::list(siteId))
                if (plan.planType == key && (!own || plan.id != *own))
                    plans.append(plan);
            return plans;
        },
        [this](QList<WorkPlanLog> plans) {
            const QString label = plan_.kind->label;
            if (plans.isEmpty()) {
                Toast::show(this,
                            QStringLiteral("복사할 이전 「") + label + QStringLiteral("」 작업계획서가 없습니다."));
                return;
            }
            // One entry per plan in the same order, since the chosen index is used directly on
            // plans. Filtering or sorting one list alone would copy the wrong plan.
            QList<QPair<QString, QString>> entries;
            for (const WorkPlanLog& plan : plans) {
                const QString name = plan.workName.value_or(QString());
                entries.append({name.isEmpty() ? QStringLiteral("(작업명 없음)") : name,
                                plan.writeDate ? plan.writeDate->toString(QStringLiteral("yyyy.MM.dd")) : QString()});
            }
            if (const std::optional<int> chosen =
                    pickEarlierDoc(this, QStringLiteral("이전 「") + label + QStringLiteral("」 복사"), entries))
                applyCopy(plans[*chosen]);
        },
        [this](std::exception_ptr error) {
            Toast::show(this, QStringLiteral("목록을 불러오지 못했습니다: ") + errorText(error));
        });
}

void WorkPlanWrite::applyCopy(const WorkPlanLog& source)
{
    plan_.takeCopy(source);
    fields_.clear();
    // Redraws the form before the save, so the copied content is visible at once.
    rebuild();
    // One call stores the copy with its photos and archives it; the form already shows it.
    const WorkPlanLog record = current();
    const QList<PhotoCaptionWrite> captions = photos_ ? photos_->captionWrites() : QList<PhotoCaptionWrite>();
    const bool hadId = docId().has_value();
    save(
        [record, sourceId = source.id, kind = plan_.kind, captions, siteName = site().name](DocumentId& id) {
            WorkPlanService::copyFrom([&id](const auto& create) { return id.ensure(create); }, record, sourceId, *kind,
                                      captions, siteName);
        },
        [this, hadId] {
            // A first save needs a rebuild to exchange the prompt for the panel. A panel that
            // already exists survives rebuilds with its old photos, so it has to be told to load
            // the copied ones.
            if (!hadId)
                rebuild(); // the photo sheet can be shown now
            else if (photos_)
                photos_->reload();
            Toast::show(this, QStringLiteral("이전 내용을 전체 복사했습니다 (날짜·서명·직인·이미지·사진대지 포함)"));
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("복사"), error); });
}

} // namespace veltaro

#include "moc_work_plan_write.cpp"
