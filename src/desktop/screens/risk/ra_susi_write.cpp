/*
 * Builds and runs the form for one ad-hoc assessment: header fields, a grid of hazard lines, and
 * the actions that fill, change, store and print them. Lines from the library, an earlier
 * assessment or manual entry all pass through appendRows, which creates the grid rows and connects
 * their signals. The rows hold the edited values, which editRows collects for saving, while
 * ticked_ records by key which rows a bulk change applies to. Service reads run through runAsync
 * or loadOnOpen and report back to the editor, with setBusy around the copy and output steps.
 * Printing and downloading use the stored lines, not the grid.
 */
#include "desktop/screens/risk/ra_susi_write.h"

#include "desktop/screens/risk/ra_library_pick_dialog.h"
#include "desktop/screens/risk/ra_work_type_list_dialog.h"
#include "desktop/widgets/kit/doc_output.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_grid.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "services/kit/ensure_id.h"
#include "services/risk/ra_susi_pdf.h"
#include "services/risk/risk_assessment_service.h"
#include "theme/app_colors.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {

// Also serves as the first line of each entry in the copy dialog; an undated assessment gets "-"
// in place of the date.
QString susiTitle(const RaSusi& susi)
{
    return (susi.assessedAt ? susi.assessedAt->toString(RaKit::dayFormat) : QStringLiteral("-"))
           + QStringLiteral(" 수시 위험성평가");
}

// "이전 평가서 복사": the site's other assessments; a click chooses one.
std::optional<RaSusi> chooseEarlier(QWidget* parent, const QList<RaSusi>& choices)
{
    FormDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("raSusiCopyDialog"));
    dialog.setWindowTitle(QStringLiteral("이전 평가서 복사"));
    dialog.setFixedSize(440, 440);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(RaKit::label(dialog.windowTitle(), "raDialogTitle"));
    auto* list = new QListWidget;
    list->setObjectName(QStringLiteral("raSusiCopyList"));
    // Entries are added in the order of choices and none is skipped, so a list row number is also
    // an index into choices. An entry for 15 June 2026 reads "2026-06-15 수시 위험성평가", with site name
    // and period joined by " · " on a second line if either is present.
    for (const RaSusi& susi : choices) {
        QStringList parts;
        if (susi.siteName && !susi.siteName->isEmpty())
            parts << *susi.siteName;
        if (susi.period && !susi.period->isEmpty())
            parts << *susi.period;
        QString text = susiTitle(susi);
        if (!parts.isEmpty())
            text += QLatin1Char('\n') + parts.join(QStringLiteral(" · "));
        list->addItem(new QListWidgetItem(svgIcon(QStringLiteral("clipboard"), AppColors::primary, 20), text));
    }
    layout->addWidget(list, 1);
    // Stays -1 until an entry is clicked, so closing the dialog without a click returns nothing.
    // The handler may capture this local by reference because exec() blocks until the dialog
    // closes.
    int chosen = -1;
    QObject::connect(list, &QListWidget::itemClicked, &dialog, [&](QListWidgetItem* item) {
        chosen = list->row(item);
        dialog.accept();
    });
    if (dialog.exec() != QDialog::Accepted || chosen < 0)
        return std::nullopt;
    return choices.at(chosen);
}

} // namespace

// --- editor ----------------------------------------------------------------------------

