/*
 * Edits one work permit: header, kinds of work, managers, risks, checks and seals. form_ is the
 * working copy; the fields write into it, and the build functions create widgets from it, so
 * loading or copying means changing form_ and calling rebuild(). Saving and PDF output take a copy
 * of form_, so they can run in the background while editing goes on. Seal slots float above the
 * table cells and are therefore queued during a build and created at its end. The permit's own
 * data is shown at once, its child rows after they are read.
 */
#include "desktop/screens/workplan/work_permit_write.h"

#include "constants/kit/numbering.h"
#include "constants/workplan/work_permit_type.h"
#include "desktop/widgets/kit/sign_slot.h"
#include "desktop/widgets/risk/susi_pick_dialog.h"
#include "desktop/widgets/workplan/seal_choice_dialog.h"
#include "desktop/widgets/workplan/wp_form_kit.h"
#include "models/sites/site.h"
#include "models/workplan/work_permit.h"
#include "platform/async/async.h"
#include "platform/clock/clock.h"
#include "services/kit/ensure_id.h"
#include "services/workplan/work_permit_pdf.h"
#include "services/workplan/work_permit_service.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/growing_text_edit.h"
#include "widgets/pdf_preview_dialog.h"
#include "widgets/style_release.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {

// Works on the passed form alone and touches no widget, so it can run as background work.
QByteArray pdfOf(const WorkPermitForm& form, const QString& id)
{
    return WorkPermitPdf::buildBytes(form.record(id), form.checkRecords(), form.managerRecords(), form.riskRecords(),
                                     form.signatures());
}

QLabel* headCell(const QString& text, int width = 0) { return wpFixedCell(text, "wpHeadLabel", width, wpRowHeight); }

QLabel* valueCell(const QString& text, int width = 0) { return wpFixedCell(text, "wpCell", width, wpRowHeight); }

QLineEdit* boundField(QObject* owner, const QString& name, const QString& text, Qt::Alignment align,
                      std::function<void(const QString&)> store)
{
    QLineEdit* edit = wpBoundLine(owner, text, std::move(store), align);
    edit->setObjectName(name);
    return edit;
}

GrowingTextEdit* boundLines(QObject* owner, const QString& name, const QString& text,
                            std::function<void(const QString&)> store)
{
    GrowingTextEdit* edit = wpBoundLines(owner, text, std::move(store));
    edit->setObjectName(name);
    return edit;
}

// A field that fills its table row's height, however tall its neighbours make it.
QLineEdit* filling(QLineEdit* edit)
{
    edit->setSizePolicy(edit->sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    return edit;
}

// Row numbers in object names start at 0: the first manager's name field is "managerName_0".
QString numbered(const QString& name, int index) { return name + QLatin1Char('_') + QString::number(index); }
} // namespace

// A log with an empty id counts as a new document that merely starts with content: the base gets
// no id, while form_ is still filled from the log. For that reason log is read here and not moved
// away.
WorkPermitWrite::WorkPermitWrite(const Site& site, std::optional<WorkPermitLog> log, std::function<void()> onClose,
                                 QWidget* parent)
    : DocEditor(site, log && !log->id.isEmpty() ? std::optional(log->id) : std::nullopt, std::move(onClose), parent),
      form_(WorkPermitForm::opened(this->site().id, this->site().name, log, Clock::instance().today()))
{
    writesTo(WorkPermitLog::table);
    setObjectName(QStringLiteral("workPermitWrite"));
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    WpTopBar top = wpTopBar(this, WorkPermitService::docType,
                            {.back = [this] { leave(); },
                             .copy = [this] { openCopyPicker(); },
                             .tempSave = [this] { tempSave(); },
                             .preview = [this] { preview(); },
                             .print = [this] { print(); },
                             .savePdf = [this] { downloadPdf(); }});
    top.subtitle->setFullText(QStringLiteral("서류작성 · 작업 계획서/허가서 · 작업허가서"));
    // The frame's "저장" with its busy bar; the other actions are disabled while it saves.
    QWidget* frame = buildHeader(QString(), top.actions, [this] { saveAndClose(); });
    top.placeSaveFrame(frame, backButton(), saveButton());
    column->addWidget(top.bar);
    column->addWidget(wpFormScroll(formHost_), 1);
    setContent(page);
    // Must follow wpFormScroll() above, which is given formHost_, the place where rebuild() puts
    // the form. The header data shows now; the child rows of a stored permit follow with a second
    // rebuild().
    rebuild();
    if (const std::optional<QString> id = docId())
        loadOnOpen<WorkPermitChildren>([id = *id] { return WorkPermitService::children(id); },
                                       [this](WorkPermitChildren c) {
                                           form_.fillChildren(c.managers, c.risks, c.checks);
                                           rebuild();
                                       });
    else
        showPrepared();
}

