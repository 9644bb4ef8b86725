// The table-like section controls of the work-plan editor. Every control reads and edits
// the editor's model and keeps nothing of its own; the form is drawn again after each change.
#include "desktop/screens/workplan/work_plan_write.h"

#include "constants/kit/numbering.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/kit/sign_slot.h"
#include "desktop/widgets/sites/site_equipment_panel.h"
#include "desktop/widgets/workplan/wp_form_kit.h"
#include "models/sites/site.h"
#include "models/workplan/lift_capacity.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/flow_layout.h"
#include "widgets/growing_text_edit.h"
#include "widgets/svg_icon.h"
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

// The label/value pairs of a spec table, two to a row; an odd count ends with an empty pair.
struct PairCell {
    QString label;
    // The widget must be newly made for this cell: pairTable() puts it into the grid, which gives
    // it to the table's widget as its parent.
    QWidget* field;
};

// Uses four grid columns, label and value twice. Cell 4 of five goes to row 2, column 0, with its
// field in column 1; the filler pair then closes row 2 in columns 2 and 3. The two value columns
// share the spare width equally while the labels keep theirs.
QWidget* pairTable(const QList<PairCell>& cells)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpPairTable"));
    QGridLayout* grid = wpTableGrid(box);
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i / 2;
        const int col = (i % 2) * 2;
        grid->addWidget(wpFixedCell(cells[i].label, "wpHeadLabel", 110), row, col);
        grid->addWidget(cells[i].field, row, col + 1);
    }
    if (cells.size() % 2 == 1) {
        const int row = int(cells.size()) / 2;
        grid->addWidget(wpFixedCell(QString(), "wpHeadLabel", 110), row, 2);
        grid->addWidget(wpFixedCell(QString(), "wpCell"), row, 3);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    return box;
}
} // namespace

// Chooses the editor by the section's block. The overlay is handed on to the person table alone,
// where the signature slots need it. An input table with the key "equip" gets its own editor,
// which can show a hint while it has no rows.
QWidget* WorkPlanWrite::sectionEditor(const WpSection& section, QWidget* overlay)
{
    switch (section.block) {
    case WpBlock::personCharge: return personTable(section, overlay);
    case WpBlock::inputTable: return section.key == QStringLiteral("equip") ? equipTable(section) : specTable(section);
    case WpBlock::checkList: return checkTable(section);
    case WpBlock::itemList: return itemTable(section);
    case WpBlock::attachList: return attachRow(section);
    case WpBlock::installDismantle: return stepsTable(section);
    case WpBlock::liftCapacity: return liftTable(section);
    case WpBlock::imageBox: return imageBox(section);
    case WpBlock::multiImage: return pictureGrid(section);
    case WpBlock::routeCapacity: return routeCapacity(section);
    }
    // A block without a case above gives an empty widget and not null, so the caller can place the
    // result without a check.
    return new QWidget;
}

// The table is turned on its side: each person is a column and each property a row, with the row
// titles in column 0. Person c therefore sits in grid column c + 1.
QWidget* WorkPlanWrite::personTable(const WpSection& section, QWidget* overlay)
{
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpPersons_") + section.key);
    QGridLayout* grid = wpTableGrid(box);
    const QString key = section.key;
    const QStringList titles = personTitles(section.personKind);
    const QStringList rows{QStringLiteral("구 분"), QStringLiteral("성 명"), QStringLiteral("자격/신호"),
                           QStringLiteral("소 속"), QStringLiteral("연 락 처")};
    // Row 1 is 46 high to match the fixed height of the name cells, which hold the signature
    // beside the name.
    for (int r = 0; r < rows.size(); ++r)
        grid->addWidget(wpFixedCell(rows[r], "wpPersonHead", 70, r == 1 ? 46 : wpRowHeight), r, 0);
    // The table has three person columns. titles.value(c) gives an empty heading when the person
    // kind supplies fewer titles, where plain indexing would run past the end.
    for (int c = 0; c < 3; ++c) {
        const WpPerson& person = plan_.model.section(key).persons[size_t(c)];
        grid->setColumnStretch(c + 1, 1);
        grid->addWidget(wpFixedCell(titles.value(c), "wpPersonHead"), 0, c + 1);
        // Takes a member pointer and returns the handler that writes that property. The handler
        // finds the person through key and column when the text changes, so it keeps no reference
        // into the model that a later change could leave dangling.
        const auto store = [this, key, c](QString WpPerson::*member) {
            return [this, key, c, member](const QString& text) {
                plan_.model.section(key).persons[size_t(c)].*member = text;
            };
        };
        grid->addWidget(personNameCell(key, c, overlay), 1, c + 1);
        grid->addWidget(wpBoundLine(this, person.qual, store(&WpPerson::qual), Qt::AlignCenter), 2, c + 1);
        grid->addWidget(wpBoundLine(this, person.affil, store(&WpPerson::affil), Qt::AlignCenter), 3, c + 1);
        grid->addWidget(wpBoundLine(this, person.contact, store(&WpPerson::contact), Qt::AlignCenter), 4, c + 1);
    }
    return box;
}

