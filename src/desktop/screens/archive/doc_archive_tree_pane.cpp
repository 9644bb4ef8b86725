#include "desktop/screens/archive/doc_archive_screen.h"

#include "theme/theme_roles.h"
#include "widgets/clickable_frame.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

void DocArchiveScreen::tapNode(const QString& nodeId)
{
    const DocNode* node = DocArchiveTree::find(roots_, nodeId);
    if (!node)
        return;
    if (!node->children.isEmpty()) {
        if (!expanded_.remove(nodeId))
            expanded_.insert(nodeId);
    }
    activeId_ = nodeId;
    activePath_ = DocArchiveTree::labelPath(roots_, nodeId);
    if (searchOpen_)
        setSearchOpen(false);
    else
        renderContent();
    loadManualForActive();
}

void DocArchiveScreen::toggleCheck(const QString& nodeId, bool ticked)
{
    const DocNode* node = DocArchiveTree::find(roots_, nodeId);
    if (!node)
        return;
    for (const QString& key : DocArchiveTree::descKeys(*node))
        ticked ? void(ticked_.insert(key)) : void(ticked_.remove(key));
    renderContent();
}

bool DocArchiveScreen::allTicked() const
{
    const QStringList keys = DocArchiveTree::allKeys(roots_);
    return !keys.isEmpty() && std::all_of(keys.begin(), keys.end(), [this](const QString& k) { return ticked_.contains(k); });
}

void DocArchiveScreen::toggleAll(bool ticked)
{
    for (const QString& key : DocArchiveTree::allKeys(roots_))
        ticked ? void(ticked_.insert(key)) : void(ticked_.remove(key));
    renderContent();
}

QWidget* DocArchiveScreen::buildTreePane()
{
    auto* pane = new QFrame;
    pane->setObjectName(QStringLiteral("archiveTree"));
    if (wideShown_)
        pane->setFixedWidth(270);
    auto* outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    if (roots_.isEmpty()) {
        auto* empty = styledLabel(QStringLiteral("보관된 서류가 없습니다."), "archiveMuted");
        empty->setAlignment(Qt::AlignCenter);
        outer->addWidget(empty);
        return pane;
    }
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("archiveTreeRows"));
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    if (canEdit_) {
        auto* all = new ClickableFrame([this] { toggleAll(!allTicked()); });
        all->setObjectName(QStringLiteral("tickAllRow"));
        auto* row = new QHBoxLayout(all);
        row->setContentsMargins(8, 6, 8, 6);
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("tickAll"));
        box->setChecked(allTicked());
        connect(box, &QCheckBox::clicked, this, [this] { toggleAll(!allTicked()); });
        row->addWidget(box);
        row->addWidget(styledLabel(QStringLiteral("전체선택"), "archiveAccent"), 1);
        column->addWidget(all);
    }
    for (const DocNode& root : std::as_const(roots_))
        addNodeRows(column, root);
    column->addStretch(1);
    outer->addWidget(plainScrollArea(list));
    return pane;
}

void DocArchiveScreen::addNodeRows(QVBoxLayout* column, const DocNode& node)
{
    column->addWidget(buildNodeRow(node));
    if (!node.children.isEmpty() && expanded_.contains(node.id))
        for (const DocNode& child : node.children)
            addNodeRows(column, child);
}

QWidget* DocArchiveScreen::buildNodeRow(const DocNode& node)
{
    const bool active = node.id == activeId_;
    const QString id = node.id;
    auto* frame = new ClickableFrame([this, id] { tapNode(id); });
    frame->setObjectName(QStringLiteral("nodeRow"));
    frame->setProperty("nodeId", id);
    frame->setProperty("active", active);
    auto* row = new QHBoxLayout(frame);
    static const int indent[] = {8, 24, 42};
    row->setContentsMargins(indent[std::clamp(node.level, 0, 2)], 5, 6, 5);
    row->setSpacing(6);
    if (canEdit_) {
        auto* box = new QCheckBox;
        box->setObjectName(QStringLiteral("nodeTick"));
        box->setChecked(ticked_.contains(id));
        connect(box, &QCheckBox::clicked, this, [this, id](bool on) { toggleCheck(id, on); });
        row->addWidget(box);
    }
    const bool open = expanded_.contains(id) || (active && node.children.isEmpty());
    row->addWidget(new QLabel(open ? QStringLiteral("📂") : QStringLiteral("📁")));
    auto* text = new ElidedLabel(node.label);
    if (active)
        setRole(text, "archiveAccent");
    row->addWidget(text, 1);
    return frame;
}

} // namespace veltaro