// Does nothing, so this editor does not adapt its layout through this hook.
void WorkPermitWrite::fitWindow(const Responsive&) {}

// Replaces the whole form. buildForm() is an argument and so finishes before the swap begins:
// during a build the previous form still exists, and members such as kindCells_ may point into it
// until their section is built again.
void WorkPermitWrite::rebuild() { wpSwapForm(formHost_, formWidget_, buildForm()); }

QWidget* WorkPermitWrite::buildForm()
{
    auto* form = new QWidget;
    form->setObjectName(QStringLiteral("permitForm"));
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildTitleBlock(form));
    const auto section = [column](QWidget* band, QWidget* body) {
        column->addSpacing(12);
        column->addWidget(band);
        column->addWidget(body);
    };
    section(wpBand(QStringLiteral("1. 작업 개요")), buildOverview());
    auto* note = styledLabel(QStringLiteral("체크 → 상단 작업종류 자동 반영"), "wpHint");
    section(wpBand(QStringLiteral("2. 허가 작업 구분"), note), buildKinds());
    section(wpBand(QStringLiteral("3. 관리감독자 및 작업자 현황")), buildManagers(form));
    auto* import = new QPushButton(QStringLiteral("⬇ 위험성평가 차출"));
    import->setObjectName(QStringLiteral("importRisksButton"));
    import->setCursor(Qt::PointingHandCursor);
    setRole(import, "wpGoldMini");
    connect(import, &QPushButton::clicked, this, [this] { importRisks(); });
    section(wpBand(QStringLiteral("4. 위험성평가"), import), buildRisks());
    section(wpBand(QStringLiteral("5. 작업 전·중·후 안전조치 확인사항")), buildChecks());
    column->addStretch(1);
    // Slots float on the form, so they are made once their cells stand inside it.
    for (const std::function<void()>& place : std::exchange(whenPlaced_, {}))
        place();
    return form;
}

QWidget* WorkPermitWrite::buildTitleBlock(QWidget* overlay)
{
    auto* titleRow = new QHBoxLayout;
    titleRow->addStretch(1);
    titleRow->addWidget(styledLabel(QStringLiteral("작 업 허 가 서  "), "wpHeadTitle"), 0, Qt::AlignVCenter);
    titleRow->addWidget(styledLabel(QStringLiteral("(Permit To Work)"), "wpHeadSubtitle"), 0, Qt::AlignVCenter);
    titleRow->addStretch(1);

    auto* below = new QHBoxLayout;
    below->setContentsMargins(0, 0, 0, 0);
    below->setSpacing(0);
    auto* left = new QWidget;
    left->setFixedWidth(250);
    QGridLayout* rows = wpTableGrid(left);
    rows->setColumnStretch(1, 1);
    rows->addWidget(headCell(QStringLiteral("작업종류"), 82), 0, 0);
    kindsValue_ = styledLabel(QString(), "wpHeadValue");
    kindsValue_->setObjectName(QStringLiteral("kindsValue"));
    kindsValue_->setWordWrap(true);
    kindsValue_->setMinimumHeight(46);
    kindsValue_->setContentsMargins(6, 3, 6, 3);
    rows->addWidget(kindsValue_, 0, 1);
    // date refers to a member of form_, which keeps its place for the editor's lifetime, so the
    // lambdas may hold the reference after dateRow returns.
    const auto dateRow = [this, rows](int row, const QString& label, const char* name, std::optional<QDate>& date) {
        rows->addWidget(headCell(label, 82), row, 0);
        QPushButton* button = wpDateButton(
            this, [&date] { return date; }, [&date](QDate picked) { date = picked; });
        button->setObjectName(QString::fromLatin1(name));
        rows->addWidget(button, row, 1);
    };
    dateRow(1, QStringLiteral("허가일"), "permitDate", form_.permitDate);
    dateRow(2, QStringLiteral("작성일"), "writeDate", form_.writeDate);
    below->addWidget(left);

    std::array<QFrame*, 3> cells{};
    below->addWidget(wpApprovalGrid(46, cells), 1);
    // The seat index is the same in the cells, in form_.seats and in the slot list.
    for (int i = 0; i < 3; ++i)
        placeSeal(cells[size_t(i)], overlay, {PermitSealPlace::seat, i});
    auto* head = new QWidget;
    head->setLayout(below);
    // The label was only just created and is empty until this call. On a first build there are no
    // kind cells yet, so only the label is filled.
    refreshKinds();
    return wpColumn({wpTitleBand(titleRow), head});
}

