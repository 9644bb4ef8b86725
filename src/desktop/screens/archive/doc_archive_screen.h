#pragma once

#include "desktop/screens/archive/doc_archive_list_pane.h"
#include "desktop/screens/archive/doc_archive_state.h"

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
// What it shows lives in DocArchiveState; the tree and list panes are drawn from it. The
// actions stand in files by concern: doc_archive_manual_files, doc_archive_export and
// doc_archive_rebuild.
class DocArchiveScreen : public QWidget {
    Q_OBJECT
public:
    explicit DocArchiveScreen(bool canEdit = true, QWidget* parent = nullptr);

    DocArchiveState& state() const { return *state_; }
    bool isLoading() const { return state_->isLoading(); }
    QString loadError() const { return state_->loadError(); }
    const QList<DocumentArchiveRow>& rows() const { return state_->rows(); }
    const QList<DocNode>& roots() const { return state_->roots(); }
    QString activeId() const { return state_->activeId(); }
    QStringList activePath() const { return state_->activePath(); }
    const QSet<QString>& ticked() const { return state_->ticked(); }
    const QSet<QString>& expanded() const { return state_->expanded(); }
    bool isBusy() const { return busy_; }
    ProgressOverlay* overlay() const { return overlay_; }
    // Wide when the window's shorter side is 600 or more.
    bool isWide() const;
    QList<DocumentArchiveRow> listedRows() const { return state_->listedRows(); }
    bool showsListAlone() const { return state_->showsListAlone(); }

    void load();
    // A tap on a node row: expands or collapses it and makes it active.
    void tapNode(const QString& nodeId) { state_->tapNode(nodeId); }
    void toggleCheck(const QString& nodeId, bool ticked) { state_->toggleCheck(nodeId, ticked); }
    void toggleAll(bool ticked) { state_->toggleAll(ticked); }
    bool allTicked() const { return state_->allTicked(); }
    void setSearchOpen(bool open) { state_->setSearchOpen(open); }
    void setQuery(const QString& query) { state_->setQuery(query); }
    // The narrow back bar "폴더 목록".
    void backToTree() { state_->backToTree(); }

    // The dated files of the active type or month, once loaded for it.
    const QList<DocFile>& manualFiles() const { return state_->manualFiles(); }
    QList<DocFile> listedManualFiles() const { return state_->listedManualFiles(); }
    bool uploadAllowed() const { return state_->uploadAllowed(); }
    bool isDragOver() const { return state_->isDragOver(); }
    QDate uploadDefaultDate() const { return state_->uploadDefaultDate(); }
    // The "기타" manager shown for the active "기타" node, if any.
    EtcFolderManager* etcManager() const;

    using DroppedItem = DroppedArchiveFile;
    void uploadManual();
    void onExternalDrop(const QList<DroppedItem>& items);
    void manualPreview(const DocFile& file);
    void manualDownload(const DocFile& file);
    void manualDelete(const DocFile& file);
    void moveManualToDate(const DocFile& file, const QDate& day);
    // What a dragged dated file carries; day groups take only this.
    static QMimeData* manualFileMime(const DocFile& file) { return DocArchiveListPane::manualFileMime(file); }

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
    void setBusy(bool busy, int done = 0, int total = 0, const QString& label = {});
    void fetchPdf(const QString& url, const QString& failureWord, std::function<void(const QByteArray&)> onBytes,
                  bool withOverlay = true);
    void loadManualForActive();
    void uploadDated(const QString& siteId, const QString& docType, const QList<DroppedItem>& items);
    // Runs a change to a manual upload off the UI thread, then reloads and says how it went.
    void changeManualFile(std::function<void()> change, const QString& doneText, const QString& verb);

    void render();
    void renderContent();
    QWidget* buildAppBar();
    QWidget* buildWideBar();
    QWidget* buildNarrowBar();
    QWidget* buildListPane();
    QWidget* buildBackBar();
    // The "기타" manager of a site for the list pane; kept while the same site stays active.
    QWidget* etcManagerFor(const QString& siteId);

    DocArchiveState* state_ = nullptr;
    int manualSerial_ = 0;
    bool busy_ = false;
    bool wideShown_ = true;
    int loadSerial_ = 0;

    QVBoxLayout* column_ = nullptr;
    QWidget* appBar_ = nullptr;
    QWidget* content_ = nullptr;
    QLineEdit* searchField_ = nullptr;
    ProgressOverlay* overlay_ = nullptr;
    QPointer<EtcFolderManager> etcManager_;
    bool etcPlaced_ = false;
};

} // namespace veltaro
