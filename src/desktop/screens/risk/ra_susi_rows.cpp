/*
 * Holds the editable form of a susi line and the grid row that shows it. RaSusiEditRow is the
 * plain data: it is made blank, from a library entry or from a stored item, and toItem() turns it
 * back into an item. RaSusiGridRow keeps one such value in row_ and lays inputs over part of it;
 * row() merges the two again. Fields without an input, such as owner and checker, therefore pass
 * through the grid unchanged.
 */
#include "desktop/screens/risk/ra_susi_rows.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/risk/ra_grid.h"
#include "desktop/widgets/risk/ra_kit.h"
#include "desktop/widgets/risk/ra_level_chip.h"
#include "models/risk/ra_grade.h"
#include "models/risk/ra_library_item.h"
#include "models/risk/ra_line_items.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/svg_icon.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <atomic>

namespace veltaro {

namespace {

// The first key is 1. The atomic increment keeps two threads from drawing the same number.
int nextRowKey()
{
    static std::atomic<int> counter{0};
    return ++counter;
}

QLineEdit* gridLine(const QString& text)
{
    auto* field = new QLineEdit(text);
    field->setObjectName(QStringLiteral("raGridLine"));
    return field;
}

} // namespace

RaSusiEditRow RaSusiEditRow::empty()
{
    RaSusiEditRow row;
    row.key = nextRowKey();
    return row;
}

// Starts from empty() to get a key of its own, so the same entry added twice gives two distinct
// rows. Work type, sub-work, owner and checker are not taken from the entry and stay at their
// defaults.
RaSusiEditRow RaSusiEditRow::fromLibrary(const RaLibraryItem& entry)
{
    RaSusiEditRow row = empty();
    row.hazard = entry.hazard;
    row.accidentType = entry.accidentType.value_or(QString());
    row.frequency = entry.frequency;
    row.severity = entry.severity;
    row.measure = entry.measure.value_or(QString());
    row.workerOpinion = entry.workerOpinion;
    return row;
}

// The key is newly drawn and not derived from the item, so loading the same item again gives a
// different key. Null texts become empty strings for the inputs; toItem() reverses that.
RaSusiEditRow RaSusiEditRow::fromItem(const RaSusiItem& item)
{
    RaSusiEditRow row = empty();
    row.workType = item.repWork;
    row.subWork = item.subWork.value_or(QString());
    row.hazard = item.hazard;
    row.accidentType = item.accidentType.value_or(QString());
    row.frequency = item.frequency;
    row.severity = item.severity;
    row.measure = item.measure.value_or(QString());
    row.owner = item.owner.value_or(QString());
    row.checker = item.checker.value_or(QString());
    row.workerOpinion = item.workerOpinion;
    return row;
}

// Optional texts are trimmed and become null when blank, while the hazard is trimmed but stays a
// string, possibly an empty one. Work type and worker opinion are passed on as they are, and the
// key is dropped.
RaSusiItem RaSusiEditRow::toItem(const QString& susiId) const
{
    RaSusiItem item;
    item.susiId = susiId;
    item.repWork = workType;
    item.subWork = RaKit::trimmedOrNull(subWork);
    item.hazard = hazard.trimmed();
    item.accidentType = RaKit::trimmedOrNull(accidentType);
    item.frequency = frequency;
    item.severity = severity;
    item.measure = RaKit::trimmedOrNull(measure);
    item.owner = RaKit::trimmedOrNull(owner);
    item.checker = RaKit::trimmedOrNull(checker);
    item.workerOpinion = workerOpinion;
    return item;
}

RaSusiGridRow::RaSusiGridRow(const RaSusiEditRow& row, const QStringList& workTypes, QWidget* parent)
    : QFrame(parent), row_(row)
{
    setObjectName(QStringLiteral("raSusiRow"));
    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(8, 4, 8, 4);
    line->setSpacing(6);
    tick = new QCheckBox;
    number_ = new QLabel;
    number_->setAlignment(Qt::AlignCenter);
    copyAbove = iconButton(
        svgIcon(QStringLiteral("expand_more"), AppColors::primary, 18), QStringLiteral("위 행의 공종·세부작업 복사"),
        [this] { emit copyAboveRequested(); }, 18);
    workTypePicker = new QComboBox;
    workTypePicker->setPlaceholderText(QStringLiteral("공종"));
    sub = gridLine(row.subWork);
    hazard = new RaGrowingText(row.hazard);
    type = gridLine(row.accidentType);
    frequency = new RaScoreChoice(row.frequency);
    severity = new RaScoreChoice(row.severity);
    total = new QLabel;
    total->setAlignment(Qt::AlignCenter);
    level = new QLabel;
    measure = new RaGrowingText(row.measure);
    hazard->setMaxLines(3);
    measure->setMaxLines(3);
    removeButton = rowRemoveButton(
        kitIcon(KitIcon::bin, AppColors::secondaryText, 18), QStringLiteral("행 삭제"),
        [this] { emit removeRequested(); }, 18);
    // Must stay in the order of columns(), which supplies each cell's column by index.
    const QList<QWidget*> cells{tick,      number_,  copyAbove, workTypePicker, sub,     hazard,      type,
                                frequency, severity, total,     level,          measure, removeButton};
    for (qsizetype i = 0; i < cells.size(); ++i) {
        RaKit::addCell(line, cells.at(i), columns().at(i));
        line->setAlignment(cells.at(i), Qt::AlignTop);
    }
    // Fills the picker from row_, which the initializer list has already set.
    setWorkTypes(workTypes);
    connect(tick, &QCheckBox::toggled, this, &RaSusiGridRow::ticked);
    // The activated signal comes from a user's choice and not from setCurrentIndex(), so filling
    // the picker or setting it from code does not overwrite the stored work type.
    connect(workTypePicker, &QComboBox::activated, this,
            [this](int index) { row_.workType = workTypePicker->itemText(index); });
    connect(frequency, &QComboBox::currentIndexChanged, this, [this] { showGrade(); });
    connect(severity, &QComboBox::currentIndexChanged, this, [this] { showGrade(); });
    // The scores were set before the connections existed, so the first total and grade need this
    // call.
    showGrade();
}

// Starts from the stored row so that the key, owner, checker and worker opinion survive, then
// overlays what the inputs hold. The work type needs no reading here, since row_ is updated
// whenever it changes.
RaSusiEditRow RaSusiGridRow::row() const
{
    RaSusiEditRow out = row_;
    out.subWork = sub->text();
    out.hazard = hazard->text();
    out.accidentType = type->text();
    out.frequency = frequency->value();
    out.severity = severity->value();
    out.measure = measure->text();
    return out;
}

// Takes a zero-based index: 0 shows "1" and disables the copy button, as there is no row above to
// copy from.
void RaSusiGridRow::setPosition(int index)
{
    number_->setText(QString::number(index + 1));
    copyAbove->setEnabled(index > 0);
}

void RaSusiGridRow::setWorkTypes(const QStringList& names)
{
    const QSignalBlocker block(workTypePicker);
    workTypePicker->clear();
    workTypePicker->addItems(names);
    // Clearing the list also cleared the selection, so the stored name is looked up again in the
    // new one. A name missing from one list shows up again once a later list has it.
    setWorkType(row_.workType);
}

// The picker shows the name only when the site lists it; the row keeps it either way.
void RaSusiGridRow::setWorkType(const std::optional<QString>& name)
{
    // setWorkTypes() passes row_.workType itself, in which case this assigns the value to itself
    // and changes nothing.
    row_.workType = name;
    const QSignalBlocker block(workTypePicker);
    // The lookup is exact and gives -1 for a name not in the list, which leaves the picker on its
    // placeholder, just as null does.
    workTypePicker->setCurrentIndex(name ? workTypePicker->findText(*name, Qt::MatchExactly | Qt::MatchCaseSensitive)
                                         : -1);
}

void RaSusiGridRow::setSubWork(const QString& text) { sub->setText(text); }

// Blocking the box keeps ticked from being emitted, so a change made from code is not reported as
// the user's.
void RaSusiGridRow::setTicked(bool on)
{
    const QSignalBlocker block(tick);
    tick->setChecked(on);
}

// Multiplies the two scores, so 3 and 2 show 6, and restyles the grade label because its role
// depends on the grade.
void RaSusiGridRow::showGrade()
{
    const int f = frequency->value();
    const int s = severity->value();
    total->setText(QString::number(f * s));
    setRole(total, "raCellBold");
    const QString grade = RaGrade::level(f, s);
    level->setText(grade);
    level->setAlignment(Qt::AlignCenter);
    setRole(level, raLevelRole(grade));
}

// One shared list, built on the first call. Its 13 entries match the 13 cells of the constructor
// by position, so both must change together.
const QList<RaKit::Column>& RaSusiGridRow::columns()
{
    static const QList<RaKit::Column> widths{{36, 0}, {24, 0}, {28, 0}, {0, 3},  {0, 3}, {0, 5}, {0, 2},
                                             {50, 0}, {50, 0}, {30, 0}, {40, 0}, {0, 5}, {36, 0}};
    return widths;
}

} // namespace veltaro

#include "moc_ra_susi_rows.cpp"