QWidget* WorkPermitWrite::buildOverview()
{
    auto* box = new QWidget;
    QGridLayout* grid = wpTableGrid(box);
    // As with the dates, text is a plain member whose address stays put, so holding a reference is
    // fine here. The table rows further down are held by index instead.
    const auto line = [this](const char* name, QString& text, Qt::Alignment align) {
        return boundField(this, QString::fromLatin1(name), text, align, [&text](const QString& t) { text = t; });
    };
    const Qt::Alignment leftAligned = Qt::AlignLeft | Qt::AlignVCenter;
    grid->addWidget(headCell(QStringLiteral("작업명"), 110), 0, 0);
    grid->addWidget(line("work_name", form_.workName, leftAligned), 0, 1, 1, 3);
    grid->addWidget(headCell(QStringLiteral("작업기간"), 110), 1, 0);
    grid->addWidget(line("work_period", form_.workPeriod, leftAligned), 1, 1, 1, 3);
    grid->addWidget(headCell(QStringLiteral("작업위치"), 110), 2, 0);
    grid->addWidget(line("work_location", form_.workLocation, leftAligned), 2, 1, 1, 3);
    grid->addWidget(headCell(QStringLiteral("작업업체"), 110), 3, 0);
    grid->addWidget(line("work_company", form_.workCompany, Qt::AlignCenter), 3, 1);
    grid->addWidget(headCell(QStringLiteral("인원"), 70), 3, 2);
    QLineEdit* headcount = line("headcount", headcount_, Qt::AlignCenter);
    headcount->setFixedWidth(120);
    grid->addWidget(headcount, 3, 3);
    grid->setColumnStretch(1, 1);
    return box;
}

QWidget* WorkPermitWrite::buildKinds()
{
    auto* box = new QWidget;
    QGridLayout* grid = wpTableGrid(box);
    kindCells_.clear();
    const QList<WorkPermitType>& kinds = WorkPermitType::all();
    for (int i = 0; i < kinds.size(); ++i) {
        const WorkPermitType& kind = kinds[i];
        // The circled number counts from 1 while the grid counts from 0: with i = 5 the cell shows
        // number 6 and sits in row 1, column 1.
        auto* cell = new QCheckBox(circledNumber(i + 1) + QLatin1Char(' ') + kind.label);
        cell->setObjectName(QStringLiteral("kind_") + kind.key);
        cell->setCursor(Qt::PointingHandCursor);
        cell->setMinimumHeight(wpRowHeight);
        setRole(cell, "wpKindCell");
        // Uses clicked and not toggled, because refreshKinds() calls setChecked(), which would
        // emit toggled and change the kinds again.
        connect(cell, &QCheckBox::clicked, this, [this, key = kind.key] { toggleKind(key); });
        grid->addWidget(cell, i / 4, i % 4);
        kindCells_.append(cell);
    }
    for (int c = 0; c < 4; ++c)
        grid->setColumnStretch(c, 1);
    refreshKinds();
    return box;
}