RaSusiWrite::RaSusiWrite(const Site& site, QList<RaWorkType> workTypes, std::optional<RaSusi> record,
                         std::function<void()> onClose, std::function<void()> onWorkTypesChanged, QWidget* parent)
    : DocEditor(site, record ? std::optional(record->id) : std::nullopt, std::move(onClose), parent),
      record_(std::move(record)), workTypes_(std::move(workTypes)), onWorkTypesChanged_(std::move(onWorkTypesChanged))
{
    writesTo(RiskAssessmentService::susiTable);
    // A new or undated assessment starts with today's date.
    assessedAt_ = record_ && record_->assessedAt ? *record_->assessedAt : Clock::instance().today();

    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 16, 24, 16);
    layout->setSpacing(12);
    QList<QPushButton*> actions;
    // Output reads stored lines, so these two buttons exist only for a stored record. For a new
    // one both pointers stay null, and code that uses them has to check.
    if (record_) {
        printButton_ = outlinedButton(QStringLiteral("print"), QStringLiteral("인쇄"));
        downloadButton_ = outlinedButton(QStringLiteral("download"), QStringLiteral("PDF 다운로드"));
        connect(printButton_, &QPushButton::clicked, this, [this] { print(); });
        connect(downloadButton_, &QPushButton::clicked, this, [this] { downloadPdf(); });
        actions << printButton_ << downloadButton_;
    }
    layout->addWidget(
        buildHeader(record_ ? QStringLiteral("수시 위험성평가 수정") : QStringLiteral("수시 위험성평가 작성"), actions,
                    [this] { saveSusi(); }));

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    column->addWidget(buildFields());
    column->addWidget(buildToolBox());

    auto* bar = new QHBoxLayout;
    applyButton_ = RaKit::button(KitIcon::edit, QString(), false, [this] { applyToChecked(); });
    count_ = RaKit::label(QString(), "raMuted");
    bar->addWidget(applyButton_);
    bar->addStretch(1);
    bar->addWidget(count_);
    column->addLayout(bar);

    selectAll_ = new QCheckBox;
    // Uses clicked, which Qt emits for user clicks but not for setChecked, so updateApplyBar can
    // change the box without ticking or clearing all rows.
    connect(selectAll_, &QCheckBox::clicked, this, [this](bool on) { tickAll(on); });
    QWidget* header = RaGrid::headerBand(
        {QString(), QStringLiteral("No"), QString(), QStringLiteral("대표공종"), QStringLiteral("세부작업"),
         QStringLiteral("위험요인"), QStringLiteral("재해형태"), QStringLiteral("빈도"), QStringLiteral("강도"),
         QStringLiteral("계"), QStringLiteral("관리"), QStringLiteral("개선대책"), QString()},
        RaSusiGridRow::columns());
    // The first header cell is a placeholder that gives way to the select-all box. replaceWidget
    // does not delete the widget it takes out, hence the deleteLater, and the fixed width keeps
    // the box aligned with the tick column below.
    if (auto* first = header->layout()->itemAt(0)->widget()) {
        static_cast<QHBoxLayout*>(header->layout())->replaceWidget(first, selectAll_);
        first->deleteLater();
        selectAll_->setFixedWidth(RaSusiGridRow::columns().first().width);
    }
    column->addWidget(header);
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setSpacing(0);
    column->addLayout(rowsLayout_);
    column->addStretch(1);
    scroll->setWidget(body);
    layout->addWidget(scroll, 1);
    setContent(page);
    busyLayer_ = new RaBusyLayer(this);
    connect(this, &DocEditor::savingChanged, this, [this](bool saving) { setBusy(saving); });
    // Has to come after the count label, apply button, select-all box and rows layout are created,
    // since showRows uses them all without null checks.
    showRows();

    // The site's work types as they are now (the list the tab had may be older), read with
    // the lines in one round trip.
    if (record_) {
        using Opened = std::pair<QList<RaSusiItem>, QList<RaWorkType>>;
        // The job captures copies of the two ids and not the editor, and each of the two reads
        // fills its own half of the pair, so they share no data.
        loadOnOpen<Opened>(
            [id = record_->id, siteId = this->site().id] {
                Opened opened;
                runTogether({[&] { opened.first = RiskAssessmentService::listSusiItems(id); },
                             [&] { opened.second = RiskAssessmentService::listWorkTypes(siteId); }});
                return opened;
            },
            [this](Opened opened) {
                // The work types go in before the lines, because appendRows takes the picker names
                // from workTypes_ when it creates the rows.
                setWorkTypes(std::move(opened.second));
                // The loaded lines replace whatever the grid holds. Old keys must leave ticked_ as
                // well, or the apply button would count rows that are gone.
                for (QPointer<RaSusiGridRow>& row : gridRows_)
                    delete row.data();
                gridRows_.clear();
                ticked_.clear();
                QList<RaSusiEditRow> rows;
                for (const RaSusiItem& item : opened.first)
                    rows << RaSusiEditRow::fromItem(item);
                appendRows(rows);
            });
    } else {
        // There are no stored lines to wait for. Rows may be added before the work types arrive,
        // as setWorkTypes also updates existing rows.
        showPrepared();
        refreshWorkTypes();
    }
}

