/*
 * Shows the catalogue of work plan kinds as cards under category headings and answers the one
 * clicked. The constructor stacks a title band over a scrolling body, and the body is built from
 * groupedKinds(). A click on a card stores its kind and accepts the dialog, while the band's close
 * button rejects it. The kinds are passed around as pointers into the catalogue and are not
 * copied, so the answer stays usable after the dialog is destroyed.
 */
#include "desktop/widgets/workplan/work_plan_type_picker.h"

#include "desktop/widgets/kit/form_dialog.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "theme/app_style_sheet.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace veltaro {

namespace {
// Name of the dynamic property that ties a card to its category: buildGroups() writes it and
// cards() reads it back.
const char* const kCategory = "category";

// The kinds grouped by category, groups in the order their category first appears.
QList<QList<const WorkPlanType*>> groupedKinds()
{
    // `groups` and `order` grow together, so a category's index in one is its index in the other.
    // Kinds of categories A, B, A give order [A, B]: the third finds index 0 and joins the first,
    // giving groups [[1st, 3rd], [2nd]].
    QList<QList<const WorkPlanType*>> groups;
    QStringList order;
    for (const WorkPlanType& kind : WorkPlanType::all()) {
        qsizetype at = order.indexOf(kind.category);
        if (at < 0) {
            order.append(kind.category);
            groups.append(QList<const WorkPlanType*>());
            at = order.size() - 1;
        }
        // Keeps the address of the catalogue's own element, so WorkPlanType::all() has to give a
        // container that outlives the picker and its answer, not a temporary.
        groups[at].append(&kind);
    }
    return groups;
}
} // namespace

WorkPlanTypePicker::WorkPlanTypePicker(QWidget* parent) : FormDialog(parent)
{
    setObjectName(QStringLiteral("workPlanTypePicker"));
    setWindowTitle(QStringLiteral("새 작업계획서 — 종류 선택"));
    setFixedSize(720, 620);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildBand());
    // The stretch of 1 gives the body all the height the band leaves, and longer content scrolls.
    column->addWidget(plainScrollArea(buildGroups()), 1);
}

QWidget* WorkPlanTypePicker::buildBand()
{
    auto* band = new QFrame;
    setRole(band, "wpPickerBand");
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(18, 12, 10, 12);
    row->setSpacing(10);
    auto* icon = new QLabel;
    icon->setPixmap(kitIcon(KitIcon::add, Qt::white, 22).pixmap(22, 22));
    row->addWidget(icon);
    row->addWidget(styledLabel(QStringLiteral("새 작업계획서 — 종류 선택"), "wpPickerTitle"), 1);
    close_ = iconButton(
        kitIcon(KitIcon::close, Qt::white, 20), QStringLiteral("닫기"), [this] { reject(); }, 20);
    close_->setObjectName(QStringLiteral("closeButton"));
    setRole(close_, "onDarkButton");
    row->addWidget(close_);
    return band;
}

QWidget* WorkPlanTypePicker::buildGroups()
{
    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("wpPickerBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(0);
    for (const QList<const WorkPlanType*>& group : groupedKinds()) {
        // first() is valid because groupedKinds() makes a group only when it has a kind to put in
        // it.
        const QString category = group.first()->category;
        groups_.append(category);
        auto* heading = new QHBoxLayout;
        heading->setSpacing(8);
        auto* bar = new QFrame;
        bar->setFixedSize(4, 16);
        setRole(bar, "wpGroupBar");
        heading->addWidget(bar);
        heading->addWidget(styledLabel(category, "wpGroupHeading"), 1);
        column->addLayout(heading);
        column->addSpacing(10);
        auto* cards = new QWidget;
        auto* flow = new FlowLayout(10, 10, cards);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const WorkPlanType* kind : group) {
            auto* card = new QPushButton(kind->label);
            // The 720 wide dialog less the 20 margins leaves at most 680, so no more than four
            // cards of 158 (632) stand side by side; a fifth would need 790.
            card->setFixedSize(158, 64);
            card->setCursor(Qt::PointingHandCursor);
            card->setProperty(kCategory, category);
            setRole(card, "wpTypeCard");
            // Captures the pointer itself, not the group it was read from, as the grouped lists
            // are gone once this method returns.
            connect(card, &QPushButton::clicked, this, [this, kind] {
                chosen_ = kind;
                accept();
            });
            cards_.append(card);
            flow->addWidget(card);
        }
        column->addWidget(cards);
        column->addSpacing(18);
    }
    column->addStretch(1);
    return body;
}

QList<QPushButton*> WorkPlanTypePicker::cards(const QString& category) const
{
    QList<QPushButton*> found;
    // Keeps the order in which the cards were made, and gives an empty list for a category that is
    // not shown.
    for (QPushButton* card : cards_)
        if (card->property(kCategory).toString() == category)
            found.append(card);
    return found;
}

const WorkPlanType* showWorkPlanTypePicker(QWidget* page)
{
    WorkPlanTypePicker picker(page ? page->window() : nullptr);
    styleLikePage(&picker, page);
    return picker.exec() == QDialog::Accepted ? picker.chosen() : nullptr;
}

} // namespace veltaro

#include "moc_work_plan_type_picker.cpp"