QWidget* WorkPlanWrite::personNameCell(const QString& key, int c, QWidget* overlay)
{
    auto* cell = new QFrame;
    cell->setFixedHeight(46);
    setRole(cell, "wpCell");
    auto* line = new QHBoxLayout(cell);
    line->setContentsMargins(0, 0, 2, 0);
    line->setSpacing(0);
    QLineEdit* name = wpBoundLine(
        this, plan_.model.section(key).persons[size_t(c)].name,
        [this, key, c](const QString& text) { plan_.model.section(key).persons[size_t(c)].name = text; },
        Qt::AlignCenter);
    setRole(name, "wpCellField");
    line->addWidget(name, 1);
    auto* signBox = new QWidget;
    signBox->setFixedSize(62, 44);
    line->addWidget(signBox);
    // The signature slot is not made here; the step is queued in whenPlaced_ to run later. It
    // holds plain pointers to signBox and overlay, so it must run while both still exist and must
    // be dropped if the form is thrown away first.
    whenPlaced_.append([this, signBox, overlay, key, c] {
        auto* slot = new SignSlot(signBox, overlay);
        // The column in the object name counts from 1, so the first person's slot ends in "_c1".
        slot->setObjectName(QStringLiteral("sign_%1_c%2").arg(key).arg(c + 1));
        showPersonSign(slot, key, c);
    });
    return cell;
}

// Fills the slot from the model and sets its callbacks. The scale and clear callbacks call this
// method again, which refreshes this one slot without drawing the whole form anew. Without a
// signature the slot gets no image and a scale of 1.0.
void WorkPlanWrite::showPersonSign(SignSlot* slot, const QString& key, int c)
{
    const std::optional<SignRecord>& sign = plan_.model.section(key).persons[size_t(c)].sign;
    slot->setValues({.image = sign && sign->hasImage() ? std::optional(sign->img) : std::nullopt,
                     .scale = sign ? sign->scale : 1.0,
                     .baseWidth = 54,
                     .baseHeight = 26,
                     .emptyLabel = QStringLiteral("(서명)"),
                     .alignment = Qt::AlignRight | Qt::AlignVCenter,
                     .maxBox = QSizeF(62, 46)});
    // The callbacks may run after a rebuild has destroyed the slot. The QPointer turns null in
    // that case, where a plain pointer would dangle.
    QPointer<SignSlot> guard(slot);
    slot->setCallbacks({
        .onTap = [this, key, c] { pickPersonSign(key, c); },
        .onScale =
            [this, guard, key, c](double scale) {
                std::optional<SignRecord>& held = plan_.model.section(key).persons[size_t(c)].sign;
                // A new scale counts only while there is a signature to scale and a slot to show
                // it.
                if (held && guard) {
                    held->scale = scale;
                    showPersonSign(guard, key, c);
                }
            },
        .onClear =
            [this, guard, key, c] {
                // The signature is cleared in the model even if the slot is gone; only the redraw
                // depends on the guard. The save comes last so that it sees the cleared value.
                plan_.model.section(key).persons[size_t(c)].sign.reset();
                if (guard)
                    showPersonSign(guard, key, c);
                autosaveSections();
            },
    });
}