QWidget* RaSusiWrite::buildFields()
{
    auto* fields = new QWidget;
    auto* row = new QHBoxLayout(fields);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(RaKit::label(QStringLiteral("현장명"), "raFieldLabel"));
    auto* siteName = textField(QString(), 34);
    siteName->setText(site().name);
    siteName->setReadOnly(true);
    siteName->setFixedWidth(220);
    row->addWidget(siteName);
    row->addSpacing(12);
    row->addWidget(RaKit::label(QStringLiteral("적용기간"), "raFieldLabel"));
    period_ = textField(QStringLiteral("예: 2026-06-15 ~ 준공"), 34);
    period_->setFixedWidth(260);
    period_->setText(record_ ? record_->period.value_or(QString()) : QString());
    row->addWidget(period_);
    row->addSpacing(12);
    row->addWidget(RaKit::label(QStringLiteral("평가일자"), "raFieldLabel"));
    dateButton_ = new QPushButton(svgIcon(QStringLiteral("calendar"), AppColors::primary, 16),
                                  assessedAt_.toString(RaKit::dayFormat));
    dateButton_->setFixedWidth(160);
    dateButton_->setCursor(Qt::PointingHandCursor);
    connect(dateButton_, &QPushButton::clicked, this, [this] {
        // The picker is limited to 2020-01-01 through 2100-01-01; if it returns no date, the
        // current one stays.
        if (const std::optional<QDate> chosen = pickDate(this, assessedAt_, QDate(2020, 1, 1), QDate(2100, 1, 1)))
            setAssessedAt(*chosen);
    });
    row->addWidget(dateButton_);
    row->addStretch(1);
    return fields;
}

QWidget* RaSusiWrite::buildToolBox()
{
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Kept in a member because setBusy disables it while a read or save is running.
    copyButton_ = RaKit::button(KitIcon::copy, QStringLiteral("이전 작성 복사"), false, [this] { copyFromPrevious(); });
    row->addWidget(copyButton_);
    row->addWidget(
        RaKit::button(KitIcon::search, QStringLiteral("라이브러리에서 차출"), false, [this] { pickFromLibrary(); }));
    row->addWidget(RaKit::button(KitIcon::add, QStringLiteral("직접 입력"), false, [this] { addEmptyRow(); }));
    row->addWidget(RaKit::button(KitIcon::add, QStringLiteral("대표공종 등록"), false, [this] { registerWorkType(); }));
    row->addWidget(
        RaKit::button(KitIcon::edit, QStringLiteral("대표공종 목록"), false, [this] { openWorkTypeList(); }));
    row->addStretch(1);
    return box;
}

void RaSusiWrite::setAssessedAt(const QDate& date)
{
    // saveSusi takes the date from assessedAt_, not from the button text, so both must change
    // together here.
    assessedAt_ = date;
    dateButton_->setText(date.toString(RaKit::dayFormat));
}

QStringList RaSusiWrite::workTypeNames() const
{
    QStringList names;
    for (const RaWorkType& type : workTypes_)
        names << type.name;
    return names;
}

