#pragma once

#include "models/archive/site_file.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

// One post of the library at "/desktop/files/:id": its information, description and files,
// downloaded one, ticked or all into a chosen folder (never replacing a file there). The
// author and the administrator also edit or delete it from here.
class SiteFileDetailScreen : public QWidget {
    Q_OBJECT
public:
    explicit SiteFileDetailScreen(QString postId, QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    std::optional<QString> loadError() const { return error_; }
    std::optional<SiteFilePost> post() const { return post_; }
    QSet<QString> tickedIds() const { return ticked_; }
    bool isDownloading() const { return downloading_; }
    // "다운로드 중: a.pdf  33%" while downloading, else "".
    QString progressLine() const;

    void setTicked(const QString& attachmentId, bool ticked);
    void toggleAll();
    void downloadTicked();
    void downloadAll();
    void downloadOne(const FileAttachment& attachment);
    void deletePost();

signals:
    void loadFinished();
    // After every change of the progress line and when a download ends.
    void progressChanged();
    void downloadFinished();

private:
    void load();
    void downloadMany(const QList<FileAttachment>& attachments);
    void render();
    QWidget* buildPage();
    QWidget* buildTopBar();
    QWidget* buildAttachmentSection();
    QWidget* buildAttachmentRow(const FileAttachment& attachment);

    QString postId_;
    bool loading_ = true;
    std::optional<QString> error_;
    std::optional<SiteFilePost> post_;
    QSet<QString> ticked_;
    bool downloading_ = false;
    double progress_ = 0;
    QString currentName_;

    QStackedWidget* states_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QVBoxLayout* pageHost_ = nullptr;
    QPointer<QWidget> page_;
};

} // namespace veltaro