// A cancelled pad or an empty drawing keeps the signature already held. A new drawing replaces the
// whole record, so the scale set for the old one is not carried over.
void WorkPlanWrite::pickPersonSign(const QString& key, int c)
{
    showSignPad(this, QStringLiteral("서명"), [this, key, c](std::optional<QByteArray> png) {
        if (!png || png->isEmpty())
            return;
        plan_.model.section(key).persons[size_t(c)].sign = SignRecord::fromImage(*png);
        rebuild();
        autosaveSections();
    });
}

// The names serve as fixed labels and only the values can be edited. A section without rows gives
// an empty widget, so no bare table frame appears.
QWidget* WorkPlanWrite::specTable(const WpSection& section)
{
    const QString key = section.key;
    QList<PairCell> cells;
    const QList<WpSpecRow>& rows = plan_.model.section(key).specRows;
    for (int i = 0; i < rows.size(); ++i)
        cells.append({rows[i].name, wpBoundLine(
                                        this, rows[i].value,
                                        [this, key, i](const QString& text) {
                                            QList<WpSpecRow>& held = plan_.model.section(key).specRows;
                                            // The index was taken when the form was drawn, and the
                                            // list may have become shorter since. An edit from an
                                            // outdated field is dropped here, where writing it
                                            // would run past the end.
                                            if (i < held.size())
                                                held[i].value = text;
                                        },
                                        Qt::AlignCenter)});
    return cells.isEmpty() ? new QWidget : pairTable(cells);
}

// Decides by the rows alone: as soon as there is one, the plain spec table is used, and until then
// a hint points to the button in the title band. Filling the rows in applyEquip() and rebuilding
// is what switches between the two.
QWidget* WorkPlanWrite::equipTable(const WpSection& section)
{
    if (!plan_.model.section(section.key).specRows.isEmpty())
        return specTable(section);
    auto* box = new QFrame;
    setRole(box, "wpCell");
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(12, 12, 12, 12);
    QLabel* hint =
        styledLabel(QStringLiteral("등록된 제원 항목이 없습니다. 위의 [우리현장 장비제원]으로 불러오세요."), "wpHint");
    hint->setObjectName(QStringLiteral("equipHint"));
    hint->setAlignment(Qt::AlignCenter);
    line->addWidget(hint, 1);
    return box;
}

// Opens the site's equipment panel for picking, filtered by the key of the plan's kind, so a kind
// must be set before this is called. The choice comes back through onPick to applyEquip().
void WorkPlanWrite::openEquipPicker(const QString& key)
{
    showSiteEquipmentPanel(this, site().id, site().name,
                           {.filterType = plan_.kind->key,
                            .pickMode = true,
                            .onPick = [this, key](const SiteEquipment& entry) { applyEquip(key, entry); }});
}

// Replaces all rows of the section, so values typed before are lost. The loop follows
// entry.fields, which decides both the order of the rows and which of them exist; an entry in
// values that is not named there is left out.
void WorkPlanWrite::applyEquip(const QString& key, const SiteEquipment& entry)
{
    QList<WpSpecRow> rows;
    for (const QString& name : entry.fields)
        rows.append({name, entry.values.value(name)});
    plan_.model.section(key).specRows = rows;
    rebuild();
    Toast::show(this, QStringLiteral("제원을 불러왔습니다: ") + entry.displayName());
}