QList<RaSusiGridRow*> RaSusiWrite::rows() const
{
    // Rows whose widget has been destroyed are left out. Numbering and copyFromAbove use positions
    // in this filtered list, which can differ from indexes into gridRows_.
    QList<RaSusiGridRow*> out;
    for (const QPointer<RaSusiGridRow>& row : gridRows_) {
        if (row)
            out << row.data();
    }
    return out;
}

QList<RaSusiEditRow> RaSusiWrite::editRows() const
{
    // Asks each row for its current contents, so edits made in the cells are included in the order
    // shown.
    QList<RaSusiEditRow> out;
    for (RaSusiGridRow* row : rows())
        out << row->row();
    return out;
}

// isVisible is also false while a parent widget is hidden, so the text is returned only when the
// user could actually see the label.
QString RaSusiWrite::emptyText() const { return empty_ && empty_->isVisible() ? empty_->text() : QString(); }

void RaSusiWrite::showRows()
{
    // Must run after every change to the set of rows: it renumbers them, updates the count and
    // refreshes the apply bar. The empty-grid label is created the first time it is needed and
    // afterwards only shown or hidden.
    const QList<RaSusiGridRow*> shown = rows();
    for (int i = 0; i < shown.size(); ++i)
        shown.at(i)->setPosition(i);
    if (shown.isEmpty() && !empty_) {
        empty_ =
            RaKit::emptyText(QStringLiteral("항목이 없습니다. [직접 입력] 또는 [라이브러리에서 차출]로 추가하세요."));
        empty_->setContentsMargins(0, 32, 0, 32);
        rowsLayout_->addWidget(empty_);
    }
    if (empty_)
        empty_->setVisible(shown.isEmpty());
    count_->setText(QStringLiteral("%1개 항목").arg(shown.size()));
    updateApplyBar();
}

void RaSusiWrite::updateApplyBar()
{
    // Relies on ticked_ holding only keys of rows in the grid. With 3 rows, 3 ticked keys check
    // the select-all box and 2 uncheck it. The isEmpty test covers an empty grid, where 0 ticked
    // of 0 rows would otherwise count as all ticked.
    const int n = int(ticked_.size());
    applyButton_->setEnabled(n > 0);
    applyButton_->setText(n > 0 ? QStringLiteral("선택 %1행에 공종·세부작업 적용").arg(n)
                                : QStringLiteral("선택 행에 공종·세부작업 적용"));
    const QSignalBlocker block(selectAll_);
    selectAll_->setChecked(!gridRows_.isEmpty() && n == rows().size());
}

void RaSusiWrite::appendRows(const QList<RaSusiEditRow>& added)
{
    // New rows go below the existing ones, and the names are read once for the whole batch.
    const QStringList names = workTypeNames();
    for (const RaSusiEditRow& data : added) {
        auto* row = new RaSusiGridRow(data, names);
        // Ticking and removing go by key, which stays the same when other rows disappear.
        // Copy-from-above needs a position, so it is looked up at the time of the click: after the
        // first of three rows is removed, the last one is found at index 1, not 2.
        const int key = data.key;
        connect(row, &RaSusiGridRow::ticked, this, [this, key](bool on) { setTicked(key, on); });
        connect(row, &RaSusiGridRow::removeRequested, this, [this, key] { removeRow(key); });
        connect(row, &RaSusiGridRow::copyAboveRequested, this,
                [this, row] { copyFromAbove(int(rows().indexOf(row))); });
        rowsLayout_->addWidget(row);
        gridRows_ << row;
    }
    showRows();
}

void RaSusiWrite::addEmptyRow() { appendRows({RaSusiEditRow::empty()}); }

// Updates both the set and the row's own box, so a call from code shows in the grid just like a
// click on the row.
void RaSusiWrite::setTicked(int key, bool on)
{
    if (on)
        ticked_.insert(key);
    else
        ticked_.remove(key);
    for (RaSusiGridRow* row : rows()) {
        if (row->key() == key)
            row->setTicked(on);
    }
    updateApplyBar();
}

