/*
 * Lists the hazard library with search and ticks, and lets the user add, edit, delete and import
 * entries. The tab keeps entries_ as last read and selection_ as the ticked ids; showList() draws
 * the filtered entries from both, and refreshCounts() brings counts, delete button and header box
 * in line. Adding, editing, deleting and importing go through writeThenLoad(), which runs the
 * write and reads the library again in one background task, then hands the result to setEntries().
 * Rows hold no library state and act through the callbacks given to them, while the item dialog
 * only gathers input and leaves saving to the tab.
 */
#include "desktop/screens/risk/ra_library_tab.h"

#include "desktop/widgets/kit/doc_list_kit.h"
#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/form_guard.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "platform/async/async.h"
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"
#include "services/accounts/auth_service.h"
#include "services/risk/ra_templates.h"
#include "services/risk/risk_assessment_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/confirm_dialog.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

#include <stdexcept>

namespace veltaro {

namespace {
using RaKit::Column;

// The columns shared by the header and the rows.
const Column kCheck{40, 0};
// Header and rows pass these same constants to RaKit::addCell(), so a width changed here changes
// in both.
const Column kHazard{0, 5};
const Column kType{0, 2};
const Column kFrequency{36, 0};
const Column kSeverity{36, 0};
const Column kTotal{32, 0};
const Column kLevel{40, 0};
const Column kMeasure{0, 5};
const Column kActions{80, 0};

QLabel* libraryCellLabel(const QString& text, bool strong = false)
{
    QLabel* label = RaKit::label(text, strong ? "raCellBold" : "raSmall");
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    return label;
}

// A cell of free text: read from its start, wrapped anywhere (a long word too), never
// cut at both ends as a centred line is.
QLabel* textCellLabel(const QString& text)
{
    auto* label = new ElidedLabel(text);
    setRole(label, "raSmall");
    label->setMaxLines(ElidedLabel::allLines);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

QToolButton* libraryRowButton(KitIcon icon, const QString& tooltip, std::function<void()> onPressed)
{
    return iconButton(kitIcon(icon, AppColors::secondaryText, 18), tooltip, std::move(onPressed), 18);
}

// What the search runs over: hazard, accident type and measure, one blank apart.
QString searchText(const RaLibraryItem& entry)
{
    // A missing accident type leaves its two blanks in place: hazard "굴착" and measure "점검" give
    // "굴착  점검", which a search with one blank between the words does not find.
    return entry.hazard + QLatin1Char(' ') + entry.accidentType.value_or(QString()) + QLatin1Char(' ')
           + entry.measure.value_or(QString());
}

} // namespace

// --- row -------------------------------------------------------------------------------

RaLibraryRow::RaLibraryRow(const RaLibraryItem& entry, bool selected, bool modifiable, Actions actions, QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("raLibraryRow"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    row->setSpacing(6);

    // Added even when it stays empty, as the action cell is: a row the user may not change must
    // still fill every column, or its texts would slip out from under their titles.
    QWidget* checkCell = new QWidget;
    if (modifiable) {
        check_ = new QCheckBox;
        // Set before the connection below, so the initial tick is not reported back to the tab as
        // if the user had made it.
        check_->setChecked(selected);
        connect(check_, &QCheckBox::toggled, this, std::move(actions.check));
        auto* holder = new QHBoxLayout(checkCell);
        holder->setContentsMargins(0, 0, 0, 0);
        holder->addWidget(check_, 0, Qt::AlignCenter);
    }
    RaKit::addCell(row, checkCell, kCheck);
    // Both helpers also append the label to cells_, so the order of these calls is the order in
    // which cellTexts() answers.
    const auto add = [&](const QString& text, Column column, bool strong = false) {
        QLabel* label = libraryCellLabel(text, strong);
        cells_ << label;
        RaKit::addCell(row, label, column);
    };
    const auto addText = [&](const QString& text, Column column) {
        QLabel* label = textCellLabel(text);
        cells_ << label;
        RaKit::addCell(row, label, column);
    };
    addText(entry.hazard, kHazard);
    addText(entry.accidentType.value_or(QString()), kType);
    add(QString::number(entry.frequency), kFrequency);
    add(QString::number(entry.severity), kSeverity);
    add(QString::number(entry.total()), kTotal, true);
    auto* chipCell = new QWidget;
    auto* chipLayout = new QHBoxLayout(chipCell);
    chipLayout->setContentsMargins(0, 0, 0, 0);
    auto* chip = new RaLevelChip(entry.level());
    // The chip itself goes into cells_, not its holder, so the level is read between total and
    // measure.
    cells_ << chip;
    chipLayout->addWidget(chip, 0, Qt::AlignCenter);
    RaKit::addCell(row, chipCell, kLevel);
    addText(entry.measure.value_or(QString()), kMeasure);

    auto* actionCell = new QWidget;
    if (modifiable) {
        auto* buttons = new QHBoxLayout(actionCell);
        buttons->setContentsMargins(0, 0, 0, 0);
        buttons->setSpacing(2);
        edit_ = libraryRowButton(KitIcon::edit, QStringLiteral("수정"), std::move(actions.edit));
        delete_ = libraryRowButton(KitIcon::bin, QStringLiteral("삭제"), std::move(actions.remove));
        buttons->addWidget(edit_);
        buttons->addWidget(delete_);
    }
    RaKit::addCell(row, actionCell, kActions);
}

QStringList RaLibraryRow::cellTexts() const
{
    // Seven texts in column order: hazard, accident type, frequency, severity, total, level,
    // measure. The check box and the buttons are not among them.
    QStringList texts;
    for (const QLabel* cell : cells_) {
        const auto* elided = qobject_cast<const ElidedLabel*>(cell);
        texts << (elided ? elided->fullText() : cell->text());
    }
    return texts;
}

// --- dialog ----------------------------------------------------------------------------

RaLibraryItemDialog::RaLibraryItemDialog(const std::optional<RaLibraryItem>& entry, QWidget* parent)
    : FormDialog(parent), entry_(entry)
{
    const bool editing = entry.has_value();
    setObjectName(QStringLiteral("raLibraryItemDialog"));
    setWindowTitle(editing ? QStringLiteral("위험요인 수정") : QStringLiteral("위험요인 직접 추가"));
    setModal(true);

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 0, 0);
    fields->setSpacing(6);
    const auto twoLines = [](const QString& text) {
        auto* edit = new QPlainTextEdit(text);
        limitTypedText(edit, TextBounds::formText);
        // Otherwise Tab would be typed into the text and the keyboard could not leave the field.
        edit->setTabChangesFocus(true);
        // Room for two lines at the field's own font, plus 30 pixels for what surrounds them: a
        // line spacing of 16 gives 62.
        edit->setFixedHeight(edit->fontMetrics().lineSpacing() * 2 + 30);
        return edit;
    };
    const auto numberPicker = [](int value) {
        auto* picker = new QComboBox;
        picker->addItems({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")});
        // Maps 1, 2, 3 to the indexes 0, 1, 2, which result() turns back by adding 1. A value
        // outside that range, say 5, shows as 1 and is saved as 1 if the user accepts.
        picker->setCurrentIndex(value >= 1 && value <= 3 ? value - 1 : 0);
        return picker;
    };
    hazard_ = twoLines(editing ? entry->hazard : QString());
    type_ = new QLineEdit(editing ? entry->accidentType.value_or(QString()) : QString());
    limitTypedText(type_, TextBounds::formText);
    measure_ = twoLines(editing ? entry->measure.value_or(QString()) : QString());
    frequency_ = numberPicker(editing ? entry->frequency : 1);
    severity_ = numberPicker(editing ? entry->severity : 1);

    fields->addWidget(RaKit::label(QStringLiteral("위험요인"), "raDialogLabel"));
    fields->addWidget(hazard_);
    fields->addWidget(RaKit::label(QStringLiteral("재해형태 (예: 떨어짐)"), "raDialogLabel"));
    fields->addWidget(type_);
    auto* pickers = new QHBoxLayout;
    pickers->setSpacing(12);
    for (const auto& [title, picker] :
         {std::pair{QStringLiteral("빈도"), frequency_}, std::pair{QStringLiteral("강도"), severity_}}) {
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(RaKit::label(title, "raDialogLabel"));
        column->addWidget(picker);
        pickers->addLayout(column, 1);
    }
    fields->addLayout(pickers);
    fields->addWidget(RaKit::label(QStringLiteral("개선대책"), "raDialogLabel"));
    fields->addWidget(measure_);

    // Made in the dialog, so that the form is measured under the rules of the page it opens on.
    auto* scroll = new QScrollArea(this);
    scroll->setWidget(form);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFixedWidth(420);
    // Applies the style before the measurement below; a size hint taken earlier could rest on
    // other fonts and paddings.
    form->ensurePolished();
    // The form sets the height up to a cap: a hint of 400 gives 404 and needs no scrolling, one of
    // 600 gives 520 and scrolls.
    scroll->setMinimumHeight(std::min(form->sizeHint().height() + 4, 520));

    auto* cancel = new QPushButton(QStringLiteral("취소"));
    cancel->setObjectName(QStringLiteral("cancelButton"));
    accept_ = RaKit::button(KitIcon::add, editing ? QStringLiteral("저장") : QStringLiteral("추가"), true, {});
    // RaKit::button() asks for an icon, but this button shows its text alone. Its handler is empty
    // for a like reason: the click is connected below.
    accept_->setIcon(QIcon());
    accept_->setObjectName(QStringLiteral("actionButton"));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    makeConfirming(accept_, cancel);
    // Without a hazard the button does nothing: the dialog stays as it is.
    connect(accept_, &QPushButton::clicked, this, [this] {
        // Trimmed as in result(), so a hazard made of blanks counts as none.
        if (!hazard_->toPlainText().trimmed().isEmpty())
            accept();
    });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(accept_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(12);
    layout->addWidget(RaKit::label(windowTitle(), "raDialogTitle"));
    layout->addWidget(scroll);
    layout->addLayout(buttons);
}

RaLibraryItem RaLibraryItemDialog::result() const
{
    RaLibraryItem item;
    // An edited entry keeps its id, site and source; a new one starts with an empty id, no site
    // and the direct source.
    item.id = entry_ ? entry_->id : QString();
    item.siteId = entry_ ? entry_->siteId : std::nullopt;
    item.source = entry_ ? entry_->source : RaLibraryItem::sourceDirect;
    item.hazard = hazard_->toPlainText().trimmed();
    item.accidentType = RaKit::trimmedOrNull(type_->text());
    item.measure = RaKit::trimmedOrNull(measure_->toPlainText());
    item.frequency = frequency_->currentIndex() + 1;
    item.severity = severity_->currentIndex() + 1;
    // On an edit this value goes no further, as editEntry() sends a fixed set of fields and this
    // is not one of them.
    item.workerOpinion = false;
    return item;
}

std::optional<RaLibraryItem> RaLibraryItemDialog::ask(QWidget* parent, const std::optional<RaLibraryItem>& entry)
{
    RaLibraryItemDialog dialog(entry, parent);
    // exec() blocks until the dialog closes, so the caller has its answer on return; an empty one
    // means the user backed out and nothing should be written.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.result();
}

// --- tab -------------------------------------------------------------------------------

RaLibraryTab::RaLibraryTab(QWidget* parent)
    : QWidget(parent), admin_([] { return AuthService::hasRole(UserRole::admin); }()),
      userId_(AuthService::currentUserId())
{
    // The admin flag and the user id were read once, in the initializer list. mayModify() relies
    // on them for the tab's whole life, so a change of account needs a new tab.
    setObjectName(QStringLiteral("raLibraryTab"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    // The tab has two faces in one layout. This one is seen first; setEntries() swaps it for
    // mainFace_ after the first read, whether that succeeded or failed.
    loadingFace_ = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingFace_);
    loadingLayout->addWidget(new BusySpinner(AppColors::primary, 32, 3.0), 0, Qt::AlignCenter);
    outer->addWidget(loadingFace_);

    mainFace_ = new QWidget;
    auto* page = new QVBoxLayout(mainFace_);
    page->setContentsMargins(24, 16, 24, 8);
    page->setSpacing(10);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(RaKit::label(QStringLiteral("위험요인 라이브러리"), "raStrong"));
    titleRow->addWidget(RaKit::label(QStringLiteral("(공용 기본 + 내 등록분)"), "raNote"));
    titleRow->addStretch(1);
    templateButton_ =
        RaKit::button(KitIcon::download, QStringLiteral("양식 다운로드"), false, [this] { downloadTemplate(); });
    uploadButton_ = RaKit::button(KitIcon::upload, QStringLiteral("엑셀 업로드"), true, [this] { uploadExcel(); });
    titleRow->addWidget(templateButton_);
    titleRow->addWidget(uploadButton_);
    page->addLayout(titleRow);

    auto* searchRow = new QHBoxLayout;
    search_ = new QLineEdit;
    search_->setPlaceholderText(QStringLiteral("위험요인·재해형태·개선대책 부분 검색 (예: 굴, 떨어짐)"));
    markSearchField(search_, 18);
    setRole(search_, "raSearch");
    // Each change redraws the list but leaves selection_ alone, so entries ticked under one search
    // stay ticked under the next.
    connect(search_, &QLineEdit::textChanged, this, [this] { showList(); });
    addButton_ = RaKit::button(KitIcon::add, QStringLiteral("직접 추가"), false, [this] { addManual(); });
    searchRow->addWidget(search_, 1);
    searchRow->addWidget(addButton_);
    page->addLayout(searchRow);

    auto* countRow = new QHBoxLayout;
    count_ = RaKit::label(QString(), "raNote");
    selectedCount_ = RaKit::label(QString(), "raSelectedCount");
    deleteSelected_ = RaKit::button(KitIcon::sweep, QStringLiteral("선택 삭제"), false, [this] { deleteSelected(); });
    countRow->addWidget(count_);
    countRow->addStretch(1);
    countRow->addWidget(selectedCount_);
    countRow->addWidget(deleteSelected_);
    page->addLayout(countRow);

    auto* header = new QHBoxLayout;
    // Margins and spacing repeat those of RaLibraryRow; if one side changes alone, the titles no
    // longer stand over their cells.
    header->setContentsMargins(8, 0, 8, 0);
    header->setSpacing(6);
    auto* allCell = new QWidget;
    auto* allLayout = new QHBoxLayout(allCell);
    allLayout->setContentsMargins(0, 0, 0, 0);
    selectAll_ = new QCheckBox;
    selectAll_->setToolTip(QStringLiteral("전체 선택"));
    // clicked, not toggled: refreshCounts() sets this box by code, and toggled would make it tick
    // or untick entries by itself.
    connect(selectAll_, &QCheckBox::clicked, this, [this](bool checked) { toggleAll(checked); });
    allLayout->addWidget(selectAll_, 0, Qt::AlignCenter);
    RaKit::addCell(header, allCell, kCheck);
    const QList<std::pair<QString, Column>> titles{
        {QStringLiteral("위험요인"), kHazard},  {QStringLiteral("재해형태"), kType},
        {QStringLiteral("빈도"), kFrequency},   {QStringLiteral("강도"), kSeverity},
        {QStringLiteral("계"), kTotal},         {QStringLiteral("관리"), kLevel},
        {QStringLiteral("개선대책"), kMeasure},
    };
    for (const auto& [title, column] : titles) {
        QLabel* label = RaKit::label(title, "raColumnHead");
        label->setAlignment(Qt::AlignCenter);
        RaKit::addCell(header, label, column);
    }
    RaKit::addCell(header, new QWidget, kActions);
    page->addLayout(header);
    auto* divider = new QFrame;
    divider->setProperty("divider", true);
    page->addWidget(divider);

    listHolder_ = new QVBoxLayout;
    listHolder_->setContentsMargins(0, 0, 0, 0);
    page->addLayout(listHolder_, 1);
    outer->addWidget(mainFace_);
    mainFace_->hide();

    // Created after both faces because later siblings are stacked above earlier ones.
    busyLayer_ = new RaBusyLayer(this);
    load();
}

bool RaLibraryTab::mayModify(const RaLibraryItem& entry) const
{
    // An entry without a creator, or a tab without a user id, gives false for anyone but an admin.
    // Check boxes, row buttons and toggleAll() all go by this answer.
    return admin_ || (entry.createdBy && userId_ && *entry.createdBy == *userId_);
}

QList<RaLibraryItem> RaLibraryTab::filtered() const
{
    const QString query = search_->text().trimmed();
    // A search of blanks alone counts as none and gives the whole library.
    if (query.isEmpty())
        return entries_;
    QList<RaLibraryItem> out;
    for (const RaLibraryItem& entry : entries_) {
        if (searchText(entry).contains(query, Qt::CaseSensitive))
            out << entry;
    }
    return out;
}

QList<RaLibraryRow*> RaLibraryTab::rows() const
{
    // Finds the rows built so far, which can be fewer than filtered() because the list makes them
    // while scrolling. Count entries with filtered(), not with this.
    return listContent_ ? listContent_->findChildren<RaLibraryRow*>() : QList<RaLibraryRow*>();
}

QString RaLibraryTab::emptyText() const
{
    // The content is a label just when there is nothing to list, so the cast fails for a list and
    // the answer is then empty.
    const auto* label = qobject_cast<QLabel*>(listContent_.data());
    return label ? label->text() : QString();
}

void RaLibraryTab::load()
{
    runAsync(
        this, [] { return RiskAssessmentService::listLibrary(); },
        [this](QList<RaLibraryItem> entries) { setEntries(std::move(entries)); },
        [this](std::exception_ptr error) {
            Toast::showFailure(this, QStringLiteral("불러오기"), error);
            // Passes a copy of the present entries through the normal path, so a failed read still
            // ends the loading face and shows what was there, which is an empty list the first
            // time.
            setEntries(entries_);
        });
}

void RaLibraryTab::setEntries(QList<RaLibraryItem> entries)
{
    entries_ = std::move(entries);
    // Ticks refer to the list just replaced, and an id may be gone from the new one. As a result
    // every successful write also clears ticks that had nothing to do with it.
    selection_.clear();
    loading_ = false;
    loadingFace_->hide();
    mainFace_->show();
    showList();
}

void RaLibraryTab::showList()
{
    // The old content goes once the event loop runs again. listContent_ is pointed at the new
    // content below, so rows() and emptyText() do not look at the old one.
    if (listContent_)
        listContent_->deleteLater();
    const QList<RaLibraryItem> shown = filtered();
    // An empty library and a search without hits look the same in shown; entries_ tells which
    // message is right.
    if (shown.isEmpty()) {
        listContent_ = RaKit::emptyText(entries_.isEmpty() ? QStringLiteral("등록된 위험요인이 없습니다.")
                                                           : QStringLiteral("검색 결과가 없습니다."));
    } else {
        // Rows are built as they scroll into view: the library may hold thousands.
        DocListView* view = DocListKit::listView(
            [this, shown](int index) -> QWidget* {
                // The list keeps its own copy of shown, so the index stays valid if entries_
                // changes. selection_ is read when the row is built, so a row scrolled into view
                // later has the ticks of that moment.
                const RaLibraryItem& entry = shown[index];
                const QString id = entry.id;
                return new RaLibraryRow(entry, selection_.contains(id), mayModify(entry),
                                        {.check = [this, id](bool checked) { toggle(id, checked); },
                                         .edit = [this, entry] { editEntry(entry); },
                                         .remove = [this, entry] { deleteEntry(entry); }});
            },
            int(shown.size()));
        // Rows sit flush under the column titles, divided by their own lines.
        view->setItemSpacing(QMargins(), 0);
        listContent_ = view;
    }
    listHolder_->addWidget(listContent_);
    refreshCounts();
}

void RaLibraryTab::refreshCounts()
{
    const QList<RaLibraryItem> shown = filtered();
    // Matches first, then the whole library: 12 hits among 200 entries read "12개 / 전체 200개". The
    // tick count beside it covers hidden entries as well.
    count_->setText(QStringLiteral("%1개 / 전체 %2개").arg(shown.size()).arg(entries_.size()));
    selectedCount_->setText(QStringLiteral("%1개 선택됨").arg(selection_.size()));
    selectedCount_->setVisible(!selection_.isEmpty());
    deleteSelected_->setEnabled(!selection_.isEmpty());
    const QColor ink = selection_.isEmpty() ? AppColors::hint : AppColors::error;
    deleteSelected_->setIcon(kitIcon(KitIcon::sweep, ink, 18));
    setRole(deleteSelected_, selection_.isEmpty() ? "raDeleteNone" : "raDeleteSome");
    // Only entries the user may change have a say. With 5 shown, 3 of them changeable and those 3
    // ticked, the header box is ticked; with none changeable, all stays true but any is false, and
    // the box stays empty.
    bool any = false;
    bool all = true;
    for (const RaLibraryItem& entry : shown) {
        if (!mayModify(entry))
            continue;
        any = true;
        all = all && selection_.contains(entry.id);
    }
    selectAll_->setChecked(any && all);
}

void RaLibraryTab::toggle(const QString& id, bool checked)
{
    // Keeps each id in the list once, since the count shown is the list's size and
    // deleteSelected() makes one call per id.
    if (checked && !selection_.contains(id))
        selection_ << id;
    if (!checked)
        selection_.removeAll(id);
    // The row's own box already shows the new state, so the counts are enough. Calling showList()
    // would replace the list, and with it the box now sending the signal.
    refreshCounts();
}

void RaLibraryTab::toggleAll(bool checked)
{
    // Only entries the user may change: a shared one would stop "선택 삭제" half-way.
    for (const RaLibraryItem& entry : filtered()) {
        if (!mayModify(entry))
            continue;
        if (checked && !selection_.contains(entry.id))
            selection_ << entry.id;
        // Only shown entries are unticked: with 3 ticked and a search showing 1 of them, 2 remain
        // selected.
        if (!checked)
            selection_.removeAll(entry.id);
    }
    // Rows already built read their tick when they were made, so they must be built again to
    // follow selection_.
    showList();
}

void RaLibraryTab::setBusy(bool busy)
{
    busy_ = busy;
    busyLayer_->setBusy(busy);
}

void RaLibraryTab::writeThenLoad(std::function<void()> work, const QString& failureAction, std::function<void()> onDone)
{
    // Set before the task starts and taken back in both callbacks; a path that missed it would
    // leave the tab busy.
    setBusy(true);
    runAsync(
        this,
        [work = std::move(work)] {
            // Runs in the background task, so work must not touch widgets and should own copies of
            // what it needs. If it throws, the read below is skipped and the failure callback
            // runs.
            work();
            return RiskAssessmentService::listLibrary();
        },
        [this, onDone = std::move(onDone)](QList<RaLibraryItem> entries) {
            setBusy(false);
            setEntries(std::move(entries));
            // Optional, and calling an empty std::function would throw. It runs after
            // setEntries(), so its message appears over the new list.
            if (onDone)
                onDone();
        },
        [this, failureAction](std::exception_ptr error) {
            // entries_ and selection_ stay as they are, so the user still has his ticks for
            // another try.
            setBusy(false);
            Toast::showFailure(this, failureAction, error);
        });
}

void RaLibraryTab::uploadExcel()
{
    SystemServices& system = SystemServices::instance();
    const QString path = system.openFile(this, QStringLiteral("위험요인 라이브러리 엑셀 선택"),
                                         {QStringLiteral("xlsx"), QStringLiteral("xls")}, system.documentsFolder());
    // The dialog was closed without a choice, so the tab leaves without a message.
    if (path.isEmpty())
        return;
    const QByteArray bytes = RaKit::readFile(path);
    // A file that could not be read and one of zero bytes both arrive as empty bytes and get the
    // same message.
    if (bytes.isEmpty()) {
        Toast::show(this, QStringLiteral("파일을 읽지 못했습니다."));
        return;
    }
    const QString fileName = QFileInfo(path).fileName();
    // The file dialog offers xls too, so the old format is turned down here with a hint.
    // Lower-casing catches "LIST.XLS", while "list.xlsx" passes because it does not end in ".xls".
    if (fileName.toLower().endsWith(QStringLiteral(".xls"))) {
        Toast::show(this, QStringLiteral("구형 .xls는 읽을 수 없습니다. 엑셀에서 .xlsx로 저장 후 올려주세요."));
        return;
    }
    setBusy(true);
    runAsync(
        this, [bytes] { return RiskAssessmentService::parseLibraryExcel(bytes); },
        [this, fileName](RaExcelParseResult parsed) {
            // Comes before the confirmation, whose exec() would otherwise hold the tab busy for as
            // long as the dialog is open.
            setBusy(false);
            // error concerns the file as a whole and ends the upload. Faulty single rows are in
            // errors instead; they are listed in the confirmation, and the good rows can still be
            // registered.
            if (parsed.error)
                Toast::show(this, *parsed.error);
            else
                confirmUpload(fileName, parsed);
        },
        [this](std::exception_ptr error) {
            setBusy(false);
            Toast::showFailure(this, QStringLiteral("등록"), error);
        });
}

void RaLibraryTab::confirmUpload(const QString&, const RaExcelParseResult& parsed)
{
    // With 12 good and 2 faulty rows the dialog says "정상 12건 · 오류 2건". With no good row it still
    // opens to show the errors, but the accept button is off.
    const qsizetype good = parsed.items.size();
    QString counts = QStringLiteral("정상 %1건").arg(good);
    if (!parsed.errors.isEmpty())
        counts += QStringLiteral(" · 오류 %1건").arg(parsed.errors.size());
    RaImportConfirmDialog dialog({.title = QStringLiteral("업로드 확인"),
                                  .width = 420,
                                  .before = {{counts}},
                                  .errorsHeading = QStringLiteral("오류 행 (제외됨):"),
                                  .errors = parsed.errors,
                                  .after = {{QStringLiteral("정상 %1건을 등록할까요?").arg(good)}},
                                  .acceptLabel = QStringLiteral("등록"),
                                  .acceptEnabled = good > 0},
                                 this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Shared by two closures: the background write stores the number in it, and the message reads
    // it after the write has succeeded. A local int would be gone by then, as this method returns
    // at once.
    auto inserted = std::make_shared<int>(0);
    writeThenLoad([items = parsed.items, inserted] { *inserted = RiskAssessmentService::bulkInsertLibrary(items); },
                  QStringLiteral("등록"),
                  [this, inserted] { Toast::show(this, QStringLiteral("%1건 등록 완료").arg(*inserted)); });
}

void RaLibraryTab::downloadTemplate()
{
    runAsync(
        this,
        [] {
            const QByteArray bytes = RaLibraryTemplate::buildBytes();
            // An exception is the way to fail from a background task: it ends up in the error
            // callback below, which shows it, and no file is written.
            if (bytes.isEmpty())
                throw std::runtime_error(QStringLiteral("엑셀 파일을 만들지 못했습니다").toStdString());
            const QString path =
                pathInsideFolder(SystemServices::instance().downloadsFolder(), RaLibraryTemplate::fileName);
            writeFileReplacing(path, bytes);
            return QDir::toNativeSeparators(path);
        },
        [this](QString path) { Toast::show(this, QStringLiteral("템플릿 저장됨: ") + path); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("템플릿 생성"), error); });
}

void RaLibraryTab::addManual()
{
    const std::optional<RaLibraryItem> item = RaLibraryItemDialog::ask(this, std::nullopt);
    if (!item)
        return;
    // The item is copied into the closure because the local one ends with this method, before the
    // write may have run.
    writeThenLoad([item = *item] { RiskAssessmentService::addLibraryItem(item); }, QStringLiteral("추가"));
}

void RaLibraryTab::editEntry(const RaLibraryItem& entry)
{
    const std::optional<RaLibraryItem> item = RaLibraryItemDialog::ask(this, entry);
    if (!item)
        return;
    // Just these five fields are sent. A cleared accident type or measure goes out as an explicit
    // JSON null, which is what a default QJsonValue holds, so it differs from a field left out.
    const QJsonObject changes{
        {QStringLiteral("hazard"), item->hazard},
        {QStringLiteral("accident_type"), item->accidentType ? QJsonValue(*item->accidentType) : QJsonValue()},
        {QStringLiteral("frequency"), item->frequency},
        {QStringLiteral("severity"), item->severity},
        {QStringLiteral("measure"), item->measure ? QJsonValue(*item->measure) : QJsonValue()},
    };
    writeThenLoad([id = entry.id, changes] { RiskAssessmentService::updateLibraryItem(id, changes); },
                  QStringLiteral("수정"));
}

void RaLibraryTab::deleteEntry(const RaLibraryItem& entry)
{
    if (!ConfirmDialog::ask(this, QStringLiteral("항목 삭제"),
                            QStringLiteral("이 위험요인을 삭제할까요?\n(과거 평가서 기록은 유지됩니다)")))
        return;
    writeThenLoad([id = entry.id] { RiskAssessmentService::softDeleteLibrary(id); }, QStringLiteral("삭제"));
}

void RaLibraryTab::deleteSelected()
{
    // The button is off without ticks, but the method can also be called directly, and would then
    // ask about 0 entries.
    if (selection_.isEmpty())
        return;
    // The number covers all ticks, also those a search hides: with 3 ticked and 1 shown, it asks
    // about 3 and deletes 3.
    if (!ConfirmDialog::ask(this, QStringLiteral("선택 삭제"),
                            QStringLiteral("선택한 %1개 위험요인을 삭제할까요?\n(과거 평가서 기록은 유지됩니다)")
                                .arg(selection_.size())))
        return;
    // One after another in selection order; the first failure stops the rest.
    writeThenLoad(
        [ids = selection_] {
            // Works on the copy made when the task was set up, so the background loop does not
            // share selection_ with the tab.
            for (const QString& id : ids)
                RiskAssessmentService::softDeleteLibrary(id);
        },
        QStringLiteral("삭제"), [this] { Toast::show(this, QStringLiteral("삭제 완료")); });
}

} // namespace veltaro

#include "moc_ra_library_tab.cpp"
