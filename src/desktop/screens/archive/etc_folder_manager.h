#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/archive/doc_file.h"
#include "models/archive/doc_folder.h"

#include <QList>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QVBoxLayout;

namespace veltaro {

class UrlImage;

// The path bar of the "기타" folders: "기타", then "▸" and each folder's name. The last
// entry is where one stands; tapping another calls `jump` with its index (-1: the top).
QWidget* etcPathBar(const QList<DocFolder>& path, const std::function<void(int)>& jump);

// The "기타" files of one site in nested folders: browse, create folders, upload files of
// any kind, preview, download, delete and move them.
class EtcFolderManager : public QWidget {
    Q_OBJECT
public:
    EtcFolderManager(QString siteId, QString docType, QWidget* parent = nullptr);

    QString siteId() const { return siteId_; }
    const QList<DocFolder>& path() const { return path_; }
    std::optional<QString> currentId() const;
    bool isLoading() const { return loading_; }
    QString loadError() const { return error_; }
    const QList<DocFolder>& folders() const { return folders_; }
    const QList<DocFile>& files() const { return files_; }

    void reload();
    void enter(const DocFolder& folder);
    // -1: the top level; otherwise the index of a folder of the path above the current one.
    void jumpTo(int index);
    void newFolder();
    void upload();
    void previewFile(const DocFile& file);
    void downloadFile(const DocFile& file);
    void deleteFile(const DocFile& file);
    void deleteFolder(const DocFolder& folder);
    void moveFile(const DocFile& file);
    void moveFolder(const DocFolder& folder);

    static bool isImage(const QString& extension);

signals:
    // After each reload, well or not.
    void reloaded();
    // After an action that ends with a toast.
    void actionFinished();

private:
    void render();
    QWidget* buildBar();
    QWidget* buildBody();
    QWidget* buildFolderRow(const DocFolder& folder);
    QWidget* buildFileRow(const DocFile& file);
    void fetch(const DocFile& file, const QString& failureWord, std::function<void(const QByteArray&)> onBytes);
    void runWrite(std::function<void()> write, const QString& failureWord, const QString& doneText);

    QString siteId_;
    QString docType_;
    QList<DocFolder> path_;
    bool loading_ = true;
    QString error_;
    QList<DocFolder> folders_;
    QList<DocFile> files_;
    int serial_ = 0;

    QVBoxLayout* column_ = nullptr;
    QWidget* bar_ = nullptr;
    QWidget* body_ = nullptr;
};

// "새 폴더": the typed name, or nothing when cancelled.
class NewFolderDialog : public FormDialog {
    Q_OBJECT
public:
    explicit NewFolderDialog(QWidget* parent = nullptr);
    static std::optional<QString> ask(QWidget* parent);
    QString text() const;

private:
    QLineEdit* field_ = nullptr;
};

// A stored image over most of the window, fitted, zoomable up to five times and pannable.
class EtcImageDialog : public FormDialog {
    Q_OBJECT
public:
    static constexpr double maxZoom = 5.0;

    EtcImageDialog(QWidget* caller, const QString& url, const QString& title);
    // Whether the image failed to load (the body then says so).
    bool isBroken() const;
    double zoom() const { return zoom_; }
    void zoomBy(double factor);

signals:
    void settled();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QScrollArea* area_ = nullptr;
    UrlImage* image_ = nullptr;
    QLabel* brokenText_ = nullptr;
    double zoom_ = 1.0;
    QPoint dragFrom_;
};

} // namespace veltaro