// Rebuilds the set in a single pass; going through setTicked would search all rows again for each
// key.
void RaSusiWrite::tickAll(bool on)
{
    ticked_.clear();
    for (RaSusiGridRow* row : rows()) {
        row->setTicked(on);
        if (on)
            ticked_.insert(row->key());
    }
    updateApplyBar();
}

// The key leaves ticked_ first so that the apply count drops with the row. The request comes from
// a signal of the row itself, so the row must outlive the handler: it is hidden at once and
// deleted later by the event loop.
void RaSusiWrite::removeRow(int key)
{
    ticked_.remove(key);
    for (qsizetype i = 0; i < gridRows_.size(); ++i) {
        if (gridRows_.at(i) && gridRows_.at(i)->key() == key) {
            RaSusiGridRow* row = gridRows_.takeAt(i);
            row->hide();
            row->deleteLater();
            break;
        }
    }
    showRows();
}

// The index counts from 0, so index 2 copies from index 1. The first row, an index past the end,
// and the -1 from a failed lookup all end in the toast. Only work type and sub-work are copied,
// and an unset work type is passed on too.
void RaSusiWrite::copyFromAbove(int index)
{
    const QList<RaSusiGridRow*> shown = rows();
    if (index <= 0 || index >= shown.size()) {
        Toast::show(this, QStringLiteral("위에 행이 없습니다."));
        return;
    }
    const RaSusiEditRow above = shown.at(index - 1)->row();
    shown.at(index)->setWorkType(above.workType);
    shown.at(index)->setSubWork(above.subWork);
}

void RaSusiWrite::applyToChecked()
{
    // The button is disabled while nothing is ticked, so this check matters for direct calls.
    if (ticked_.isEmpty()) {
        Toast::show(this, QStringLiteral("먼저 적용할 행을 체크하세요."));
        return;
    }
    RaBulkApplyDialog dialog(workTypeNames(), int(ticked_.size()), this);
    if (dialog.exec() == QDialog::Accepted)
        applyBulk(dialog.value());
}

// The two parts apply independently. A work type is set only if one was chosen, so switching that
// part on without a choice changes nothing, whereas an empty sub-work is written and clears the
// cell. The ticks stay, so another bulk change can follow on the same rows.
void RaSusiWrite::applyBulk(const RaBulkValue& value)
{
    for (RaSusiGridRow* row : rows()) {
        if (!ticked_.contains(row->key()))
            continue;
        if (value.applyWorkType && value.workType)
            row->setWorkType(value.workType);
        if (value.applySubWork)
            row->setSubWork(value.subWork);
    }
    Toast::show(this, QStringLiteral("%1개 행에 적용했습니다.").arg(ticked_.size()));
}

// A plain flag, not a counter: one setBusy(false) ends the busy state however often it was set.
// Steps that follow each other must therefore clear it before the next one sets it. The null check
// covers the output buttons, which a new assessment does not have.
void RaSusiWrite::setBusy(bool busy)
{
    busy_ = busy;
    busyLayer_->setBusy(busy);
    copyButton_->setEnabled(!busy);
    for (QPushButton* button : {printButton_, downloadButton_, saveButton()}) {
        if (button)
            button->setEnabled(!busy);
    }
}