// Grid row 0 holds the headings, so check i stands in row i + 1 and shows that same number. Text
// edits go straight into the model without a redraw, while a choice or an added row rebuilds the
// form.
QWidget* WorkPlanWrite::checkTable(const WpSection& section)
{
    const QString key = section.key;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpChecks_") + key);
    QGridLayout* grid = wpTableGrid(box);
    grid->addWidget(wpFixedCell(QStringLiteral("번호"), "wpHeadLabel", 40), 0, 0);
    grid->addWidget(wpFixedCell(QStringLiteral("점 검 항 목"), "wpHeadLabel"), 0, 1);
    grid->addWidget(wpFixedCell(QStringLiteral("점검결과"), "wpHeadLabel", 130), 0, 2);
    grid->addWidget(wpFixedCell(QStringLiteral("비 고"), "wpHeadLabel", 96), 0, 3);
    grid->setColumnStretch(1, 1);
    const QList<WpCheckRow>& checks = plan_.model.section(key).checks;
    for (int i = 0; i < checks.size(); ++i) {
        const int r = i + 1;
        const auto store = [this, key, i](QString WpCheckRow::*member) {
            return [this, key, i, member](const QString& text) {
                QList<WpCheckRow>& held = plan_.model.section(key).checks;
                if (i < held.size())
                    held[i].*member = text;
            };
        };
        grid->addWidget(wpFixedCell(QString::number(r), "wpCell", 40), r, 0);
        grid->addWidget(wpBoundLine(this, checks[i].item, store(&WpCheckRow::item), Qt::AlignCenter), r, 1);
        auto* choices = new QFrame;
        choices->setFixedWidth(130);
        setRole(choices, "wpCell");
        auto* line = new QHBoxLayout(choices);
        line->setContentsMargins(4, 0, 4, 0);
        line->addStretch(1);
        // The two boxes act as one choice because both are drawn from the single result of the
        // row. A result that equals neither value leaves both empty, which is how a row without a
        // verdict looks.
        for (const auto& [label, value] :
             {std::pair{QStringLiteral("양호"), wpGood}, std::pair{QStringLiteral("불량"), wpBad}}) {
            auto* choice = new QCheckBox(label);
            choice->setObjectName(QStringLiteral("check_%1_%2").arg(i).arg(value));
            choice->setChecked(checks[i].result == value);
            setRole(choice, "wpChoice");
            // Clicking the box that is already ticked stores the same value again, and the rebuild
            // ticks it once more, so a click can change a verdict but not take it back. The loop
            // value is captured as a named copy because a structured binding cannot be captured
            // directly in C++17.
            connect(choice, &QCheckBox::clicked, this, [this, key, i, value = value] {
                QList<WpCheckRow>& held = plan_.model.section(key).checks;
                if (i < held.size())
                    held[i].result = value;
                rebuild();
            });
            line->addWidget(choice);
        }
        line->addStretch(1);
        grid->addWidget(choices, r, 2);
        QLineEdit* note = wpBoundLine(this, checks[i].note, store(&WpCheckRow::note), Qt::AlignCenter);
        note->setFixedWidth(96);
        grid->addWidget(note, r, 3);
    }
    QPushButton* add = wpAddButton(QStringLiteral("점검항목 추가"), QStringLiteral("addCheck_") + key);
    connect(add, &QPushButton::clicked, this, [this, key] {
        // The new row goes to the end, so the positions held by the handlers of the earlier rows
        // stay right.
        plan_.model.section(key).checks.append(WpCheckRow{});
        rebuild();
    });
    return wpColumn({box, wpRightAligned(add)});
}

// The position counts from 1. With circled numbering, 12 still gets a circled number and 13 is
// written as plain "13"; without it, the plain number is used throughout.
QString WorkPlanWrite::itemNumber(const WpSection& section, int position)
{
    return section.circledNumbering && position <= 12 ? circledNumber(position) : QString::number(position);
}

// There is no heading row, so item i stands in grid row i and is numbered i + 1. Typing changes
// the item in the model in place; adding one appends an empty text and rebuilds, which also draws
// its number.
QWidget* WorkPlanWrite::itemTable(const WpSection& section)
{
    const QString key = section.key;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpItems_") + key);
    QGridLayout* grid = wpTableGrid(box);
    grid->setColumnStretch(1, 1);
    const QStringList& items = plan_.model.section(key).items;
    for (int i = 0; i < items.size(); ++i) {
        grid->addWidget(wpFixedCell(itemNumber(section, i + 1), "wpCell", section.circledNumbering ? 34 : 40), i, 0);
        grid->addWidget(wpBoundLines(this, items[i],
                                     [this, key, i](const QString& text) {
                                         QStringList& held = plan_.model.section(key).items;
                                         if (i < held.size())
                                             held[i] = text;
                                     }),
                        i, 1);
    }
    QPushButton* add = wpAddButton(QStringLiteral("항목 추가"), QStringLiteral("addItem_") + key);
    connect(add, &QPushButton::clicked, this, [this, key] {
        plan_.model.section(key).items.append(QString());
        rebuild();
    });
    return wpColumn({box, wpRightAligned(add)});
}