void WorkPermitWrite::refreshKinds()
{
    if (kindsValue_) {
        const QStringList lines = WorkPermitType::titleLines(form_.kinds);
        kindsValue_->setText(lines.isEmpty() ? QStringLiteral("아래 2번에서 작업 종류를 선택하세요")
                                             : lines.join(QLatin1Char('\n')));
        // The role follows the text, so the prompt to choose a kind is styled apart from real
        // values.
        setRole(kindsValue_, lines.isEmpty() ? "wpKindsHint" : "wpHeadValue");
    }
    const QList<WorkPermitType>& kinds = WorkPermitType::all();
    // Cells and kinds are matched by position; buildKinds() appends the cells in the order of
    // WorkPermitType::all().
    for (int i = 0; i < kindCells_.size() && i < kinds.size(); ++i)
        if (QCheckBox* cell = kindCells_[i])
            cell->setChecked(form_.kinds.contains(kinds[i].key));
}

void WorkPermitWrite::toggleKind(const QString& key)
{
    // Qt has already flipped the pressed box by now. Setting all boxes again from form_.kinds
    // keeps the screen equal to what will be saved.
    form_.toggleKind(key);
    refreshKinds();
}

QWidget* WorkPermitWrite::buildManagers(QWidget* overlay)
{
    auto* box = new QWidget;
    QGridLayout* grid = wpTableGrid(box);
    grid->addWidget(headCell(QStringLiteral("구 분"), 110), 0, 0);
    grid->addWidget(headCell(QStringLiteral("소속 / 직위")), 0, 1);
    grid->addWidget(headCell(QStringLiteral("성 명")), 0, 2);
    grid->addWidget(headCell(QStringLiteral("서명 / 날인"), 120), 0, 3);
    for (int r = 0; r < form_.managers.size(); ++r) {
        PermitManagerRow& row = form_.managers[r];
        grid->addWidget(valueCell(row.role, 110), r + 1, 0);
        // The row is looked up by index at each change and not held by reference. form_ is copied
        // for saving and PDF output, and a QList shares its data with such a copy until the next
        // write, which moves the elements and would leave a held reference pointing at the copy's
        // data.
        grid->addWidget(filling(boundField(this, numbered(QStringLiteral("managerDept"), r), row.deptTitle,
                                           Qt::AlignLeft | Qt::AlignVCenter,
                                           [this, r](const QString& t) { form_.managers[r].deptTitle = t; })),
                        r + 1, 1);
        grid->addWidget(filling(boundField(this, numbered(QStringLiteral("managerName"), r), row.name, Qt::AlignCenter,
                                           [this, r](const QString& t) { form_.managers[r].name = t; })),
                        r + 1, 2);
        // An empty frame of fixed size; the seal itself is a slot laid over it once the whole form
        // is built.
        auto* cell = new QFrame;
        cell->setFixedSize(120, 46);
        setRole(cell, "wpSealCell");
        grid->addWidget(cell, r + 1, 3);
        placeSeal(cell, overlay, {PermitSealPlace::manager, r});
    }
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    return box;
}

QWidget* WorkPermitWrite::buildRisks()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    riskHost_ = new QVBoxLayout;
    riskHost_->setSpacing(0);
    column->addLayout(riskHost_);
    QPushButton* add = wpAddButton(QStringLiteral("항목 추가"), QStringLiteral("addRiskButton"));
    connect(add, &QPushButton::clicked, this, [this] { addRiskLine(); });
    column->addWidget(wpRightAligned(add));
    rebuildRisks();
    return box;
}

