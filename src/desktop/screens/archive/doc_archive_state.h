#pragma once

#include "desktop/screens/archive/doc_archive_tree.h"

#include <QObject>
#include <QSet>

#include <optional>

namespace veltaro {

// What the archive screen shows, free of widgets: the loaded rows and tree, the active node,
// the ticks, the search and the dated files of the active node. The panes are drawn from it
// and act on it; each change is announced once, by the signal that says what to redraw.
class DocArchiveState : public QObject {
    Q_OBJECT
public:
    explicit DocArchiveState(bool canEdit, QObject* parent = nullptr);

    bool canEdit() const { return canEdit_; }
    bool isLoading() const { return loading_; }
    QString loadError() const { return error_; }
    const QList<DocumentArchiveRow>& rows() const { return rows_; }
    const QList<DocNode>& roots() const { return roots_; }
    QString activeId() const { return activeId_; }
    QStringList activePath() const { return activePath_; }
    const QSet<QString>& ticked() const { return ticked_; }
    const QSet<QString>& expanded() const { return expanded_; }
    bool isSearchOpen() const { return searchOpen_; }
    QString query() const { return query_; }
    bool isDragOver() const { return dragOver_; }
    const QList<DocFile>& manualFiles() const { return manualFiles_; }

    // The search is open and holds more than blanks.
    bool searching() const;
    // The rows the list shows now, in their order.
    QList<DocumentArchiveRow> listedRows() const;
    // The dated files the list shows now: those loaded for the active type or month.
    QList<DocFile> listedManualFiles() const;
    // Whether the list (not the tree) is what a narrow window shows.
    bool showsListAlone() const;
    // Whether the list offers "＋ 업로드" and takes dropped PDFs.
    bool uploadAllowed() const;
    QDate uploadDefaultDate() const { return DocArchiveTree::uploadDefaultDate(activeId_); }
    std::optional<DocFile> manualFileById(const QString& id) const;
    bool allTicked() const;

    void startLoading();
    // A load's answer: the tree is rebuilt and the active node kept while it still exists.
    void takeLoaded(const QList<Site>& sites, const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files);
    void failLoad(const QString& error);
    // A tap on a node: expands or collapses it, makes it active and closes the search.
    void tapNode(const QString& nodeId);
    void toggleCheck(const QString& nodeId, bool ticked);
    void toggleAll(bool ticked);
    // Closing the search also clears its text.
    void setSearchOpen(bool open);
    void setQuery(const QString& query);
    // The narrow back bar "폴더 목록": no active node, the search closed.
    void backToTree();
    // The dated files loaded for `nodeId`.
    void takeManualFiles(const QString& nodeId, const QList<DocFile>& files);
    // The active node holds no dated files (it is no type or month).
    void clearManualFiles();
    // A deleted row leaves the list before the reload answers.
    void removeRow(const QString& rowId);
    void setDragOver(bool over);

signals:
    // The tree or the list is to be drawn again.
    void contentChanged();
    // The search opened or closed: the bar is to be drawn again, and the content with it.
    void searchOpenChanged(bool open);
    void queryChanged(const QString& query);
    // Another node became active (or none): its dated files are to be loaded.
    void activeNodeChanged();
    void dragOverChanged(bool over);

private:
    const DocNode* activeNode() const;
    void closeSearchQuietly();

    bool canEdit_ = true;
    bool loading_ = true;
    QString error_;
    QList<DocumentArchiveRow> rows_;
    QList<DocNode> roots_;
    QSet<QString> expanded_;
    QSet<QString> ticked_;
    QString activeId_;
    QStringList activePath_;
    bool searchOpen_ = false;
    QString query_;
    QList<DocFile> manualFiles_;
    std::optional<QString> manualFor_;
    bool dragOver_ = false;
};

} // namespace veltaro