void RaSusiWrite::pickFromLibrary()
{
    RaLibraryPickDialog dialog(std::optional(site().id), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QList<RaLibraryItem> chosen = dialog.chosen();
    if (chosen.isEmpty())
        return;
    // Chosen entries are added to the lines already in the grid and replace none of them.
    QList<RaSusiEditRow> added;
    for (const RaLibraryItem& entry : chosen)
        added << RaSusiEditRow::fromLibrary(entry);
    appendRows(added);
    Toast::show(this, QStringLiteral("%1개 항목을 평가표에 담았습니다.").arg(chosen.size()));
}

void RaSusiWrite::copyFromPrevious()
{
    // Stops a second copy from starting while a read or save is still running.
    if (busy_)
        return;
    setBusy(true);
    runAsync(
        this, [siteId = site().id] { return RiskAssessmentService::listSusi(siteId); },
        [this](QList<RaSusi> all) {
            setBusy(false);
            // The assessment being edited is left out of the choices. Without a document id there
            // is nothing to exclude, so the whole list is offered.
            const std::optional<QString> self = docId();
            QList<RaSusi> choices;
            for (const RaSusi& susi : all) {
                if (!self || susi.id != *self)
                    choices << susi;
            }
            if (choices.isEmpty()) {
                Toast::show(this, QStringLiteral("복사할 이전 평가서가 없습니다."));
                return;
            }
            const std::optional<RaSusi> chosen = chooseEarlier(this, choices);
            if (!chosen)
                return;
            // The busy state was lifted while the dialog was open and is set again for this second
            // read, which fetches lines for the chosen assessment only.
            setBusy(true);
            runAsync(
                this, [id = chosen->id] { return RiskAssessmentService::listSusiItems(id); },
                [this, period = chosen->period](QList<RaSusiItem> items) {
                    QList<RaSusiEditRow> added;
                    for (const RaSusiItem& item : items)
                        added << RaSusiEditRow::fromItem(item);
                    appendRows(added);
                    // The copied period only fills a blank field; one already typed stays, and so
                    // does the assessment date.
                    if (period_->text().trimmed().isEmpty() && period && !period->isEmpty())
                        period_->setText(*period);
                    setBusy(false);
                    Toast::show(this, QStringLiteral("%1개 항목을 복사했습니다.").arg(items.size()));
                },
                [this](std::exception_ptr error) {
                    setBusy(false);
                    Toast::showFailure(this, QStringLiteral("복사"), error);
                });
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("목록 불러오기"), error);
        });
}

void RaSusiWrite::registerWorkType()
{
    const std::optional<QString> name = RaNameDialog::ask(
        this, QStringLiteral("대표공종 등록"), QStringLiteral("공종명 입력 (예: 가설)"), QStringLiteral("등록"));
    if (!name)
        return;
    // Compares the exact name with the work types loaded so far, so a duplicate is turned down
    // without calling the service.
    if (workTypeNames().contains(*name)) {
        Toast::show(this, QStringLiteral("이미 등록된 공종입니다."));
        return;
    }
    runAsync(
        this, [name = *name, siteId = site().id] { return RiskAssessmentService::addWorkType(name, siteId); },
        [this, name = *name](RaWorkType) {
            // The toast is passed on as the follow-up step, so it appears once the pickers already
            // offer the new name.
            workTypesChanged([this, name] { Toast::show(this, QStringLiteral("공종 등록됨: ") + name); });
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("등록"), error); });
}

void RaSusiWrite::openWorkTypeList()
{
    // The result of exec() is not used: the work types are read again however the dialog was
    // closed.
    RaWorkTypeListDialog dialog(site().id, workTypes_, this);
    dialog.exec();
    workTypesChanged();
}

void RaSusiWrite::workTypesChanged(std::function<void()> then)
{
    // The callback is optional, and calling an empty std::function would throw.
    if (onWorkTypesChanged_)
        onWorkTypesChanged_();
    refreshWorkTypes(std::move(then));
}

void RaSusiWrite::setWorkTypes(QList<RaWorkType> types)
{
    // Rows already in the grid get the new names here; rows added later get them from appendRows.
    workTypes_ = std::move(types);
    const QStringList names = workTypeNames();
    for (RaSusiGridRow* row : rows())
        row->setWorkTypes(names);
}

void RaSusiWrite::refreshWorkTypes(std::function<void()> then)
{
    // The follow-up step runs only after a successful read and after the pickers have been
    // updated.
    runAsync(
        this, [siteId = site().id] { return RiskAssessmentService::listWorkTypes(siteId); },
        [this, then](QList<RaWorkType> types) {
            setWorkTypes(std::move(types));
            if (then)
                then();
        },
        [](std::exception_ptr) {
            // The work types shown before stay.
        });
}

