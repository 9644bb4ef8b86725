#pragma once

#include "desktop/screens/archive/doc_archive_tree.h"

#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QVBoxLayout;

namespace veltaro {

class ProgressOverlay;

// "서류 조회": the archived documents of the visible site as a tree (site, the 15 types and
// "기타", months) and, beside it, the active node's documents grouped by day, with preview,
// download, delete, search, the export of ticked months and the developer's full rebuild.
class DocArchiveScreen : public QWidget {
    Q_OBJECT
public:
    explicit DocArchiveScreen(bool canEdit = true, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    QString loadError() const { return error_; }
    const QList<DocumentArchiveRow>& rows() const { return rows_; }
    const QList<DocNode>& roots() const { return roots_; }
    QString activeId() const { return activeId_; }
    QStringList activePath() const { return activePath_; }
    const QSet<QString>& ticked() const { return ticked_; }
    const QSet<QString>& expanded() const { return expanded_; }
    bool isBusy() const { return busy_; }
    ProgressOverlay* overlay() const { return overlay_; }
    // Wide when the window's shorter side is 600 or more.
    bool isWide() const;
    // The rows the list pane shows now, in their order.
    QList<DocumentArchiveRow> listedRows() const;
    // Whether the list pane (not the tree) is what a narrow window shows.
    bool showsListAlone() const;

    void load();
    // A tap on a node row: expands or collapses it and makes it active.
    void tapNode(const QString& nodeId);
    void toggleCheck(const QString& nodeId, bool ticked);
    void toggleAll(bool ticked);
    bool allTicked() const;
    void setSearchOpen(bool open);
    void setQuery(const QString& query);
    // The narrow back bar "폴더 목록".
    void backToTree();

    void preview(const DocumentArchiveRow& row);
    void download(const DocumentArchiveRow& row);
    void deleteRow(const DocumentArchiveRow& row);
    void exportChecked();
    void runBackfill();

signals:
    // After each load, well or not.
    void loaded();
    // After an action that ends with a toast (preview, download, delete, export, rebuild).
    void actionFinished();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool isDeveloper() const;
    bool searching() const;
    void setBusy(bool busy, int done = 0, int total = 0, const QString& label = {});
    void fetchPdf(const DocumentArchiveRow& row, const QString& failureWord,
                  std::function<void(const QByteArray&)> onBytes);

    void render();
    void renderContent();
    QWidget* buildAppBar();
    QWidget* buildWideBar();
    QWidget* buildNarrowBar();
    QWidget* buildTreePane();
    void addNodeRows(QVBoxLayout* column, const DocNode& node);
    QWidget* buildNodeRow(const DocNode& node);
    QWidget* buildListPane();
    QWidget* buildListHeader();
    QWidget* buildCrumb();
    QWidget* buildDayList(const QList<DocumentArchiveRow>& rows);
    QWidget* buildFileRow(const DocumentArchiveRow& row);
    QWidget* buildBackBar();
    QWidget* centredMessage(const QString& text);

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
    bool busy_ = false;
    bool wideShown_ = true;
    int loadSerial_ = 0;

    QVBoxLayout* column_ = nullptr;
    QWidget* appBar_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    ProgressOverlay* overlay_ = nullptr;
};

} // namespace veltaro
