/*
 * Builds the body of a side sheet that edits one site's staff count, companies and equipment as
 * plain text fields. The constructor lays everything out and starts an asynchronous load; until
 * that ends a spinner stands in for the form. Both outcomes of the load finish in showLoaded(),
 * which fills the form, guarantees a line in each table and gives the sheet's FormGuard its
 * starting point. From then on current() is the one place where the fields are read, by save() for
 * the service and by apply() for the caller's callback. The flags loading_, saving_ and
 * loadFailed_ decide which of those actions may run.
 */
#include "desktop/widgets/sites/site_attendance_panel.h"

#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "platform/async/async.h"
#include "services/sites/site_attendance_defaults_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/toast.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace veltaro {

namespace {
constexpr int sheetWidth = 460;
// The title row and the item lines use these two widths alike, so the columns stay aligned;
// changing one in only one place would shift titles against fields.
constexpr int countWidth = 80;
constexpr int removeWidth = 34;

QLineEdit* cellInput(const QString& text)
{
    QLineEdit* edit = SettingsKit::input({}, text);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

QFrame* borderedBox()
{
    auto* box = new QFrame;
    box->setObjectName(QStringLiteral("attBox"));
    return box;
}
} // namespace

SiteAttendancePanel::Table::Table(const QString& heading, const QString& nameTitle, const QString& countTitle,
                                  QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* headRow = new QHBoxLayout;
    headRow->addWidget(SettingsKit::label(heading, "attendanceHeading"));
    headRow->addStretch();
    addButton_ = new QPushButton(QStringLiteral("＋ 항목 추가"));
    addButton_->setCursor(Qt::PointingHandCursor);
    setRole(addButton_, "attendanceAdd");
    connect(addButton_, &QPushButton::clicked, this, [this] { addRow(); });
    headRow->addWidget(addButton_);
    column->addLayout(headRow);

    QFrame* box = borderedBox();
    rowsLayout_ = new QVBoxLayout(box);
    rowsLayout_->setContentsMargins(8, 6, 8, 8);
    rowsLayout_->setSpacing(6);
    auto* titles = new QHBoxLayout;
    QLabel* nameHead = SettingsKit::label(nameTitle, "attendanceColumnTitle");
    nameHead->setAlignment(Qt::AlignCenter);
    QLabel* countHead = SettingsKit::label(countTitle, "attendanceColumnTitle");
    countHead->setAlignment(Qt::AlignCenter);
    countHead->setFixedWidth(countWidth);
    // Takes the place of the "×" button in the title row, so that the count title stands above the
    // count fields and not above the buttons.
    auto* spacer = new QWidget;
    spacer->setFixedWidth(removeWidth);
    titles->addWidget(nameHead, 1);
    titles->addWidget(countHead);
    titles->addWidget(spacer);
    rowsLayout_->addLayout(titles);
    column->addWidget(box);
}

void SiteAttendancePanel::Table::setItems(const QList<AttItem>& items)
{
    // Lines go from the end, so the remaining indexes stay valid. removeRow() has no lower limit,
    // so the table can reach zero lines here; an empty list leaves it at zero, and showLoaded()
    // then adds a blank one.
    while (!rows_.isEmpty())
        removeRow(rows_.size() - 1);
    for (const AttItem& item : items)
        addRow(item);
}

void SiteAttendancePanel::Table::addRow(const AttItem& item)
{
    // The widgets start without a parent. Adding them to the line's layout, and the line to
    // rowsLayout_, gives them their owners, so deleting the line later deletes its fields and
    // button too.
    Row row{new QWidget, cellInput(item.name), cellInput(item.count), new QPushButton(QStringLiteral("×"))};
    auto* line = new QHBoxLayout(row.line);
    line->setContentsMargins(0, 0, 0, 0);
    row.count->setFixedWidth(countWidth);
    row.remove->setFixedWidth(removeWidth);
    row.remove->setToolTip(QStringLiteral("삭제"));
    setRole(row.remove, "attendanceRemove");
    QWidget* lineWidget = row.line;
    connect(row.remove, &QPushButton::clicked, this, [this, lineWidget] {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].line == lineWidget)
                return removeRow(i);
    });
    line->addWidget(row.name, 1);
    line->addWidget(row.count);
    line->addWidget(row.remove);
    rowsLayout_->addWidget(row.line);
    rows_.append(row);
    refreshRemoveButtons();
}

void SiteAttendancePanel::Table::removeRow(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    // Deleting the line widget also takes it out of rowsLayout_, as Qt does for any deleted child
    // widget, so only rows_ has to be kept in step by hand.
    delete rows_.takeAt(index).line;
    refreshRemoveButtons();
}