// Draws the attachments as tool buttons that look like check boxes, in a flow that wraps when the
// row is full.
QWidget* WorkPlanWrite::attachRow(const WpSection& section)
{
    const QString key = section.key;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpAttach_") + key);
    auto* line = new QHBoxLayout(box);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    line->addWidget(wpFixedCell(QStringLiteral("첨부서류"), "wpHeadLabel", 110));
    auto* ticks = new QFrame;
    setRole(ticks, "wpCell");
    auto* flow = new FlowLayout(18, 6, ticks);
    flow->setContentsMargins(8, 6, 8, 6);
    const QList<WpAttachRow>& rows = plan_.model.section(key).attachments;
    for (int i = 0; i < rows.size(); ++i) {
        auto* tick = new QToolButton;
        tick->setObjectName(QStringLiteral("attach_%1").arg(i));
        tick->setText(rows[i].label);
        tick->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        // The icon and its colour are chosen once, while the button is built. The button does not
        // change them when clicked, so the handler has to rebuild for the new state to show.
        tick->setIcon(svgIcon(rows[i].checked ? QStringLiteral("check_box") : QStringLiteral("check_box_blank"),
                              rows[i].checked ? AppColors::documentAccent : AppColors::secondaryText, 15));
        tick->setIconSize(QSize(15, 15));
        tick->setCheckable(true);
        tick->setChecked(rows[i].checked);
        tick->setCursor(Qt::PointingHandCursor);
        setRole(tick, "wpAttachTick");
        connect(tick, &QToolButton::clicked, this, [this, key, i] {
            QList<WpAttachRow>& held = plan_.model.section(key).attachments;
            // Turns the model's own value round and does not read the button, which keeps the
            // model in charge of what is drawn next.
            if (i < held.size())
                held[i].checked = !held[i].checked;
            rebuild();
        });
        flow->addWidget(tick);
    }
    line->addWidget(ticks, 1);
    return box;
}

// Both lists share one grid, one below the other, with row as the running position. With 3 install
// and 2 dismantle steps, the install steps take rows 1 to 3 and their add button row 4; the
// dismantle steps take rows 5 and 6 and their button row 7.
QWidget* WorkPlanWrite::stepsTable(const WpSection& section)
{
    const QString key = section.key;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpSteps_") + key);
    QGridLayout* grid = wpTableGrid(box);
    grid->addWidget(wpFixedCell(QStringLiteral("구 분"), "wpHeadLabel", 56), 0, 0);
    grid->addWidget(wpFixedCell(QStringLiteral("순서"), "wpHeadLabel", 40), 0, 1);
    grid->addWidget(wpFixedCell(QStringLiteral("작 업 방 법"), "wpHeadLabel"), 0, 2);
    grid->addWidget(wpFixedCell(QString(), "wpHeadLabel", 34), 0, 3);
    grid->setColumnStretch(2, 1);
    int row = 1;
    // Captures row by reference, so the second call goes on where the first one stopped, and the
    // order of the two calls below is the order on screen. The member pointer selects the list,
    // which lets both groups use the same code.
    const auto group = [&](const QString& name, QStringList WpSectionData::*list, const QString& tag) {
        const QStringList& steps = plan_.model.section(key).*list;
        // The group label spans the steps and the add button below them: 3 steps give a span of 4.
        // An empty list still gives a span of 1, which the grid needs for a valid cell.
        grid->addWidget(wpFixedCell(name, "wpGroupLabel", 56), row, 0, int(steps.size()) + 1, 1);
        for (int i = 0; i < steps.size(); ++i) {
            grid->addWidget(wpFixedCell(QString::number(i + 1), "wpCell", 40), row + i, 1);
            grid->addWidget(wpBoundLines(this, steps[i],
                                         [this, key, list, i](const QString& text) {
                                             QStringList& held = plan_.model.section(key).*list;
                                             if (i < held.size())
                                                 held[i] = text;
                                         }),
                            row + i, 2);
            auto* cell = new QFrame;
            cell->setFixedWidth(34);
            setRole(cell, "wpCell");
            auto* centre = new QHBoxLayout(cell);
            centre->setContentsMargins(0, 0, 0, 0);
            QToolButton* remove = rowRemoveButton(kitIcon(KitIcon::close, AppColors::secondaryText, 16),
                                                  QStringLiteral("삭제"), [this, key, list, i] {
                                                      QStringList& held = plan_.model.section(key).*list;
                                                      // Keeps at least one step in the list. The button is
                                                      // already disabled for a single step, and this check
                                                      // repeats the rule on the list as it is at the time
                                                      // of the click, together with the bounds check.
                                                      if (held.size() > 1 && i < held.size())
                                                          held.removeAt(i);
                                                      rebuild();
                                                  });
            remove->setObjectName(QStringLiteral("remove_%1_%2").arg(tag).arg(i));
            remove->setEnabled(steps.size() > 1);
            centre->addWidget(remove, 0, Qt::AlignCenter);
            grid->addWidget(cell, row + i, 3);
        }
        // Moves row to the line after the last step, where the add button goes; the increment
        // after it leaves row at the start of the next group.
        row += int(steps.size());
        QPushButton* add = wpAddButton(name + QStringLiteral(" 순서 추가"), QStringLiteral("add_") + tag);
        connect(add, &QPushButton::clicked, this, [this, key, list] {
            (plan_.model.section(key).*list).append(QString());
            rebuild();
        });
        grid->addWidget(add, row, 1, 1, 3, Qt::AlignLeft);
        ++row;
    };
    group(QStringLiteral("설치"), &WpSectionData::install, QStringLiteral("install"));
    group(QStringLiteral("해체"), &WpSectionData::dismantle, QStringLiteral("dismantle"));
    return box;
}

