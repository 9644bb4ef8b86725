/*
 * Shows a site's equipment entries in a side sheet as a searchable list, with a second page
 * holding the form that adds or edits one. The list is a view of entries_, narrowed by filtered()
 * and rebuilt by refreshList() after each change of the search, the selection or the data. Changes
 * go to the service first, and a completed save or delete calls load() to fetch the list again. In
 * pick mode the tiles select instead of edit, and a bar below them deletes the selection or hands
 * an entry to the caller. Every switch between the pages goes through showForm(), which also
 * resets what the sheet's FormGuard watches.
 */
#include "desktop/widgets/sites/site_equipment_panel.h"
#include "widgets/clickable_frame.h"

#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/settings_kit.h"
#include "desktop/widgets/kit/side_sheet.h"
#include "platform/async/async.h"
#include "services/sites/site_equipment_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace veltaro {

namespace {
constexpr int equipmentSheetWidth = 480;
} // namespace

SiteEquipmentPanel::SiteEquipmentPanel(QString siteId, SiteEquipmentPanelOptions options, QWidget* parent)
    : QWidget(parent), siteId_(std::move(siteId)), options_(std::move(options))
{
    // Both delete paths ask through this member, so replacing it changes the question for single
    // and for multiple deletion alike.
    confirm_ = [](QWidget* parentWidget, const QString& message) {
        return ConfirmDialog::ask(parentWidget, {}, message);
    };
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    views_ = new QStackedWidget;
    // The order matters: page 0 is the list and page 1 the form, and isFormShown() and showForm()
    // rely on these numbers.
    views_->addWidget(buildListView());
    views_->addWidget(plainScrollArea(buildForm()));
    column->addWidget(views_, 1);
    // Outside pick mode pickBar_ stays null, which is why showForm() tests it before use.
    if (options_.pickMode) {
        pickBar_ = buildPickBar();
        column->addWidget(pickBar_);
    }
    // The list is stored at once; what the sheet guards is the form and, when picking, the pick.
    views_->widget(0)->setProperty("formStateSkip", true);
    load();
}

QWidget* SiteEquipmentPanel::buildListView()
{
    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(16, 14, 16, 12);
    column->setSpacing(10);
    // The spinner and listBody_ share this page, and refreshList() shows one or the other
    // depending on loading_.
    listSpinner_ = new BusySpinner(AppColors::primary, 28, 3.0);
    column->addWidget(listSpinner_, 1, Qt::AlignCenter);

    listBody_ = new QWidget;
    auto* body = new QVBoxLayout(listBody_);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(10);
    auto* top = new QHBoxLayout;
    QLineEdit* search = SettingsKit::input(QStringLiteral("검색 (제원이름 · 종류)"));
    search->setObjectName(QStringLiteral("equipmentSearch"));
    markSearchField(search, 18);
    // Each keystroke rebuilds the tiles only. The search field sits outside tiles_, so it keeps
    // its text and focus.
    connect(search, &QLineEdit::textChanged, this, [this](const QString& text) { setSearch(text); });
    QPushButton* add = SettingsKit::filledButton(QStringLiteral("새 장비 등록"), [this] { openAdd(); });
    add->setIcon(kitIcon(KitIcon::add, Qt::white, 18));
    top->addWidget(search, 1);
    top->addWidget(add);
    body->addLayout(top);
    auto* tilesHost = new QWidget;
    tiles_ = new QVBoxLayout(tilesHost);
    tiles_->setContentsMargins(0, 0, 0, 0);
    tiles_->setSpacing(8);
    body->addWidget(plainScrollArea(tilesHost), 1);
    listBody_->hide();
    column->addWidget(listBody_, 1);
    return view;
}

QWidget* SiteEquipmentPanel::buildPickBar()
{
    auto* bar = new QWidget;
    auto* column = new QVBoxLayout(bar);
    column->setContentsMargins(0, 0, 0, 0);
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    column->addWidget(divider);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 10, 12, 12);
    auto* all = new QPushButton(QStringLiteral("전체선택"));
    setRole(all, "equipmentSelectAll");
    connect(all, &QPushButton::clicked, this, [this] { toggleAll(); });
    QPushButton* removeChecked = SettingsKit::outlinedButton(QStringLiteral("선택삭제"), [this] { deleteChecked(); });
    removeChecked->setIcon(kitIcon(KitIcon::bin, AppColors::error, 16));
    QPushButton* close = SettingsKit::outlinedButton(QStringLiteral("닫기"), [this] {
        if (SideSheet* sheet = SideSheet::of(this))
            sheet->requestClose();
    });
    row->addWidget(all);
    row->addWidget(removeChecked);
    row->addStretch();
    row->addWidget(close);
    row->addWidget(SettingsKit::filledButton(QStringLiteral("이 제원 넣기"), [this] { apply(); }));
    column->addLayout(row);
    return bar;
}