QList<AttItem> SiteAttendancePanel::Table::items() const
{
    QList<AttItem> items;
    for (const Row& row : rows_) {
        const AttItem item{row.name->text().trimmed(), row.count->text().trimmed()};
        // A line counts as soon as one side is filled: a name with an empty count is kept, while a
        // line holding only spaces on both sides is dropped.
        if (!item.name.isEmpty() || !item.count.isEmpty())
            items.append(item);
    }
    return items;
}

// For an index outside the table, value() gives a zeroed Row, so these three accessors return null
// instead of failing.
QLineEdit* SiteAttendancePanel::Table::nameInput(int row) const { return rows_.value(row).name; }
QLineEdit* SiteAttendancePanel::Table::countInput(int row) const { return rows_.value(row).count; }
QPushButton* SiteAttendancePanel::Table::removeButton(int row) const { return rows_.value(row).remove; }

// Keeps the user from removing the last line by turning its button off. It has to run after each
// change to rows_, because going from one line to two must enable the first line's button again.
void SiteAttendancePanel::Table::refreshRemoveButtons()
{
    for (const Row& row : rows_)
        row.remove->setEnabled(rows_.size() > 1);
}

SiteAttendancePanel::SiteAttendancePanel(OnApply onApply, QString siteId, QWidget* parent)
    : QWidget(parent), onApply_(std::move(onApply)), siteId_(std::move(siteId))
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    spinnerBox_ = new QWidget;
    auto* spinnerLayout = new QVBoxLayout(spinnerBox_);
    spinnerLayout->addWidget(new BusySpinner(AppColors::primary, 28, 3.0), 0, Qt::AlignCenter);
    content_ = buildContent();
    // The form stays hidden until the load has ended, so nobody types into fields that
    // showLoaded() is about to overwrite.
    content_->hide();
    column->addWidget(spinnerBox_, 1);
    column->addWidget(content_, 1);
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    column->addWidget(divider);
    column->addWidget(buildFooter());
    load();
}

QWidget* SiteAttendancePanel::buildContent()
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("attendanceSheetBody"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(16);

    loadNotice_ = SettingsKit::label({}, "attendanceLoadNotice");
    loadNotice_->setWordWrap(true);
    loadNotice_->hide();
    column->addWidget(loadNotice_);

    column->addWidget(SettingsKit::label(QStringLiteral("직원 수"), "attendanceHeading"));
    QFrame* staffBox = borderedBox();
    auto* staffRow = new QHBoxLayout(staffBox);
    staffRow->setContentsMargins(12, 8, 12, 8);
    staff_ = cellInput({});
    // This only guides input methods and installs no validator; the staff count is kept and stored
    // as text.
    staff_->setInputMethodHints(Qt::ImhDigitsOnly);
    staff_->setFixedWidth(120);
    staffRow->addStretch();
    staffRow->addWidget(staff_);
    staffRow->addWidget(SettingsKit::label(QStringLiteral("명"), "attendanceUnit"));
    staffRow->addStretch();
    column->addWidget(staffBox);

    companies_ = new Table(QStringLiteral("업체 / 인원"), QStringLiteral("업체명"), QStringLiteral("인원"));
    equipment_ = new Table(QStringLiteral("장비명 / 대수"), QStringLiteral("장비명"), QStringLiteral("대수"));
    column->addWidget(companies_);
    column->addWidget(equipment_);
    column->addStretch();
    scroll->setWidget(inner);
    return scroll;
}

QWidget* SiteAttendancePanel::buildFooter()
{
    auto* footer = new QWidget;
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(16, 12, 16, 16);
    row->setSpacing(8);
    QPushButton* close = SettingsKit::outlinedButton(QStringLiteral("닫기"), [this] {
        // The sheet is looked up at the click, because the panel is built before it is placed in
        // one.
        if (SideSheet* sheet = SideSheet::of(this))
            sheet->requestClose();
    });
    close->setFixedWidth(84);
    applyButton_ = SettingsKit::filledButton(QStringLiteral("이 값 넣기"), [this] { apply(); });
    saveButton_ = SettingsKit::filledButton(QStringLiteral("저장"), [this] { save(); });
    pressOnSaveKey(this, saveButton_);
    saveBusy_ = std::make_unique<SettingsKit::ButtonBusy>(saveButton_);
    row->addWidget(close);
    row->addWidget(applyButton_, 1);
    row->addWidget(saveButton_, 1);
    return footer;
}