// Updates in two ways. Typing writes the model and calls refresh(), which changes only the
// computed labels, so the field being edited keeps its focus and cursor. Ticking or adding a row
// rebuilds the whole form.
QWidget* WorkPlanWrite::liftTable(const WpSection& section)
{
    const QString key = section.key;
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("wpLift_") + key);
    QGridLayout* grid = wpTableGrid(box);
    grid->addWidget(wpFixedCell(QStringLiteral("선택"), "wpHeadLabel", 40), 0, 0);
    grid->addWidget(wpFixedCell(QStringLiteral("줄걸이 용품"), "wpHeadLabel"), 0, 1);
    grid->addWidget(wpFixedCell(QStringLiteral("규격(직경/안전율/가닥)"), "wpHeadLabel"), 0, 2);
    grid->addWidget(wpFixedCell(QStringLiteral("수량"), "wpHeadLabel", 50), 0, 3);
    grid->addWidget(wpFixedCell(QStringLiteral("절단/허용하중(자동)"), "wpHeadLabel"), 0, 4);
    for (int c : {1, 2, 4})
        grid->setColumnStretch(c, 1);

    // The computed texts follow the typing at once, so the table never shows a load or a
    // verdict that the values beside it no longer give.
    struct Shown {
        // Label i belongs to lift row i, so the labels must be appended in row order. QPointer is
        // used because a handler can still run after its label has been destroyed.
        QList<QPointer<QLabel>> lineLoads;
        QPointer<QLabel> result;
    };
    // The edit handlers outlive this method, so the labels are held in shared state that lives as
    // long as a handler keeps it. It is empty at this point, and the handlers see the labels added
    // further down because they share the object and not a copy.
    auto shown = std::make_shared<Shown>();
    const auto refresh = [this, key, shown] {
        const WpLiftData& lift = plan_.model.section(key).lift;
        // Stops at the shorter of the two lists, since a model that has changed since drawing may
        // have more or fewer rows than there are labels.
        for (int i = 0; i < shown->lineLoads.size() && i < lift.rows.size(); ++i)
            if (shown->lineLoads[i])
                shown->lineLoads[i]->setText(LiftCapacity::lineText(lift.rows[i]));
        if (shown->result) {
            const LiftCapacity::Summary summary = LiftCapacity::summary(lift);
            shown->result->setText(summary.text);
            // The role is set on each refresh, in both directions, so the warning look disappears
            // again once the loads allow the lift.
            setRole(shown->result, summary.impossible ? "wpLiftImpossible" : "wpLiftResult");
        }
    };
    const auto store = [this, key, refresh](int i, QString WpLiftRow::*member) {
        return [this, key, i, member, refresh](const QString& text) {
            QList<WpLiftRow>& held = plan_.model.section(key).lift.rows;
            if (i < held.size())
                held[i].*member = text;
            // Runs after the value is stored, because the computation reads the model and not the
            // text field. It covers the summary too, as one row's change can alter the result for
            // the whole lift.
            refresh();
        };
    };
    const QList<WpLiftRow>& rows = plan_.model.section(key).lift.rows;
    for (int i = 0; i < rows.size(); ++i) {
        const int r = i + 1;
        auto* tick = new QCheckBox;
        tick->setObjectName(QStringLiteral("liftSelected_%1").arg(i));
        tick->setChecked(rows[i].selected);
        // The connection is made after setChecked() above. With the order turned round, the
        // initial tick of a selected row would already emit toggled and start a rebuild while this
        // table is still being built.
        connect(tick, &QCheckBox::toggled, this, [this, key, i](bool on) {
            QList<WpLiftRow>& held = plan_.model.section(key).lift.rows;
            if (i < held.size())
                held[i].selected = on;
            rebuild();
        });
        grid->addWidget(wpTickCell(tick, 40), r, 0);
        grid->addWidget(wpBoundLine(this, rows[i].name, store(i, &WpLiftRow::name), Qt::AlignLeft), r, 1);
        grid->addWidget(wpBoundLine(this, rows[i].spec, store(i, &WpLiftRow::spec), Qt::AlignLeft), r, 2);
        QLineEdit* qty = wpBoundLine(this, rows[i].qty, store(i, &WpLiftRow::qty), Qt::AlignCenter);
        qty->setFixedWidth(50);
        qty->setObjectName(QStringLiteral("liftQty_%1").arg(i));
        grid->addWidget(qty, r, 3);
        QLabel* load = wpFixedCell(LiftCapacity::lineText(rows[i]), "wpCell");
        load->setObjectName(QStringLiteral("liftLoad_%1").arg(i));
        shown->lineLoads.append(load);
        grid->addWidget(load, r, 4);
    }
    QPushButton* add = wpAddButton(QStringLiteral("줄걸이 추가"), QStringLiteral("addLift_") + key);
    connect(add, &QPushButton::clicked, this, [this, key] {
        // A new row starts as selected, while its name, spec and quantity keep their defaults.
        plan_.model.section(key).lift.rows.append(WpLiftRow{.selected = true});
        rebuild();
    });

    auto* loads = new QWidget;
    QGridLayout* loadGrid = wpTableGrid(loads);
    WpLiftData& lift = plan_.model.section(key).lift;
    QLineEdit* rated = wpBoundLine(
        this, lift.ratedLoad,
        [this, key, refresh](const QString& text) {
            // Both loads are kept as the text that was typed. Reading them as numbers is left to
            // LiftCapacity, so a half-typed value is stored as it stands.
            plan_.model.section(key).lift.ratedLoad = text;
            refresh();
        },
        Qt::AlignRight);
    rated->setObjectName(QStringLiteral("liftRated"));
    QLineEdit* target = wpBoundLine(
        this, lift.targetLoad,
        [this, key, refresh](const QString& text) {
            plan_.model.section(key).lift.targetLoad = text;
            refresh();
        },
        Qt::AlignRight);
    target->setObjectName(QStringLiteral("liftTarget"));
    loadGrid->addWidget(wpFixedCell(QStringLiteral("장비 정격하중(kg)"), "wpHeadLabel", 130), 0, 0);
    loadGrid->addWidget(rated, 0, 1);
    loadGrid->addWidget(wpFixedCell(QStringLiteral("인양물(kg)"), "wpHeadLabel", 110), 0, 2);
    loadGrid->addWidget(target, 0, 3);
    loadGrid->setColumnStretch(1, 1);
    loadGrid->setColumnStretch(3, 1);

    shown->result = styledLabel(QString(), "wpLiftResult");
    shown->result->setObjectName(QStringLiteral("liftResult"));
    shown->result->setWordWrap(true);
    // Fills the result label, which is created empty. It has to come after the row labels and
    // shown->result are set, since refresh() passes over a label that is not there yet.
    refresh();

    auto* whole = new QWidget;
    auto* lines = new QVBoxLayout(whole);
    lines->setContentsMargins(0, 0, 0, 0);
    lines->setSpacing(0);
    lines->addWidget(box);
    lines->addWidget(wpRightAligned(add));
    lines->addSpacing(6);
    lines->addWidget(loads);
    lines->addSpacing(6);
    lines->addWidget(shown->result);
    return whole;
}

} // namespace veltaro
