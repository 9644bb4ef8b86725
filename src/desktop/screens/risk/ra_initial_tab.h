/*
 * Declares the widgets that present one site's initial risk assessments: a list row, a table
 * preview and the tab that holds the data. A row offers its actions as signals without arguments,
 * so whoever connects it must know which record the row stands for; the tab has matching public
 * methods that take the record. The tab keeps the sites, the chosen site and source and the
 * records side by side, with a loading flag and a busy flag that callers can ask for separately.
 */
#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/risk/risk_assessment.h"
#include "models/sites/site.h"
#include "services/risk/ra_excel_parser.h"

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

// Names suffice here: the header holds only pointers to these widgets, so their full Qt headers
// are left to the source files.
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

// One initial assessment in the list: its kind's icon and tag, name and subtitle, and
// "미리보기" (absorbed only), "다운로드" and "삭제".
class RaInitialRow : public QFrame {
    Q_OBJECT
public:
    RaInitialRow(const RaInitial& record, bool busy, QWidget* parent = nullptr);
    QString titleText() const;
    QString subtitleText() const;
    QString tagText() const;
    QToolButton* previewButton() const { return preview_; }
    QToolButton* downloadButton() const { return download_; }
    QToolButton* deleteButton() const { return delete_; }

signals:
    void previewRequested();
    void downloadRequested();
    void deleteRequested();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // Has no default value, unlike the pointers below, so the constructor must set it before
    // anything reads it.
    bool absorbed_;
    QLabel* tag_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QToolButton* preview_ = nullptr;
    QToolButton* download_ = nullptr;
    QToolButton* delete_ = nullptr;
};

// The rows an absorbed sheet brought in, as a table (920 x 520).
class RaInitialPreviewDialog : public FormDialog {
    Q_OBJECT
public:
    explicit RaInitialPreviewDialog(const RaInitial& record, QWidget* parent = nullptr);
    QTableWidget* table() const { return table_; }

private:
    QTableWidget* table_ = nullptr;
};

// "최초 위험성평가": the selected site's initial assessments, absorbed sheets and originals
// kept for download, with their uploads, the nine-column form, previews and deletes.
class RaInitialTab : public QWidget {
    Q_OBJECT
public:
    static inline const QString defaultDownloadName = QStringLiteral("최초위험성평가.xlsx");

    explicit RaInitialTab(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    // A reference to the tab's own list, as with records(): copy it before calling something that
    // may read the sites or records again.
    const QList<Site>& sites() const { return sites_; }
    std::optional<QString> selectedSiteId() const { return selectedSiteId_; }
    QString source() const { return source_; }
    const QList<RaInitial>& records() const { return records_; }
    QList<RaInitialRow*> rows() const;
    QString messageText() const;
    QLabel* countLabel() const { return count_; }
    QLabel* countDetailLabel() const { return countDetail_; }
    QComboBox* siteDropdown() const { return siteDropdown_; }
    QPushButton* sourceChip(const QString& source) const;
    QPushButton* originalButton() const { return originalButton_; }
    QPushButton* uploadButton() const { return uploadButton_; }
    QPushButton* templateButton() const { return templateButton_; }

    void setSource(const QString& source);
    void selectSite(int index);
    void upload();
    void uploadOriginal();
    void downloadTemplate();
    void downloadOriginal(const RaInitial& record);
    void preview(const RaInitial& record);
    void deleteRecord(const RaInitial& record);

private:
    void init();
    void build();
    void showRecords();
    void setBusy(bool busy);
    // Reads the selected site's records after `work` (a write) off the UI thread.
    void writeThenLoad(std::function<void()> work, const QString& failureAction, std::function<void()> onDone = {});
    void confirmAbsorb(const QByteArray& bytes, const QString& fileName, const RaInitialParseResult& parsed);
    std::optional<std::pair<QString, QByteArray>> pickFile(const QString& title, const QStringList& extensions);

    QList<Site> sites_;
    // Empty while no site is chosen, which is not the same as a site with an empty id.
    std::optional<QString> selectedSiteId_;
    QString source_ = RaInitial::sourceService;
    QList<RaInitial> records_;
    // Starts true, so a new tab counts as loading and not as a site without records.
    bool loading_ = true;
    bool busy_ = false;
    int readGeneration_ = 0;

    QVBoxLayout* layout_ = nullptr;
    // QPointer turns null by itself once its widget is destroyed, so a test before use is enough;
    // the plain pointers around it give no such sign.
    QPointer<QWidget> face_;
    QVBoxLayout* listHolder_ = nullptr;
    QPointer<QWidget> list_;
    QLabel* count_ = nullptr;
    QLabel* countDetail_ = nullptr;
    QComboBox* siteDropdown_ = nullptr;
    QList<QPushButton*> chips_;
    QPushButton* originalButton_ = nullptr;
    QPushButton* uploadButton_ = nullptr;
    QPushButton* templateButton_ = nullptr;
    QWidget* uploadSpinner_ = nullptr;
};

} // namespace veltaro
