#pragma once

#include "models/archive/notice.h"
#include "platform/files/picked_file.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class BusySpinner;

// The administrator's form for one notice, shown in the board's right pane. "발행"/"저장"
// writes the notice, removes the marked attachments and uploads the new files in one
// background pass that finishes even when the form is closed. Every finished step is
// kept: once the notice exists the form edits it, and a retry does only what is left.
class NoticeEditor : public QWidget {
    Q_OBJECT
public:
    // What the board learns when a save has ended well: the notice id and whether the
    // notice was first created by this form.
    using OnSaved = std::function<void(const QString& noticeId, bool created)>;

    // `board` receives the outcome of a save even after this form is gone.
    NoticeEditor(QWidget* board, const std::optional<Notice>& editing, OnSaved onSaved, std::function<void()> onCancel,
                 QWidget* parent = nullptr);

    static const QStringList& pickableExtensions();

    std::optional<QString> editingId() const { return editingId_; }
    bool isSaving() const { return saving_; }
    bool isLoadingAttachments() const { return loadingAttachments_; }
    const QList<NoticeAttachment>& existingAttachments() const { return existing_; }
    QStringList newFileNames() const;
    bool isMarkedForRemoval(const QString& attachmentId) const { return removal_.contains(attachmentId); }
    QString headingText() const;
    QString submitText() const;
    // "33%" and "(1/3)" while the gauge shows; empty otherwise.
    QString gaugePercentText() const;
    QString gaugeCountText() const;

    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* bodyField() const { return body_; }
    QComboBox* importanceBox() const { return importance_; }
    QCheckBox* pinnedBox() const { return pinned_; }
    QPushButton* submitButton() const { return submit_; }
    QPushButton* cancelButton() const { return cancel_; }
    QPushButton* pickButton() const { return pick_; }

    void pickFiles();
    void addFiles(const QList<PickedFile>& files);
    void toggleRemoval(const QString& attachmentId);
    void dropNewFile(int index);
    void submit();

signals:
    // After every redraw of the gauge while saving.
    void progressChanged(int done, int total);

private:
    struct NewFile {
        int key;
        PickedFile file;
    };

    void build();
    void renderAttachments();
    void renderFooter();
    void renderHeading();
    void fitBodyHeight();
    void stepFinished();
    void savingEnded();

    QPointer<QWidget> board_;
    OnSaved onSaved_;
    std::function<void()> onCancel_;
    std::optional<QString> editingId_;
    bool openedAsNew_ = true;
    bool loadingAttachments_ = false;
    QList<NoticeAttachment> existing_;
    QSet<QString> removal_;
    QList<NewFile> newFiles_;
    int nextKey_ = 0;
    bool saving_ = false;
    int done_ = 0;
    int total_ = 0;

    QLabel* heading_ = nullptr;
    QLineEdit* title_ = nullptr;
    QComboBox* importance_ = nullptr;
    QCheckBox* pinned_ = nullptr;
    QPlainTextEdit* body_ = nullptr;
    QVBoxLayout* attachmentRows_ = nullptr;
    QPushButton* pick_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* submit_ = nullptr;
    BusySpinner* spinner_ = nullptr;
    QWidget* gauge_ = nullptr;
    QProgressBar* gaugeBar_ = nullptr;
    QLabel* gaugePercent_ = nullptr;
    QLabel* gaugeCount_ = nullptr;
};

} // namespace veltaro