void WorkPermitWrite::rebuildRisks()
{
    // Without a risk section there is nowhere to put the table; form_.risks keeps the rows, and
    // the next build shows them.
    if (!riskHost_)
        return;
    // During a full rebuild riskHost_ is already the new layout while riskTable_ may still be the
    // previous form's table. Removing a widget that the layout does not hold has no effect, so
    // both cases can share these steps.
    if (riskTable_) {
        riskHost_->removeWidget(riskTable_);
        discardPart(riskTable_);
        // Takes the old table out of the widget tree at once, so that it neither stays visible nor
        // is found under the name the new table is about to get.
        riskTable_->setParent(nullptr);
    }
    auto* table = new QWidget;
    table->setObjectName(QStringLiteral("riskTable"));
    QGridLayout* grid = wpTableGrid(table);
    grid->addWidget(headCell(QStringLiteral("번호"), 44), 0, 0);
    grid->addWidget(headCell(QStringLiteral("유해·위험요인")), 0, 1);
    grid->addWidget(headCell(QStringLiteral("위험성\n수준"), 60), 0, 2);
    grid->addWidget(headCell(QStringLiteral("감소대책 (안전조치)")), 0, 3);
    grid->addWidget(headCell(QStringLiteral("잔여\n위험"), 60), 0, 4);
    grid->addWidget(headCell(QStringLiteral("확인"), 50), 0, 5);
    for (int r = 0; r < form_.risks.size(); ++r) {
        const PermitRiskRow& row = form_.risks[r];
        // Makes the store function for one text column of row r. With r = 2 and
        // &PermitRiskRow::hazard it writes form_.risks[2].hazard. The inner lambda copies r and
        // member, as it runs long after this loop has ended.
        const auto store = [this, r](QString PermitRiskRow::*member) {
            return [this, r, member](const QString& t) { form_.risks[r].*member = t; };
        };
        grid->addWidget(valueCell(QString::number(r + 1), 44), r + 1, 0);
        grid->addWidget(
            boundLines(this, numbered(QStringLiteral("riskHazard"), r), row.hazard, store(&PermitRiskRow::hazard)),
            r + 1, 1);
        QLineEdit* level = boundField(this, numbered(QStringLiteral("riskLevel"), r), row.riskLevel, Qt::AlignCenter,
                                      store(&PermitRiskRow::riskLevel));
        level->setFixedWidth(60);
        grid->addWidget(filling(level), r + 1, 2);
        grid->addWidget(
            boundLines(this, numbered(QStringLiteral("riskMeasure"), r), row.measure, store(&PermitRiskRow::measure)),
            r + 1, 3);
        QLineEdit* residual = boundField(this, numbered(QStringLiteral("riskResidual"), r), row.residual,
                                         Qt::AlignCenter, store(&PermitRiskRow::residual));
        residual->setFixedWidth(60);
        grid->addWidget(filling(residual), r + 1, 4);
        auto* tick = new QCheckBox;
        tick->setObjectName(numbered(QStringLiteral("riskTick"), r));
        // Set before connecting, so filling the table does not write back into form_.
        tick->setChecked(row.ticked);
        connect(tick, &QCheckBox::toggled, this, [this, r](bool on) { form_.risks[r].ticked = on; });
        grid->addWidget(wpTickCell(tick, 50), r + 1, 5);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    riskTable_ = table;
    riskHost_->addWidget(table);
}

void WorkPermitWrite::addRiskLine()
{
    // The other rows are drawn again from form_.risks, where their fields store what is typed.
    // Only the risk table is replaced; the remaining sections keep their widgets.
    form_.risks.append(PermitRiskRow{});
    rebuildRisks();
}

void WorkPermitWrite::importRisks()
{
    pickSusiItems(this, site().id, 6, [this](const QList<RaSusiItem>& picks) {
        // form_ decides how the picked items join the rows already there; the table is then
        // redrawn from the result.
        form_.importRisks(picks);
        rebuildRisks();
    });
}

QWidget* WorkPermitWrite::buildChecks()
{
    auto* box = new QWidget;
    QGridLayout* grid = wpTableGrid(box);
    grid->addWidget(headCell(QStringLiteral("번호"), 44), 0, 0);
    grid->addWidget(headCell(QStringLiteral("확 인 항 목")), 0, 1);
    grid->addWidget(headCell(QStringLiteral("확인 결과"), 150), 0, 2);
    grid->addWidget(headCell(QStringLiteral("비 고"), 130), 0, 3);
    // The entries refer to the previous form's buttons. They must go before the loop appends new
    // ones, because refreshCheck() finds a row's pair by its index.
    chips_.clear();
    for (int r = 0; r < form_.checks.size(); ++r) {
        const PermitCheckRow& row = form_.checks[r];
        grid->addWidget(valueCell(QString::number(r + 1), 44), r + 1, 0);
        QLabel* label = valueCell(row.label);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setContentsMargins(8, 2, 8, 2);
        grid->addWidget(label, r + 1, 1);
        auto* answers = new QFrame;
        answers->setFixedWidth(150);
        setRole(answers, "wpCell");
        auto* chipRow = new QHBoxLayout(answers);
        chipRow->setContentsMargins(6, 2, 6, 2);
        chipRow->setSpacing(6);
        std::array<QPointer<QPushButton>, 2> pair;
        // True comes first, so "이행" stands on the left; in the pair it is always index 0 and "미이행"
        // index 1, which refreshCheck() relies on.
        for (bool done : {true, false}) {
            auto* chip = new QPushButton(done ? QStringLiteral("이행") : QStringLiteral("미이행"));
            chip->setObjectName(numbered(done ? QStringLiteral("checkDone") : QStringLiteral("checkNotDone"), r));
            chip->setCheckable(true);
            chip->setCursor(Qt::PointingHandCursor);
            setRole(chip, "wpChip");
            connect(chip, &QPushButton::clicked, this, [this, r, done] { answer(r, done); });
            chipRow->addWidget(chip);
            pair[done ? 0 : 1] = chip;
        }
        grid->addWidget(answers, r + 1, 2);
        QLineEdit* note = boundField(this, numbered(QStringLiteral("checkNote"), r), row.note, Qt::AlignCenter,
                                     [this, r](const QString& t) { form_.checks[r].note = t; });
        note->setFixedWidth(130);
        grid->addWidget(note, r + 1, 3);
        chips_.append(pair);
        // Has to come after the append: with the pair not yet in chips_, the range check in
        // refreshCheck() would return and leave both chips unpressed.
        refreshCheck(r);
    }
    grid->setColumnStretch(1, 1);
    return box;
}

void WorkPermitWrite::refreshCheck(int check)
{
    if (check < 0 || check >= chips_.size() || check >= form_.checks.size())
        return;
    // There are three states. Comparing an empty optional with true or with false gives false both
    // times, so an unanswered check shows neither chip pressed; an answered one shows exactly one.
    const std::optional<bool> done = form_.checks[check].done;
    if (QPushButton* yes = chips_[check][0])
        yes->setChecked(done == true);
    if (QPushButton* no = chips_[check][1])
        no->setChecked(done == false);
}

void WorkPermitWrite::answer(int check, bool done)
{
    // The pressed chip has already toggled itself. refreshCheck() then sets both chips from the
    // stored answer, which keeps them from being pressed together without a button group.
    form_.answer(check, done);
    refreshCheck(check);
}

// Maps a place to its record in form_: seats by seat number, managers by table row. The index must
// exist, as it is not checked here. Use the reference at once and don't keep it, since a manager's
// record lives in a list whose elements can move.
SignRecord& WorkPermitWrite::seal(PermitSealPlace place)
{
    return place.kind == PermitSealPlace::seat ? form_.seats[size_t(place.index)] : form_.managers[place.index].seal;
}

SignSlot* WorkPermitWrite::sealSlot(PermitSealPlace place) const
{
    return place.kind == PermitSealPlace::seat ? seatSlots_[size_t(place.index)] : managerSlots_[size_t(place.index)];
}

void WorkPermitWrite::placeSeal(QWidget* cell, QWidget* overlay, PermitSealPlace place)
{
    // Only queues the work, because the slot needs its cell to stand inside the form already.
    // buildForm() runs the queue after the last section is added, so a call outside a build has no
    // effect until the next one.
    whenPlaced_.append([this, cell, overlay, place] {
        auto* slot = new SignSlot(cell, overlay);
        if (place.kind == PermitSealPlace::seat) {
            slot->setObjectName(QStringLiteral("seat_") + WorkPermitForm::seatKeys[size_t(place.index)]);
            seatSlots_[size_t(place.index)] = slot;
        } else {
            slot->setObjectName(numbered(QStringLiteral("managerSeal"), place.index));
            managerSlots_[size_t(place.index)] = slot;
        }
        // The callbacks hold the place and not the record, and look it up each time. Each one
        // changes form_ first and then shows the slot again, so the slot never holds a value that
        // form_ lacks.
        slot->setCallbacks({
            .onTap = [this, place] { fillSeal(place); },
            .onScale =
                [this, place](double scale) {
                    seal(place).scale = scale;
                    showSeal(place);
                },
            .onClear =
                [this, place] {
                    // Clearing resets the whole record, so size and position return to their
                    // defaults along with the image.
                    seal(place) = SignRecord{};
                    showSeal(place);
                },
            .onMove =
                [this, place](QPointF offset) {
                    seal(place).dx = offset.x();
                    seal(place).dy = offset.y();
                    showSeal(place);
                },
        });
        showSeal(place);
    });
}

void WorkPermitWrite::showSeal(PermitSealPlace place)
{
    // No slot means the form has not placed it yet; the record in form_ is kept and shown when the
    // slot is made.
    SignSlot* slot = sealSlot(place);
    if (!slot)
        return;
    const SignRecord& box = seal(place);
    slot->setValues({.image = box.hasImage() ? std::optional(box.img) : std::nullopt,
                     .scale = box.scale,
                     .baseWidth = 46,
                     .baseHeight = 38,
                     .emptyLabel = place.kind == PermitSealPlace::seat ? QStringLiteral("＋ 직인/서명")
                                                                       : QStringLiteral("＋ 서명/직인"),
                     .offset = QPointF(box.dx, box.dy)});
}

void WorkPermitWrite::fillSeal(PermitSealPlace place)
{
    chooseSealImage(this, [this, place](const QByteArray& bytes) { putSealImage(place, bytes); });
}

void WorkPermitWrite::putSealImage(PermitSealPlace place, const QByteArray& bytes)
{
    // Only the image is replaced. Scale and offset stay, so a new image takes the size and
    // position of the one before.
    seal(place).img = bytes;
    showSeal(place);
}

DocOutput::Build WorkPermitWrite::pdfBuild() const
{
    // Both values are copied when this function is called. Edits made while the PDF is being built
    // don't reach it, and the build needs nothing from the editor.
    return [form = form_, id = docId().value_or(QString())] { return pdfOf(form, id); };
}

// Saves a copy of the form as it is now. With close set, a success leaves the editor and then is
// not called; otherwise a non-empty okMsg is shown and then(true) follows. A failure shows its
// message, keeps the editor open and calls then(false) in both cases.
void WorkPermitWrite::savePermit(const QString& okMsg, bool close, std::function<void(bool)> then)
{
    save(
        [form = form_, close](DocumentId& id) {
            // The service gets its id through this wrapper: the step that creates the permit is
            // passed in by the service and run through id.ensure(), which keeps the document's id.
            WorkPermitService::save([&id](const auto& create) { return id.ensure(create); }, form, close);
        },
        [this, okMsg, close, then] {
            if (close) {
                leaveSaying(okMsg);
                return;
            }
            if (!okMsg.isEmpty())
                Toast::show(this, okMsg);
            if (then)
                then(true);
        },
        [this, then](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("저장"), error);
            if (then)
                then(false);
        });
}

