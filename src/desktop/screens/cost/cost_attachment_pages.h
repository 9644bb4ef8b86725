#pragma once

#include "desktop/screens/cost/cost_usage_editor.h"
#include "models/cost/cost_attachment.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;

namespace veltaro {

class AttachmentListPanel;
class PhotoPreviewPage;
class ShcPageNav;
class StepNav;
class ZoomImageView;

// What the attachment pages call of one store, on a worker thread.
template <typename Record>
struct CostAttachmentCalls {
    std::function<QList<Record>(const QString& statementId)> list;
    std::function<Record(const QString& statementId, const QString& name, const QByteArray& bytes, int sortOrder)>
        upload;
    std::function<void(const Record&)> remove;
    std::function<void(const QStringList& ids)> reorder;
    std::function<void(const QString& id, const QString& caption)> updateCaption; // photos only
};

// The kind of an evidence file, from its name with the case ignored.
enum class CostFileKind { pdf, picture, plain };
CostFileKind costFileKindOf(const QString& fileName);

// The frame both attachment pages share: the header with "저장", the body inset 24 with
// the preview at the left and the list panel at the right, and the navigator, which
// leaves without saving. What changes is stored at once, but for the order (and captions).
class CostAttachmentPage : public DocEditor {
    Q_OBJECT
public:
    AttachmentListPanel* listPanel() const { return panel_; }
    ShcPageNav* pageNav() const { return nav_; }
    void goSection(int index);

protected:
    CostAttachmentPage(CostLedger ledger, int pageIndex, QString id, QWidget* parent);
    void buildPage(const QString& heading, QWidget* preview, AttachmentListPanel* panel, int panelWidth,
                   std::function<void()> onSave);
    // The toast of a finished save, only while the page is shown.
    void sayFailure(const QString& action, std::exception_ptr error);

    const CostLedger ledger_;
    const QString id_;
    const int pageIndex_;
    AttachmentListPanel* panel_ = nullptr;
    ShcPageNav* nav_ = nullptr;
};

// Page 3: the statement's evidence files, a preview of the selected one (a picture to pan
// and zoom, a PDF page by page, a notice for other kinds).
class CostProofPage : public CostAttachmentPage {
    Q_OBJECT
public:
    const QList<CostProof>& files() const { return files_; }
    std::optional<QString> selectedId() const { return selectedId_; }
    int pageIndex() const { return pdfPage_; }
    int pageImageCount() const { return int(pdfPages_.size()); }
    bool isRasterising() const { return rasterising_; }
    // What the preview says instead of showing the file; empty while it shows one.
    QString previewNotice() const;
    StepNav* pdfNav() const { return pdfNav_; }
    ZoomImageView* pictureView() const { return picture_; }
    QLabel* pdfPageLabel() const { return pdfPageLabel_; }
    QWidget* rowOf(const QString& id) const;

    void selectFile(const CostProof& file);
    void deleteFile(const CostProof& file);
    void saveOrder();

protected:
    CostProofPage(CostLedger ledger, CostAttachmentCalls<CostProof> calls, QString id, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPreview();
    QWidget* buildRow(const CostProof& file);
    void append(const CostProof& file);
    void loadPicture(const CostProof& file);
    void rasterise(const CostProof& file);
    void showPdfPage(int index);
    void refreshRows();
    void refreshPreview();

    CostAttachmentCalls<CostProof> calls_;
    QList<CostProof> files_;
    std::optional<QString> selectedId_;
    QList<QByteArray> pdfPages_;
    int pdfPage_ = 0;
    bool rasterising_ = false;
    bool pictureLoading_ = false;
    bool pictureBroken_ = false;
    std::optional<QString> previewError_;

    QStackedWidget* previewStack_ = nullptr;
    QLabel* noticeIcon_ = nullptr;
    QLabel* noticeText_ = nullptr;
    ZoomImageView* picture_ = nullptr;
    QScrollArea* pdfScroll_ = nullptr;
    QLabel* pdfPageLabel_ = nullptr;
    StepNav* pdfNav_ = nullptr;
};

// Page 4: the statement's photos two to an A4 sheet, each with a caption typed in its row.
class CostPhotoPage : public CostAttachmentPage {
    Q_OBJECT
public:
    const QList<CostPhoto>& photos() const { return photos_; }
    int sheet() const { return sheet_; }
    int sheetCount() const;
    PhotoPreviewPage* sheetPreview() const { return sheetView_; }
    StepNav* sheetNav() const { return sheetNav_; }
    QLineEdit* captionField(const QString& id) const;
    QLabel* numberLabel(const QString& id) const;
    QLabel* thumbnail(const QString& id) const;

    void deletePhoto(const CostPhoto& photo);
    void saveAll();
    void showSheet(int index);
    // Sheets for n photos: one for none, else two photos to a sheet.
    static int sheetCountFor(int photos);

protected:
    CostPhotoPage(CostLedger ledger, QString sheetTitle, CostAttachmentCalls<CostPhoto> calls, QString id,
                  QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildPreview();
    QWidget* buildRow(const CostPhoto& photo);
    void append(const CostPhoto& photo);
    void fetchImages(const CostPhoto& photo);
    void setCaption(const QString& id, const QString& text);
    void refreshNumbers();
    void refreshSheet();
    void fitSheet();

    const QString sheetTitle_;
    CostAttachmentCalls<CostPhoto> calls_;
    QList<CostPhoto> photos_;
    QMap<QString, QImage> images_;
    int sheet_ = 0;

    QScrollArea* sheetScroll_ = nullptr;
    PhotoPreviewPage* sheetView_ = nullptr;
    StepNav* sheetNav_ = nullptr;
};

class SafetyHealthCostProofScreen : public CostProofPage {
    Q_OBJECT
public:
    explicit SafetyHealthCostProofScreen(QString id, QWidget* parent = nullptr);
};

class EnvCostProofScreen : public CostProofPage {
    Q_OBJECT
public:
    explicit EnvCostProofScreen(QString id, QWidget* parent = nullptr);
};

class SafetyHealthCostPhotoScreen : public CostPhotoPage {
    Q_OBJECT
public:
    explicit SafetyHealthCostPhotoScreen(QString id, QWidget* parent = nullptr);
};

class EnvCostPhotoScreen : public CostPhotoPage {
    Q_OBJECT
public:
    explicit EnvCostPhotoScreen(QString id, QWidget* parent = nullptr);
};

} // namespace veltaro
