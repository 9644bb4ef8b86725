#pragma once

#include "models/archive/doc_file.h"
#include "models/archive/document_archive_row.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QMimeData;

namespace veltaro {

class DocArchiveState;
struct DayEntry;

// A file dropped from the desktop: its path, and its bytes when the drop carries them.
struct DroppedArchiveFile {
    QString path;
    std::optional<QByteArray> bytes;
};

// The archive's list, drawn from the state once: the active node's path (or the search's
// caption), "＋ 업로드", and its documents and dated files grouped by day, or the "기타"
// manager for a "기타" node. What a person does here goes to `Actions`; the state's change
// draws the pane again.
class DocArchiveListPane : public QWidget {
public:
    struct Actions {
        std::function<void()> reload;
        std::function<void()> upload;
        std::function<void(const QList<DroppedArchiveFile>&)> drop;
        std::function<void(const DocumentArchiveRow&)> preview;
        std::function<void(const DocumentArchiveRow&)> download;
        std::function<void(const DocumentArchiveRow&)> remove;
        std::function<void(const DocFile&)> previewFile;
        std::function<void(const DocFile&)> downloadFile;
        std::function<void(const DocFile&)> removeFile;
        std::function<void(const DocFile&, const QDate&)> moveFile;
        // The "기타" manager of a site, kept by the screen across redraws.
        std::function<QWidget*(const QString& siteId)> etcManager;
    };

    // What a dragged dated file carries; day groups take only this.
    static inline const QString manualFileMimeType = QStringLiteral("application/x-veltaro-doc-file");
    static QMimeData* manualFileMime(const DocFile& file);

    DocArchiveListPane(DocArchiveState& state, Actions actions, QWidget* parent = nullptr);

private:
    QWidget* buildHeader();
    QWidget* buildCrumb();
    QWidget* buildBody();
    QWidget* buildDayList(const QList<DocumentArchiveRow>& rows, const QList<DocFile>& files);
    QWidget* buildDayGroup(const QString& dayKey, const QList<DayEntry>& entries);
    QWidget* buildFileRow(const DocumentArchiveRow& row);
    QWidget* buildManualFileRow(const DocFile& file);
    static QWidget* centredMessage(const QString& text);

    DocArchiveState& state_;
    Actions actions_;
};

} // namespace veltaro