QWidget* SiteEquipmentPanel::buildForm()
{
    auto* form = new QWidget;
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(18, 16, 18, 16);
    column->setSpacing(8);
    formTitle_ = SettingsKit::label({}, "equipmentFormTitle");
    column->addWidget(formTitle_);
    column->addSpacing(6);
    column->addWidget(SettingsKit::label(QStringLiteral("제원 이름"), "equipmentFieldLabel"));
    name_ = SettingsKit::input(QStringLiteral("예: 1호 굴착기 / 현대 317거5042"));
    column->addWidget(name_);
    column->addSpacing(6);
    column->addWidget(SettingsKit::label(QStringLiteral("장비종류"), "equipmentFieldLabel"));
    kindBox_ = new QComboBox;
    kindBox_->setPlaceholderText(QStringLiteral("종류 선택"));
    // The item carries the kind's key as its data, so the choice is resolved by key and does not
    // depend on the shown text or the position in the box.
    for (const WorkPlanType* kind : WorkPlanType::equipTypes())
        kindBox_->addItem(kind->typeText(), kind->key);
    kindBox_->setCurrentIndex(-1);
    // Qt sends activated only for a choice by the user, not for setCurrentIndex(). That lets
    // openEdit() set the box without coming back through chooseKind(), which would replace the
    // entry's rows with the blank ones of its kind.
    connect(kindBox_, &QComboBox::activated, this,
            [this](int index) { chooseKind(WorkPlanType::byKey(kindBox_->itemData(index).toString())); });
    column->addWidget(kindBox_);

    rowsSection_ = new QWidget;
    auto* rowsColumn = new QVBoxLayout(rowsSection_);
    rowsColumn->setContentsMargins(0, 8, 0, 0);
    auto* head = new QHBoxLayout;
    head->addWidget(SettingsKit::label(QStringLiteral("항목 / 값"), "equipmentRowsHeading"));
    head->addStretch();
    rowCount_ = SettingsKit::label({}, "equipmentRowCount");
    head->addWidget(rowCount_);
    rowsColumn->addLayout(head);
    rowsGrid_ = new QGridLayout;
    rowsGrid_->setHorizontalSpacing(10);
    rowsGrid_->setVerticalSpacing(10);
    rowsGrid_->setColumnStretch(0, 1);
    rowsGrid_->setColumnStretch(1, 1);
    rowsColumn->addLayout(rowsGrid_);
    QPushButton* addRow = SettingsKit::outlinedButton(QStringLiteral("항목 추가"), [this] { addFieldRow(); });
    addRow->setIcon(kitIcon(KitIcon::add, AppColors::primary, 16));
    rowsColumn->addWidget(addRow, 0, Qt::AlignLeft);
    rowsColumn->addWidget(SettingsKit::label(
        QStringLiteral("✎ 항목 제목 · 입력값 모두 수동 변경 가능 · 입력한 그대로 등록"), "equipmentNote"));
    // The rows come from a kind, so the section stays hidden until one is chosen.
    rowsSection_->hide();
    column->addWidget(rowsSection_);
    column->addStretch();

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    cancelButton_ = SettingsKit::outlinedButton(QStringLiteral("취소"), [this] { cancelForm(); });
    saveButton_ = SettingsKit::filledButton(QStringLiteral("등록"), [this] { save(); });
    saveBusy_ = std::make_unique<SettingsKit::ButtonBusy>(saveButton_);
    buttons->addWidget(cancelButton_);
    buttons->addWidget(saveButton_);
    column->addLayout(buttons);
    return form;
}

// Runs at the start and again after a save or a delete, so the tiles show what the service returns
// and entries_ is never patched by hand. The selection is left alone, so picked ids survive a
// reload.
void SiteEquipmentPanel::load()
{
    loading_ = true;
    listSpinner_->show();
    listBody_->hide();
    runAsync(
        this, [siteId = siteId_] { return SiteEquipmentService::listBySite(siteId); },
        [this](QList<SiteEquipment> entries) {
            entries_ = std::move(entries);
            loading_ = false;
            refreshList();
            emit loaded();
        },
        [this](std::exception_ptr) {
            // A failed load leaves entries_ as it was. loaded() is sent here too, so a listener
            // learns that loading has ended, not that it succeeded.
            loading_ = false;
            refreshList();
            emit loaded();
        });
}