void WorkPermitWrite::tempSave() { savePermit(QStringLiteral("임시저장되었습니다"), false, {}); }

void WorkPermitWrite::saveAndClose() { savePermit(QStringLiteral("저장 완료"), true, {}); }

void WorkPermitWrite::preview()
{
    // A form that could not be read is not saved, but what it shows can still be previewed.
    if (refusesWrites()) {
        showPreview();
        return;
    }
    // The empty message keeps a successful save silent. The flag is ignored, so after a failed
    // save the preview still opens, next to the failure message.
    savePermit(QString(), false, [this](bool) { showPreview(); });
}

void WorkPermitWrite::showPreview()
{
    // pdfBuild() is called only now, after any save has ended, so the preview also contains what
    // was typed while saving.
    runAsync(
        this, pdfBuild(),
        [this](QByteArray bytes) {
            showPdfFilePreview(this, bytes, QStringLiteral("작업허가서.pdf"), QStringLiteral("미리보기"));
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("미리보기 생성"), error); });
}

void WorkPermitWrite::print()
{
    // Prints what the form shows at this moment without saving it first.
    DocOutput::print(this, pdfBuild(), {},
                     [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("인쇄"), error); });
}

void WorkPermitWrite::downloadPdf()
{
    // Nothing is saved to the permit here either. The file name comes from the form's present
    // values, so it follows edits that are not stored yet.
    DocOutput::saveToChosenFolder(
        this, pdfBuild(), WorkPermitPdf::fileName(form_.record(QString())),
        [this](std::optional<QString> path) {
            // No path means that no file was written, and then no message is shown.
            if (path)
                Toast::show(this, QStringLiteral("저장됨: ") + *path);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("PDF 저장"), error); });
}

