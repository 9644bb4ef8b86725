#pragma once

#include "models/archive/site_file.h"
#include "platform/files/picked_file.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
namespace veltaro {
class BusySpinner;
}
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QFrame;
class QProgressBar;
class QToolButton;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class FormGuard;
struct Site;

// Writes a library post: "/desktop/files/new" (the list may hand over "site" and "cat") and
// "/desktop/files/:id/edit". Saving writes the post, removes the dropped files and uploads
// the new ones one by one; every finished step stays done, so a retry after a failure only
// does what is left.
class SiteFileWriteScreen : public QWidget {
    Q_OBJECT
public:
    // A picked file is accepted up to this size, inclusive.
    static constexpr qint64 maxFileBytes = 52'428'800;

    // One attachment row: a stored attachment of the post or a newly picked file.
    struct Row {
        std::optional<FileAttachment> stored;
        std::optional<PickedFile> picked;
        int key = 0;

        QString name() const { return stored ? stored->fileName : picked ? picked->name : QString(); }
    };

    SiteFileWriteScreen(std::optional<QString> postId, std::optional<QString> siteQuery,
                        std::optional<QString> categoryQuery, QWidget* parent = nullptr);
    ~SiteFileWriteScreen() override;

    bool isLoading() const { return loading_; }
    bool isSaving() const { return saving_; }
    bool isEditing() const { return postId_.has_value(); }
    std::optional<QString> postId() const { return postId_; }
    std::optional<QString> loadError() const { return loadError_; }
    std::optional<QString> selectedCategory() const { return category_; }
    std::optional<QString> selectedSite() const { return site_; }
    const QList<Row>& rows() const { return rows_; }
    const QList<FileAttachment>& removed() const { return removed_; }
    double progress() const { return progress_; }
    QString progressText() const { return progressText_; }
    QLineEdit* titleField() const { return title_; }
    QPlainTextEdit* descriptionField() const { return description_; }
    QPushButton* saveButton() const { return saveButton_; }

    void selectCategory(const std::optional<QString>& categoryId);
    void selectSite(const std::optional<QString>& siteId);
    // Adds picked files as new rows (the dialog's answer, read into memory).
    void addPicked(const QList<PickedFile>& files);
    void pickFiles();
    void removeRow(int key);
    void save();

signals:
    void loadFinished();
    // After each step of a save, and when it ends.
    void progressChanged();
    void saveEnded(bool ok);

private:
    bool isSiteManager() const;
    void init();
    void render();
    void renderRows();
    void renderSaving();
    void stepDone(double fraction, const QString& text);
    QWidget* buildForm();
    QWidget* buildTopBar();
    QWidget* buildRow(const Row& row);
    QWidget* siteControl();

    FormGuard* guard_ = nullptr;
    std::optional<QString> postId_;
    bool loading_ = true;
    bool saving_ = false;
    std::optional<QString> loadError_;
    double progress_ = 0;
    QString progressText_;
    QList<FileCategory> categories_;
    QList<Site> sites_;
    std::optional<QString> category_;
    std::optional<QString> site_;
    QList<Row> rows_;
    QList<FileAttachment> removed_;
    int nextKey_ = 0;

    QStackedWidget* states_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* heading_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* description_ = nullptr;
    QComboBox* categoryBox_ = nullptr;
    QComboBox* siteBox_ = nullptr;
    QLabel* siteBadge_ = nullptr;
    QPushButton* pickButton_ = nullptr;
    QPushButton* saveButton_ = nullptr;
    BusySpinner* savingSpinner_ = nullptr;
    QWidget* progressBlock_ = nullptr;
    QLabel* progressLabel_ = nullptr;
    QLabel* percentLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QProgressBar* topBar_ = nullptr;
    QFrame* divider_ = nullptr;
    QToolButton* back_ = nullptr;
    QVBoxLayout* rowsHost_ = nullptr;
    QPointer<QWidget> rowsWidget_;
};

} // namespace veltaro
