/*
 * Keeps the data and choices behind the archive screen and works out from them what the list
 * shows. A change is written in full before its signal goes out, because the receivers read the
 * state back while they redraw. Nodes are remembered by id and looked up again on use, so the
 * active node, ticks and expanded nodes carry over when a load replaces the tree.
 */
#include "desktop/screens/archive/doc_archive_state.h"

#include <algorithm>

namespace veltaro {

DocArchiveState::DocArchiveState(bool canEdit, QObject* parent) : QObject(parent), canEdit_(canEdit) {}

bool DocArchiveState::searching() const { return searchOpen_ && !query_.trimmed().isEmpty(); }

const DocNode* DocArchiveState::activeNode() const
{
    return activeId_.isEmpty() ? nullptr : DocArchiveTree::find(roots_, activeId_);
}

QList<DocumentArchiveRow> DocArchiveState::listedRows() const
{
    // A search looks through all loaded rows and ignores the active node.
    if (searching())
        return DocArchiveTree::search(rows_, query_);
    const DocNode* node = activeNode();
    if (!node || DocArchiveTree::isEtcNode(node->id))
        return {};
    return DocArchiveTree::newestFirst(node->rows);
}

QList<DocFile> DocArchiveState::listedManualFiles() const
{
    // manualFor_ names the node the files were loaded for. Until the files of a newly active node
    // arrive it differs from activeId_, so the old node's files are not listed under the new one.
    if (searching() || !DocArchiveTree::typeAndMonthOf(activeId_) || manualFor_ != activeId_)
        return {};
    return manualFiles_;
}

bool DocArchiveState::showsListAlone() const
{
    if (searching())
        return true;
    const DocNode* node = activeNode();
    return node && node->children.isEmpty();
}

bool DocArchiveState::uploadAllowed() const
{
    return canEdit_ && !searching() && DocArchiveTree::typeAndMonthOf(activeId_).has_value();
}

std::optional<DocFile> DocArchiveState::manualFileById(const QString& id) const
{
    for (const DocFile& file : manualFiles_)
        if (file.id == id)
            return file;
    return std::nullopt;
}

bool DocArchiveState::allTicked() const
{
    const QStringList keys = DocArchiveTree::allKeys(roots_);
    // all_of is true for an empty list, so a tree without nodes must be ruled out first.
    return !keys.isEmpty()
           && std::all_of(keys.begin(), keys.end(), [this](const QString& k) { return ticked_.contains(k); });
}

void DocArchiveState::startLoading()
{
    loading_ = true;
    error_.clear();
    emit contentChanged();
}

void DocArchiveState::takeLoaded(const QList<Site>& sites, const QList<DocumentArchiveRow>& rows,
                                 const QList<DocFile>& files)
{
    rows_ = rows;
    roots_ = DocArchiveTree::build(sites, rows_, DocArchiveTree::manualMonths(files));
    // An active node missing from the new tree is given up; one that remains gets its path anew,
    // as a label may have changed.
    if (!activeId_.isEmpty() && !DocArchiveTree::find(roots_, activeId_)) {
        activeId_.clear();
        activePath_.clear();
    } else if (!activeId_.isEmpty()) {
        activePath_ = DocArchiveTree::labelPath(roots_, activeId_);
    }
    loading_ = false;
    emit contentChanged();
}

void DocArchiveState::failLoad(const QString& error)
{
    error_ = error;
    loading_ = false;
    emit contentChanged();
}

void DocArchiveState::closeSearchQuietly()
{
    searchOpen_ = false;
    query_.clear();
}

void DocArchiveState::tapNode(const QString& nodeId)
{
    const DocNode* node = DocArchiveTree::find(roots_, nodeId);
    if (!node)
        return;
    if (!node->children.isEmpty()) {
        // remove() is true when the node was expanded, so one tap collapses it and the next
        // expands it; it becomes active either way.
        if (!expanded_.remove(nodeId))
            expanded_.insert(nodeId);
    }
    activeId_ = nodeId;
    activePath_ = DocArchiveTree::labelPath(roots_, nodeId);
    if (searchOpen_) {
        closeSearchQuietly();
        // This signal already makes the screen redraw bar and content, so contentChanged is left
        // to the case without a search.
        emit searchOpenChanged(false);
    } else {
        emit contentChanged();
    }
    emit activeNodeChanged();
}

void DocArchiveState::toggleCheck(const QString& nodeId, bool ticked)
{
    const DocNode* node = DocArchiveTree::find(roots_, nodeId);
    if (!node)
        return;
    for (const QString& key : DocArchiveTree::descKeys(*node))
        ticked ? void(ticked_.insert(key)) : void(ticked_.remove(key));
    emit contentChanged();
}

void DocArchiveState::toggleAll(bool ticked)
{
    for (const QString& key : DocArchiveTree::allKeys(roots_))
        ticked ? void(ticked_.insert(key)) : void(ticked_.remove(key));
    emit contentChanged();
}

void DocArchiveState::setSearchOpen(bool open)
{
    if (open)
        searchOpen_ = true;
    else
        closeSearchQuietly();
    emit searchOpenChanged(open);
}

void DocArchiveState::setQuery(const QString& query)
{
    query_ = query;
    emit queryChanged(query_);
    emit contentChanged();
}

void DocArchiveState::backToTree()
{
    activeId_.clear();
    activePath_.clear();
    // Emits even when the search was closed, and that signal is what redraws the tree, so the
    // active node must be cleared before it.
    setSearchOpen(false);
    emit activeNodeChanged();
}

void DocArchiveState::takeManualFiles(const QString& nodeId, const QList<DocFile>& files)
{
    manualFiles_ = files;
    manualFor_ = nodeId;
    emit contentChanged();
}

void DocArchiveState::clearManualFiles()
{
    const bool shown = !manualFiles_.isEmpty();
    manualFiles_.clear();
    manualFor_ = activeId_.isEmpty() ? std::nullopt : std::optional(activeId_);
    if (shown)
        emit contentChanged();
}

void DocArchiveState::removeRow(const QString& rowId)
{
    rows_.removeIf([&rowId](const DocumentArchiveRow& r) { return r.id == rowId; });
}

void DocArchiveState::setDragOver(bool over)
{
    dragOver_ = over;
    emit dragOverChanged(over);
}

} // namespace veltaro

#include "moc_doc_archive_state.cpp"
