#pragma once

#include "desktop/screens/archive/doc_archive_tree.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QFrame;
class QLineEdit;
class QMimeData;
class QVBoxLayout;

namespace veltaro {

class EtcFolderManager;
class ProgressOverlay;

// "서류 조회": the archived documents of the visible site as a tree (site, the 15 types and
// "기타", months) and, beside it, the active node's documents grouped by day, with preview,
// download, delete, search, the export of ticked months and the developer's full rebuild.
// Its parts stand in files by concern: doc_archive_tree_pane, doc_archive_list_pane,
// doc_archive_manual_files, doc_archive_export and doc_archive_rebuild.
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

    // The dated files of the active type or month, once loaded for it.
    const QList<DocFile>& manualFiles() const { return manualFiles_; }
    // The dated files the list pane shows now.
    QList<DocFile> listedManualFiles() const;
    // Whether the list offers "＋ 업로드" and takes dropped PDFs.
    bool uploadAllowed() const;
    bool isDragOver() const { return dragOver_; }
    QDate uploadDefaultDate() const { return DocArchiveTree::uploadDefaultDate(activeId_); }
    // The "기타" manager shown for the active "기타" node, if any.
    EtcFolderManager* etcManager() const;

    // A file dropped from the desktop: its path, and its bytes when the drop carries them.
    struct DroppedItem {
        QString path;
        std::optional<QByteArray> bytes;
    };
    void uploadManual();
    void onExternalDrop(const QList<DroppedItem>& items);
    void manualPreview(const DocFile& file);
    void manualDownload(const DocFile& file);
    void manualDelete(const DocFile& file);
    void moveManualToDate(const DocFile& file, const QDate& day);
    // What a dragged dated file carries; day groups take only this.
    static QMimeData* manualFileMime(const DocFile& file);
    static const QString manualFileMimeType;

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
    void fetchPdf(const QString& url, const QString& failureWord, std::function<void(const QByteArray&)> onBytes,
                  bool withOverlay = true);
    void loadManualForActive();
    void uploadDated(const QString& siteId, const QString& docType, const QList<DroppedItem>& items);
    void setDragOver(bool over);
    std::optional<DocFile> manualFileById(const QString& id) const;
    // Runs a change to a manual upload off the UI thread, then reloads and says how it went.
    void changeManualFile(std::function<void()> change, const QString& doneText, const QString& verb);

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
    QWidget* buildListBody();
    QWidget* buildDayList(const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files);
    QWidget* buildDayGroup(const QString& dayKey, const QList<DayEntry>& entries);
    QWidget* buildFileRow(const DocumentArchiveRow& row);
    QWidget* buildManualFileRow(const DocFile& file);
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
    QList<DocFile> manualFiles_;
    std::optional<QString> manualFor_;
    int manualSerial_ = 0;
    bool dragOver_ = false;
    bool busy_ = false;
    bool wideShown_ = true;
    int loadSerial_ = 0;

    QVBoxLayout* column_ = nullptr;
    QWidget* appBar_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    ProgressOverlay* overlay_ = nullptr;
    QWidget* dropArea_ = nullptr;
    QPointer<EtcFolderManager> etcManager_;
    bool etcPlaced_ = false;
};

} // namespace veltaro