// Applies the caller's kind filter first, as an exact match on the key, and then the search text.
// The text is trimmed and may occur anywhere in the name or the kind's label: " 굴착 " becomes "굴착"
// and keeps an entry labelled "굴착기". Upper and lower case are told apart.
QList<SiteEquipment> SiteEquipmentPanel::filtered() const
{
    const QString query = query_.trimmed();
    QList<SiteEquipment> shown;
    for (const SiteEquipment& e : entries_) {
        if (!options_.filterType.isEmpty() && e.equipType != options_.filterType)
            continue;
        if (!query.isEmpty() && !e.displayName().contains(query) && !e.equipLabel.contains(query))
            continue;
        shown.append(e);
    }
    return shown;
}

void SiteEquipmentPanel::refreshList()
{
    listSpinner_->setVisible(loading_);
    listBody_->setVisible(!loading_);
    // takeAt() hands over the layout item but does not delete its widget, so both are deleted
    // here. The stretch added at the end has no widget, and deleting null does nothing.
    while (QLayoutItem* item = tiles_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QList<SiteEquipment> shown = filtered();
    if (shown.isEmpty()) {
        // Two messages keep a site without any entries apart from a search or kind filter that
        // matches none.
        QLabel* empty = SettingsKit::label(entries_.isEmpty() ? QStringLiteral("등록된 제원이 없습니다.")
                                                              : QStringLiteral("결과가 없습니다."),
                                           "equipmentEmpty");
        empty->setObjectName(QStringLiteral("equipmentEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        tiles_->addWidget(empty);
    }
    for (const SiteEquipment& e : shown)
        tiles_->addWidget(tile(e));
    // Pushes the tiles to the top when they do not fill the height.
    tiles_->addStretch();
}

QWidget* SiteEquipmentPanel::tile(const SiteEquipment& entry)
{
    const bool selected = selected_.contains(entry.id);
    // The handlers hold their own copy of the entry, because a reload replaces entries_ and a
    // reference into it would then dangle.
    auto* frame = new ClickableFrame([this, entry] {
        if (options_.pickMode)
            toggleSelected(entry.id);
        else
            openEdit(entry);
    });
    frame->setObjectName(QStringLiteral("equipmentTile"));
    if (selected)
        setRole(frame, "equipmentTileSelected");
    auto* row = new QHBoxLayout(frame);
    row->setContentsMargins(12, 10, 8, 10);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    QLabel* badge = SettingsKit::label(entry.equipLabel, "equipmentBadge");
    auto* name = new ElidedLabel(entry.displayName());
    name->setObjectName(QStringLiteral("equipmentName"));
    setRole(name, "equipmentName");
    titleRow->addWidget(badge);
    titleRow->addWidget(name, 1);
    text->addLayout(titleRow);
    const QString summary = entry.summary();
    if (!summary.isEmpty()) {
        QLabel* line = SettingsKit::label(summary, "equipmentSummary");
        line->setObjectName(QStringLiteral("equipmentSummary"));
        line->setWordWrap(true);
        // Limits the summary to about two lines: at a line spacing of 16 the height is at most 16
        // * 2 + 4 = 36 pixels, and longer text is cut off there.
        line->setMaximumHeight(line->fontMetrics().lineSpacing() * 2 + 4);
        text->addWidget(line);
    }
    row->addLayout(text, 1);
    if (options_.pickMode) {
        const QString id = entry.id;
        // The button does the same as a click on the tile around it; its look and text show
        // whether the entry is picked.
        QPushButton* choose =
            selected ? SettingsKit::filledButton(QStringLiteral("선택됨"), [this, id] { toggleSelected(id); })
                     : SettingsKit::outlinedButton(QStringLiteral("선택"), [this, id] { toggleSelected(id); });
        row->addWidget(choose);
    } else {
        row->addWidget(iconButton(kitIcon(KitIcon::edit, AppColors::secondaryText, 20), QStringLiteral("수정"),
                                  [this, entry] { openEdit(entry); }));
        row->addWidget(iconButton(kitIcon(KitIcon::bin, AppColors::error, 20), QStringLiteral("삭제"),
                                  [this, entry] { deleteEntry(entry); }));
    }
    return frame;
}

void SiteEquipmentPanel::setSearch(const QString& query)
{
    query_ = query;
    refreshList();
}

void SiteEquipmentPanel::toggleSelected(const QString& id)
{
    // removeOne() returns false when the id was not selected, and only then is it appended.
    // selected_ thus holds an id once and keeps the order of picking, which removeNext() follows.
    if (!selected_.removeOne(id))
        selected_.append(id);
    refreshList();
}

// Works on the entries now shown and leaves picked ones hidden by the search as they are. With A,
// B and C shown and only A picked, the first press adds B and C, and the next press removes all
// three.
void SiteEquipmentPanel::toggleAll()
{
    QStringList shownIds;
    for (const SiteEquipment& e : filtered())
        shownIds << e.id;
    // all_of() is true for an empty range, hence the separate test for an empty list.
    const bool allSelected =
        !shownIds.isEmpty()
        && std::all_of(shownIds.begin(), shownIds.end(), [this](const QString& id) { return selected_.contains(id); });
    for (const QString& id : shownIds) {
        if (allSelected)
            selected_.removeOne(id);
        else if (!selected_.contains(id))
            selected_.append(id);
    }
    refreshList();
}

bool SiteEquipmentPanel::isFormShown() const { return views_->currentIndex() == 1; }

// editingId_ and the form's fields have to be set before this is called with true: the title and
// button text depend on the former, and guardForm() takes the latter as the unchanged state.
void SiteEquipmentPanel::showForm(bool shown)
{
    views_->setCurrentIndex(shown ? 1 : 0);
    // While hidden, the form is marked to be left out of the form state, so leftover text in it
    // does not count as an unsaved change. The pick bar is hidden with the list, as it acts on the
    // tiles.
    views_->widget(1)->setProperty("formStateSkip", !shown);
    if (pickBar_)
        pickBar_->setVisible(!shown);
    if (shown) {
        formTitle_->setText(editingId_ ? QStringLiteral("제원 수정") : QStringLiteral("새 장비 등록"));
        saveButton_->setText(editingId_ ? QStringLiteral("저장") : QStringLiteral("등록"));
    }
    guardForm();
}

void SiteEquipmentPanel::guardForm()
{
    // There is no guard while the panel is outside a sheet, and the panel works without one.
    FormGuard* guard = SideSheet::guardOf(this);
    if (!guard)
        return;
    // As opened or closed: what is asked about is what is typed or picked from here on.
    guard->forget();
    // Only the form has something to save; on the list the save action is cleared, so an earlier
    // one cannot be left behind.
    if (isFormShown())
        guard->setSave([this] { save(); });
    else
        guard->setSave({});
    // The function is evaluated when the guard asks, so it follows the page shown at that moment.
    // Sorting makes the order of picking irrelevant: B then A gives the same state as A then B.
    guard->setExtraState([this] {
        QStringList picked = options_.pickMode && !isFormShown() ? selected_ : QStringList();
        picked.sort();
        return picked;
    });
}

void SiteEquipmentPanel::openAdd()
{
    editingId_.reset();
    name_->clear();
    // With a kind filter the new entry starts with that kind and its rows; otherwise the user has
    // to choose one first.
    chosenKind_ = options_.filterType.isEmpty() ? nullptr : WorkPlanType::byKey(options_.filterType);
    // The rows are built before showForm(), so the prepared blank form is the state that later
    // changes are compared with.
    setRowsFromKind();
    showForm(true);
}

void SiteEquipmentPanel::openEdit(const SiteEquipment& entry)
{
    editingId_ = entry.id;
    name_->setText(entry.name);
    chosenKind_ = WorkPlanType::byKey(entry.equipType);
    kindBox_->setCurrentIndex(chosenKind_ ? kindBox_->findData(chosenKind_->key) : -1);
    // The rows come from the entry's own titles and not from its kind, since titles can be
    // renamed, added or removed. Going through setRowsFromKind() would lose them. A title without
    // a stored value gets an empty field.
    clearRows();
    for (const QString& title : entry.fields)
        addFieldRow(title, entry.values.value(title));
    rowsSection_->setVisible(chosenKind_ != nullptr);
    showForm(true);
}

// A new choice discards the present rows with whatever was typed in them and starts from the
// kind's own titles, also while editing.
void SiteEquipmentPanel::chooseKind(const WorkPlanType* kind)
{
    chosenKind_ = kind;
    setRowsFromKind();
}

void SiteEquipmentPanel::setRowsFromKind()
{
    // Brings the box in line when the kind was set by code, as in openAdd(); after a choice by the
    // user it changes nothing. Index -1 shows the placeholder.
    kindBox_->setCurrentIndex(chosenKind_ ? kindBox_->findData(chosenKind_->key) : -1);
    clearRows();
    if (chosenKind_)
        for (const QString& title : chosenKind_->equipFields())
            addFieldRow(title);
    rowsSection_->setVisible(chosenKind_ != nullptr);
}

void SiteEquipmentPanel::clearRows()
{
    // The cell owns its title and value fields, so deleting it leaves nothing behind, and the grid
    // drops it by itself.
    while (!rows_.isEmpty())
        delete rows_.takeLast().cell;
    layoutRows();
}

void SiteEquipmentPanel::addFieldRow(const QString& title, const QString& value)
{
    auto* cell = new QWidget;
    auto* column = new QVBoxLayout(cell);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(2);
    QLineEdit* titleInput = SettingsKit::input(QStringLiteral("항목 제목"), title);
    setRole(titleInput, "equipmentFieldTitle");
    titleInput->addAction(kitIcon(KitIcon::edit, AppColors::primary, 14), QLineEdit::LeadingPosition);
    auto* remove = new QToolButton;
    remove->setText(QStringLiteral("×"));
    remove->setAutoRaise(true);
    remove->setToolTip(QStringLiteral("삭제"));
    // The row is found by its cell at the click, because its index may have changed since the
    // button was made.
    connect(remove, &QToolButton::clicked, this, [this, cell] {
        for (int i = 0; i < rows_.size(); ++i)
            if (rows_[i].cell == cell)
                return removeFieldRow(i);
    });
    titleRow->addWidget(titleInput, 1);
    titleRow->addWidget(remove);
    column->addLayout(titleRow);
    QLineEdit* valueInput = SettingsKit::input(QStringLiteral("값"), value);
    column->addWidget(valueInput);
    rows_.append({cell, titleInput, valueInput});
    layoutRows();
}

void SiteEquipmentPanel::removeFieldRow(int index)
{
    if (index < 0 || index >= rows_.size())
        return;
    delete rows_.takeAt(index).cell;
    // The rows after the removed one have to move up, or a gap would stay in the grid.
    layoutRows();
}

void SiteEquipmentPanel::layoutRows()
{
    // Fills two columns from left to right: row 4 goes to 4 / 2 = 2 and 4 % 2 = 0, the first
    // column of the third line. Adding a cell that is already in the grid moves it, so this can be
    // repeated after every change.
    for (int i = 0; i < rows_.size(); ++i)
        rowsGrid_->addWidget(rows_[i].cell, i / 2, i % 2);
    rowCount_->setText(QString::number(rows_.size()) + QStringLiteral("개"));
}

// An index outside rows_ reads a default FieldRow, so no bounds check is needed here.
QLineEdit* SiteEquipmentPanel::titleInput(int row) const { return rows_.value(row).title; }
QLineEdit* SiteEquipmentPanel::valueInput(int row) const { return rows_.value(row).value; }

void SiteEquipmentPanel::cancelForm()
{
    FormGuard* guard = SideSheet::guardOf(this);
    if (!guard)
        return showForm(false);
    // The guard may call back later, after the user has answered, and the panel could be gone by
    // then; the QPointer turns null in that case. Leaving does not clear the fields, as openAdd()
    // and openEdit() fill them anew.
    guard->requestLeave([self = QPointer<SiteEquipmentPanel>(this)] {
        if (self)
            self->showForm(false);
    });
}

void SiteEquipmentPanel::save()
{
    if (saving_)
        return;
    if (!chosenKind_)
        return toast(QStringLiteral("장비 종류를 선택하세요"));
    QStringList fields;
    QMap<QString, QString> values;
    for (const FieldRow& row : rows_) {
        const QString title = row.title->text().trimmed();
        // A row without a title is dropped together with its value, while a titled row with an
        // empty value is kept.
        if (title.isEmpty())
            continue;
        // The map sorts by title, so the list of titles is what preserves the order on the form.
        fields << title;
        values.insert(title, row.value->text().trimmed());
    }
    if (fields.isEmpty())
        return toast(QStringLiteral("항목을 1개 이상 입력하세요"));
    setSaving(true);
    const QString name = name_->text().trimmed();
    // The kind, the id and the texts are copied before the work starts, so it reads neither the
    // panel nor its fields.
    const WorkPlanType kind = *chosenKind_;
    const std::optional<QString> editingId = editingId_;
    // An edited entry keeps its stored kind: choosing another kind only brings its titles.
    runAsync(
        this,
        [siteId = siteId_, kind, editingId, name, fields, values] {
            if (!editingId)
                SiteEquipmentService::create(siteId, kind.key, kind.label, name, fields, values);
            else
                SiteEquipmentService::update(*editingId, name, fields, values);
        },
        [this] {
            // The form is left first, which resets the guard to the list. Telling the guard comes
            // last, because it may close the sheet.
            showForm(false);
            setSaving(false);
            load();
            emit saved();
            // The list again, or the sheet closes where a close that waited for this save asked.
            if (FormGuard* guard = SideSheet::guardOf(this))
                guard->saved(QStringLiteral("저장 완료"), [this](const QString& text) { toast(text); });
            else
                toast(QStringLiteral("저장 완료"));
        },
        [this](std::exception_ptr error) {
            // The form stays open with everything typed, so the user can try again.
            setSaving(false);
            if (FormGuard* guard = SideSheet::guardOf(this))
                guard->saveFailed();
            Toast::showFailure(this, QStringLiteral("저장"), error);
        });
}

void SiteEquipmentPanel::setSaving(bool saving)
{
    saving_ = saving;
    // Leaving the form is blocked while a save runs, and saving_ makes save() ignore a second
    // press.
    cancelButton_->setEnabled(!saving);
    saveBusy_->set(saving);
}

void SiteEquipmentPanel::toast(const QString& text) { Toast::show(this, text); }

void SiteEquipmentPanel::deleteEntry(const SiteEquipment& entry)
{
    if (!confirm_(this, QStringLiteral("\"%1\" 제원을 삭제할까요?").arg(entry.displayName())))
        return;
    runAsync(
        this, [id = entry.id] { SiteEquipmentService::remove(id); },
        [this, id = entry.id] {
            // The deleted id leaves the selection too, since the selection survives the reload and
            // would otherwise still count it.
            selected_.removeOne(id);
            load();
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void SiteEquipmentPanel::deleteChecked()
{
    if (selected_.isEmpty())
        return toast(QStringLiteral("삭제할 항목을 선택하세요"));
    // The number covers the whole selection, including entries the search hides: with two picked
    // and one of them filtered out, the question says 2 and both are deleted.
    if (!confirm_(this, QStringLiteral("선택한 %1개 제원을 삭제할까요?").arg(selected_.size())))
        return;
    removeNext(selected_);
}

// One request at a time, in the order the entries were selected; a failure stops there.
void SiteEquipmentPanel::removeNext(QStringList ids)
{
    // The end of the chain: only when every request has succeeded is the selection cleared and the
    // list fetched again.
    if (ids.isEmpty()) {
        selected_.clear();
        return load();
    }
    const QString id = ids.takeFirst();
    // Each success starts the next request with the ids left over: A, B, C becomes B, C after A is
    // removed, then C, then the empty list handled above.
    runAsync(
        this, [id] { SiteEquipmentService::remove(id); }, [this, ids] { removeNext(ids); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void SiteEquipmentPanel::apply()
{
    if (selected_.isEmpty())
        return toast(QStringLiteral("넣을 제원을 선택하세요"));
    // Hands over a single entry even when several are picked: the first in the order of the list,
    // not of picking. With A, B and C listed and C picked before A, the caller gets A. The sheet
    // is dismissed after the callback.
    for (const SiteEquipment& e : entries_) {
        if (!selected_.contains(e.id))
            continue;
        if (options_.onPick)
            options_.onPick(e);
        if (SideSheet* sheet = SideSheet::of(this))
            sheet->dismiss();
        return;
    }
}

SideSheet* showSiteEquipmentPanel(QWidget* page, const QString& siteId, const QString& siteName,
                                  SiteEquipmentPanelOptions options)
{
    SideSheet* sheet = SideSheet::open(page, QStringLiteral("우리현장 장비제원"), siteName, equipmentSheetWidth);
    auto* panel = new SiteEquipmentPanel(siteId, std::move(options));
    sheet->setBody(panel);
    // Called again from outside because the constructor runs before the panel is in the sheet,
    // where it has no guard to set up.
    panel->guardForm();
    return sheet;
}

} // namespace veltaro

#include "moc_site_equipment_panel.cpp"