void WorkPermitWrite::openCopyPicker()
{
    runAsync(
        this,
        [siteId = site().id, own = docId()] {
            QList<WorkPermitLog> permits;
            for (const WorkPermitLog& permit : WorkPermitService::listLogs(siteId))
                if (!own || permit.id != *own)
                    permits.append(permit);
            return permits;
        },
        [this](QList<WorkPermitLog> permits) {
            if (permits.isEmpty()) {
                Toast::show(this, QStringLiteral("복사할 이전 작업허가서가 없습니다."));
                return;
            }
            // Entries are made in the order of permits, one for each, because the picker answers
            // with an index that is used on permits below.
            QList<QPair<QString, QString>> entries;
            for (const WorkPermitLog& permit : permits) {
                const QString name = permit.workName.value_or(QString());
                entries.append(
                    {name.isEmpty() ? QStringLiteral("(작업명 없음)") : name,
                     permit.permitDate ? permit.permitDate->toString(QStringLiteral("yyyy.MM.dd")) : QString()});
            }
            if (const std::optional<int> chosen = pickEarlierDoc(this, QStringLiteral("이전 작업허가서 복사"), entries))
                applyCopy(permits[*chosen]);
        },
        [this](std::exception_ptr error) {
            Toast::show(this, QStringLiteral("목록을 불러오지 못했습니다: ") + errorText(error));
        });
}

