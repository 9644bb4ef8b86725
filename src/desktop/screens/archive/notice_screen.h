#pragma once

#include "desktop/screens/archive/notice_editor.h"
#include "models/archive/notice.h"

#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

// The notice board at "/desktop/notices": every live notice in a list pane 340 wide, and
// on the right the selected notice with its attachments, or the administrator's editor.
// Only the administrator (decided at every draw) creates, edits and deletes.
class NoticeScreen : public QWidget {
    Q_OBJECT
public:
    explicit NoticeScreen(QWidget* parent = nullptr);

    // "2025.03.07 09:05" in local time.
    static QString fmtDate(const QDateTime& at);
    // "1023 B", "1.5 KB", "1.0 MB"; empty without a size.
    static QString fmtSize(std::optional<qint64> bytes);
    static QColor importanceColor(NoticeImportance importance);
    // The label in its colour on the colour at 12 % opacity.
    static QLabel* importanceBadge(NoticeImportance importance);

    bool isLoading() const { return loading_; }
    QString loadError() const { return error_; }
    const QList<Notice>& notices() const { return notices_; }
    std::optional<Notice> selected() const { return selected_; }
    const QList<NoticeAttachment>& attachments() const { return attachments_; }
    bool isLoadingAttachments() const { return attachmentsLoading_; }
    QSet<QString> tickedIds() const { return ticked_; }
    NoticeEditor* editor() const { return editor_; }
    // The ticked attachments that are still listed, in list order.
    QList<NoticeAttachment> tickedAttachments() const;

    void load();
    void select(const Notice& notice);
    void setTicked(const QString& attachmentId, bool ticked);
    void startCreate();
    void startEdit(const Notice& notice);
    void cancelEdit();
    void deleteNotice(const Notice& notice);
    void download(const NoticeAttachment& attachment);
    void downloadSelected();

signals:
    // After each list load has ended, well or not.
    void listLoaded();

private:
    bool isAdmin() const;
    void loadAttachments(const QString& noticeId);
    void afterSave(const QString& noticeId, int editorSerial);
    void closeEditor();
    void renderList();
    void renderRight();
    QWidget* buildListBody();
    QWidget* buildNoticeRow(const Notice& notice);
    QWidget* buildPreview(const Notice& notice);
    QWidget* buildAttachmentSection();
    QWidget* buildAttachmentRow(const NoticeAttachment& attachment);

    QList<Notice> notices_;
    bool loading_ = true;
    QString error_;
    std::optional<Notice> selected_;
    QList<NoticeAttachment> attachments_;
    bool attachmentsLoading_ = false;
    QSet<QString> ticked_;
    QPointer<NoticeEditor> editor_;
    int editorSerial_ = 0;

    QLabel* count_ = nullptr;
    QPushButton* newButton_ = nullptr;
    QVBoxLayout* listHost_ = nullptr;
    QPointer<QWidget> listBody_;
    QVBoxLayout* rightHost_ = nullptr;
    QPointer<QWidget> rightContent_;
};

} // namespace veltaro