void SiteAttendancePanel::load()
{
    // The work captures a copy of the site id and not the panel, so it reads no widget state; only
    // the callbacks touch the form.
    runAsync(
        this, [siteId = siteId_] { return SiteAttendanceDefaultsService::get(siteId); },
        [this](std::optional<SiteAttendanceDefaults> stored) { showLoaded(stored); },
        [this](std::exception_ptr error) { showLoadFailure(errorText(error)); });
}

// An empty optional means that there is nothing to show, either because nothing is stored or
// because the load failed. The fields then stay blank, but each table still gets one line to type
// into.
void SiteAttendancePanel::showLoaded(const std::optional<SiteAttendanceDefaults>& stored)
{
    if (stored) {
        staff_->setText(stored->staffCount);
        companies_->setItems(stored->companies);
        equipment_->setItems(stored->equipment);
    }
    if (companies_->rowCount() == 0)
        companies_->addRow();
    if (equipment_->rowCount() == 0)
        equipment_->addRow();
    loading_ = false;
    spinnerBox_->hide();
    content_->show();
    if (FormGuard* guard = SideSheet::guardOf(this)) {
        // This has to follow the filling above, or the loaded values themselves would count as
        // changes made by the user.
        guard->forget(); // as stored
        if (!loadFailed_)
            guard->setSave([this] { save(); });
    }
}

// The stored defaults are unknown after a failed load, so "저장" stays off: saving the
// empty form would overwrite them. The values can still be handed over.
void SiteAttendancePanel::showLoadFailure(const QString& error)
{
    // Set before showLoaded() runs, which reads it to decide whether the guard is given a save
    // action.
    loadFailed_ = true;
    saveButton_->setEnabled(false);
    saveButton_->setToolTip(QStringLiteral("불러오지 못해 저장할 수 없습니다"));
    loadNotice_->setText(QStringLiteral("불러오기 실패: ") + error
                         + QStringLiteral("\n저장된 값을 지키기 위해 저장할 수 없습니다. 다시 열어 주세요."));
    loadNotice_->show();
    showLoaded(std::nullopt);
}

SiteAttendanceDefaults SiteAttendancePanel::current() const
{
    return {siteId_, staff_->text().trimmed(), companies_->items(), equipment_->items()};
}

void SiteAttendancePanel::save()
{
    // The button is not turned off during the load, so the check on loading_ is what keeps a blank
    // form from being stored over the site's values.
    if (saving_ || loading_ || loadFailed_)
        return;
    setSaving(true);
    // The values are read here, before the work starts, so the request does not depend on the
    // fields afterwards.
    runAsync(
        this, [values = current()] { SiteAttendanceDefaultsService::save(values); },
        [this] {
            // The busy state ends first, because the guard may close the sheet in saved().
            setSaving(false);
            const auto say = [this](const QString& text) { Toast::show(this, text); };
            // The sheet stays open, or closes where a close that waited for this save asked.
            if (FormGuard* guard = SideSheet::guardOf(this))
                guard->saved(QStringLiteral("저장 완료"), say);
            else
                say(QStringLiteral("저장 완료"));
        },
        [this](std::exception_ptr error) {
            setSaving(false);
            if (FormGuard* guard = SideSheet::guardOf(this))
                guard->saveFailed();
            Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void SiteAttendancePanel::apply()
{
    if (saving_)
        return;
    const SiteAttendanceDefaults values = current();
    // The callback gets the values before the sheet is dismissed. They need not have been saved,
    // so what the caller receives can differ from what is stored.
    if (onApply_)
        onApply_(values);
    if (SideSheet* sheet = SideSheet::of(this))
        sheet->dismiss();
}

void SiteAttendancePanel::setSaving(bool saving)
{
    saving_ = saving;
    applyButton_->setEnabled(!saving);
    saveBusy_->set(saving);
    // Set after the busy marker, so this has the last word on the button; a failed load keeps it
    // off whatever the saving state.
    saveButton_->setEnabled(!saving && !loadFailed_);
}

// The panel loads its data from its own constructor, so the caller has nothing more to start. The
// returned sheet is already open.
SideSheet* showSiteAttendancePanel(QWidget* page, SiteAttendancePanel::OnApply onApply, const QString& siteId,
                                   const QString& siteName)
{
    SideSheet* sheet = SideSheet::open(page, QStringLiteral("우리현장 출역현황"), siteName, sheetWidth);
    sheet->setBody(new SiteAttendancePanel(std::move(onApply), siteId));
    return sheet;
}

} // namespace veltaro

#include "moc_site_attendance_panel.cpp"
