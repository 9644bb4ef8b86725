/*
 * Turns the state's nodes into a column of clickable rows, in one recursive pass that the
 * constructor starts. A row reads expansion, activity and ticks from the state while it is built
 * and keeps no copy, and its handlers call straight back into the state. The state is held by
 * reference, so it must outlive the pane.
 */
#include "desktop/screens/archive/doc_archive_tree_pane.h"

#include "desktop/screens/archive/doc_archive_state.h"
#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

DocArchiveTreePane::DocArchiveTreePane(DocArchiveState& state, bool wide, QWidget* parent)
    : QFrame(parent), state_(state)
{
    setObjectName(QStringLiteral("archiveTree"));
    if (wide)
        setFixedWidth(270);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    if (state_.roots().isEmpty()) {
        auto* empty = styledLabel(QStringLiteral("보관된 서류가 없습니다."), "archiveMuted");
        empty->setAlignment(Qt::AlignCenter);
        outer->addWidget(empty);
        // An empty archive ends here, so even an editor gets neither the tick-all row nor a scroll
        // area.
        return;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("archiveTreeRows"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    if (state_.canEdit()) {
        DocArchiveState* model = &state_;
        // The handler asks allTicked() at the moment of the click, not when the row is drawn, so
        // it flips the state as it then stands.
        auto* all = new ClickableFrame([model] { model->toggleAll(!model->allTicked()); });
        all->setObjectName(QStringLiteral("tickAllRow"));
        auto* row = new QHBoxLayout(all);
        row->setContentsMargins(8, 6, 8, 6);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("tickAll"));
        box->setChecked(state_.allTicked());
        connect(box, &QCheckBox::clicked, model, [model] { model->toggleAll(!model->allTicked()); });
        row->addWidget(box);
        row->addWidget(styledLabel(QStringLiteral("전체선택"), "archiveAccent"), 1);
        column->addWidget(all);
    }
    for (const DocNode& root : state_.roots())
        addNodeRows(column, root);
    column->addStretch(1);
    outer->addWidget(plainScrollArea(list));
}

// Goes depth first, so a parent sits above its children. A collapsed node's children get no
// widgets, even if their own ids are still in expanded().
void DocArchiveTreePane::addNodeRows(QVBoxLayout* column, const DocNode& node)
{
    column->addWidget(buildNodeRow(node));
    if (!node.children.isEmpty() && state_.expanded().contains(node.id))
        for (const DocNode& child : node.children)
            addNodeRows(column, child);
}

QWidget* DocArchiveTreePane::buildNodeRow(const DocNode& node)
{
    const bool active = node.id == state_.activeId();
    // Copied because the handlers run after this call, when the node reference may no longer hold.
    const QString id = node.id;
    DocArchiveState* model = &state_;
    auto* frame = new ClickableFrame([model, id] { model->tapNode(id); });
    frame->setObjectName(QStringLiteral("nodeRow"));
    frame->setProperty("nodeId", id);
    frame->setProperty("active", active);
    auto* row = new QHBoxLayout(frame);
    static const int indent[] = {8, 24, 42};
    // The clamp keeps the index inside the array: level 1 gives 24, and a level of 3 would give
    // 42.
    row->setContentsMargins(indent[std::clamp(node.level, 0, 2)], 5, 6, 5);
    row->setSpacing(6);
    if (state_.canEdit()) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("nodeTick"));
        box->setChecked(state_.ticked().contains(id));
        connect(box, &QCheckBox::clicked, model, [model, id](bool on) { model->toggleCheck(id, on); });
        row->addWidget(box);
    }
    // A node without children has nothing to expand, so being active is what opens its folder
    // icon.
    const bool open = state_.expanded().contains(id) || (active && node.children.isEmpty());
    row->addWidget(new QLabel(open ? QStringLiteral("📂") : QStringLiteral("📁")));
    auto* text = new ElidedLabel(node.label);
    if (active)
        setRole(text, "archiveAccent");
    row->addWidget(text, 1);
    return frame;
}

} // namespace veltaro