namespace {
// An earlier permit's rows, read one after another; a failed read ends the reading and
// keeps what came before it.
struct CopiedRows {
    std::optional<QList<WorkPermitManager>> managers;
    std::optional<QList<WorkPermitRisk>> risks;
    std::optional<QList<WorkPermitCheck>> checks;
    std::exception_ptr failure;
};

CopiedRows readCopiedRows(const QString& permitId)
{
    CopiedRows rows;
    // The exception is kept in the result and not passed on; otherwise the rows read before the
    // failure would be lost. If the risks fail, managers is filled while risks and checks stay
    // empty optionals.
    try {
        rows.managers = WorkPermitService::listManagers(permitId);
        rows.risks = WorkPermitService::listRisks(permitId);
        rows.checks = WorkPermitService::listChecks(permitId);
    } catch (...) {
        rows.failure = std::current_exception();
    }
    return rows;
}
} // namespace

// Copies in two steps: the header at once from the record already at hand, the rows after a
// background read. Only form_ changes here; the copy is stored by a later save.
void WorkPermitWrite::applyCopy(const WorkPermitLog& source)
{
    form_.copyHeader(source);
    rebuild();
    runAsync(
        this, [id = source.id] { return readCopiedRows(id); },
        [this, signatures = source.signatures](CopiedRows rows) {
            // An empty optional means the list was not read, and the form keeps its present rows
            // for it. A list that was read but has no rows is still handed to form_.
            if (rows.managers)
                form_.copyManagers(*rows.managers, signatures);
            if (rows.risks)
                form_.copyRisks(*rows.risks);
            if (rows.checks)
                form_.copyChecks(*rows.checks);
            // One rebuild after all three parts, also after a partial failure, so the form shows
            // the parts that did arrive before the message appears.
            rebuild();
            if (rows.failure)
                Toast::showFailure(this, QStringLiteral("복사"), rows.failure);
            else
                Toast::show(this, QStringLiteral(
                                      "이전 작업허가서를 날짜·서명·직인까지 모두 복사했습니다. 수정 후 저장하세요."));
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("복사"), error); });
}

} // namespace veltaro

#include "moc_work_permit_write.cpp"