void RaSusiWrite::saveSusi()
{
    if (busy_)
        return;
    const QList<RaSusiEditRow> edited = editRows();
    if (edited.isEmpty()) {
        Toast::show(this, QStringLiteral("항목을 1개 이상 추가하세요."));
        return;
    }
    // Starting from the stored record keeps header fields that this form does not edit. A stored
    // assessment also keeps its own site id, while a new one takes the id of the current site.
    RaSusi header = record_.value_or(RaSusi{});
    header.siteId = record_ ? record_->siteId : std::optional(site().id);
    header.siteName = site().name;
    header.period = period_->text().trimmed();
    header.assessedAt = assessedAt_;
    const QJsonObject values{{QStringLiteral("site_name"), site().name},
                             {QStringLiteral("period"), *header.period},
                             {QStringLiteral("assessed_at"), assessedAt_.toString(RaKit::dayFormat)}};
    // A new assessment has no id yet at this point, so the lines are built without one; the id is
    // settled inside the save job through id.ensure.
    QList<RaSusiItem> lines;
    for (const RaSusiEditRow& row : edited)
        lines << row.toItem(QString());
    // The job receives copies of header, values and lines, so it never reads the widgets, and
    // later typing cannot change what is being saved.
    save(
        [header, values, lines](DocumentId& id) {
            RiskAssessmentService::saveSusi([&id](const auto& create) { return id.ensure(create); }, header, values,
                                            lines);
        },
        [this] { leaveSaying(QStringLiteral("저장 완료")); });
}

// Reads the lines from the service, so grid edits that have not been saved do not appear in the
// output. The busy state ends before use is called, because print and downloadPdf set it again for
// their own step; clearing it afterwards would cancel theirs.
void RaSusiWrite::withStoredLines(std::function<void(QList<RaSusiItem>)> use)
{
    if (!record_) {
        Toast::show(this, QStringLiteral("먼저 저장한 뒤 출력할 수 있습니다."));
        return;
    }
    setBusy(true);
    runAsync(
        this, [id = record_->id] { return RiskAssessmentService::listSusiItems(id); },
        [this, use = std::move(use)](QList<RaSusiItem> items) {
            setBusy(false);
            if (items.isEmpty()) {
                Toast::show(this, QStringLiteral("출력할 항목이 없습니다."));
                return;
            }
            use(std::move(items));
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("출력"), error);
        });
}

void RaSusiWrite::print()
{
    withStoredLines([this](QList<RaSusiItem> items) {
        setBusy(true);
        // record_ can be dereferenced because withStoredLines returns early without one. The
        // header printed is the record as it was opened, and both callbacks must clear the busy
        // state or the buttons would stay disabled.
        DocOutput::print(
            this, [susi = *record_, items] { return RaSusiPdf::buildBytes(susi, items); }, [this] { setBusy(false); },
            [this](std::exception_ptr error) {
                setBusy(false);
                Toast::showFailure(this, QStringLiteral("인쇄"), error);
            });
    });
}

void RaSusiWrite::downloadPdf()
{
    withStoredLines([this](QList<RaSusiItem> items) {
        setBusy(true);
        DocOutput::saveToChosenFolder(
            this, [susi = *record_, items] { return RaSusiPdf::buildBytes(susi, items); },
            RaSusiPdf::fileName(*record_),
            [this](std::optional<QString> path) {
                // Cleared before the path is checked, so the editor is released even when no file
                // path comes back; in that case there is no toast.
                setBusy(false);
                if (path)
                    Toast::show(this, QStringLiteral("저장됨: ") + *path);
            },
            [this](std::exception_ptr error) {
                setBusy(false);
                Toast::showFailure(this, QStringLiteral("저장"), error);
            });
    });
}

} // namespace veltaro

#include "moc_ra_susi_write.cpp"
