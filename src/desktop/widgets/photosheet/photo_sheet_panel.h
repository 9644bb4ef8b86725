#pragma once

#include <QDate>
#include <QFrame>
#include <QImage>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

struct PhotoCaptionWrite;
struct PhotoSheetItem;
class SpooledPictures;

// An A4-shaped preview of one printed photo page: the title and two captioned slots.
class PhotoPreviewPage : public QWidget {
    Q_OBJECT
public:
    struct Slot {
        bool present = false;
        QImage image;
        QString caption;
        bool captionIsHint = false; // drawn light grey: a stand-in, not the photo's text
    };

    explicit PhotoPreviewPage(QWidget* parent = nullptr);
    void setContent(const QString& title, const Slot& upper, const Slot& lower);
    QString title() const { return title_; }
    const Slot& upper() const { return upper_; }
    const Slot& lower() const { return lower_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void paintSlot(QPainter& painter, const QRectF& area, const Slot& slot) const;

    QString title_;
    Slot upper_, lower_;
};

// Where a panel's photos are kept: the photo sheets' own rows unless a document keeps
// its photos elsewhere. Every function runs on a worker thread and is one service call that
// also keeps the owner document's archive as stored.
struct PhotoStore {
    std::function<QList<PhotoSheetItem>()> list;
    std::function<PhotoSheetItem(const QString& fileName, const QByteArray& bytes, int sortOrder)> upload;
    std::function<void(const PhotoSheetItem& item)> remove;
    std::function<void(const QString& itemId, const QString& caption)> updateCaption;

    static PhotoStore photoSheets(const QString& ownerType, const QString& ownerId);
};

// What the panel's owner does with its captions and downloads.
struct PhotoPanelOptions {
    // The owner's save writes the captions (captionWrites(), then captionsStored()): the panel
    // writes none of its own, so a save that fails leaves none of them stored, and it tells
    // what is typed and not yet saved (unsavedCaptions()).
    bool captionsGoWithSave = false;
    // Where the print copies the panel shows are kept, for the owner's own printing.
    std::shared_ptr<SpooledPictures> pictures;
};

// One attachment in the side list: thumbnail, number, date, caption and delete.
class PhotoTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int thumbnailSize = 56;

    explicit PhotoTile(QWidget* parent = nullptr);
    QLabel* thumbnail = nullptr;
    QLabel* number = nullptr;
    QPushButton* dateButton = nullptr;
    QLineEdit* captionField = nullptr;
    QToolButton* deleteButton = nullptr;
};

// The photo attachments of one owner record: upload by picking or dropping files, date and
// caption each photo, delete, and see the printed pages two photos at a time. Every change
// is written as it happens; typed captions are written on Enter, on leaving the field and
// by saveAll(), unless they go with the owner's save (PhotoPanelOptions).
class PhotoSheetPanel : public QWidget {
    Q_OBJECT
    // What an editor holding the panel compares for unsaved changes: the captions not yet
    // stored (a write of its own that failed, or one left to the owner's save).
    Q_PROPERTY(QString formValue READ unsavedCaptionsText)
public:
    static constexpr int maxPages = 9999;
    // Stops a caption input at what prints whole (PhotoSheetPdf::captionMaxLength), saying so.
    static void limitCaption(QLineEdit* field);
    static inline const QStringList imageExtensions{QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                                    QStringLiteral("png"), QStringLiteral("webp"),
                                                    QStringLiteral("gif"), QStringLiteral("bmp")};

    PhotoSheetPanel(QString ownerType, QString ownerId, QString title, QWidget* parent = nullptr);
    PhotoSheetPanel(PhotoStore store, QString title, QWidget* parent = nullptr);
    // With the attachments its owner read with itself (store.list's answer): no read of its own.
    PhotoSheetPanel(PhotoStore store, QString title, const QList<PhotoSheetItem>& loaded, QWidget* parent = nullptr);
    PhotoSheetPanel(PhotoStore store, QString title, PhotoPanelOptions options, QWidget* parent = nullptr);
    ~PhotoSheetPanel() override;

    // Writes every caption, one after another; one that fails does not stop the others.
    // `done` runs when all were stored, otherwise `failed` with the first failure.
    void saveAll(std::function<void()> done = {}, std::function<void(std::exception_ptr)> failed = {});
    // What saveAll writes, for a save that runs on without the panel.
    QList<PhotoCaptionWrite> captionWrites() const;
    // The owner's save stored these captions (what captionWrites() answered when it began).
    void captionsStored(const QList<PhotoCaptionWrite>& captions);
    // The photos whose date or caption differs from what is stored, one entry each: what an
    // owner that saves the captions has left to save.
    QStringList unsavedCaptions() const;
    QString unsavedCaptionsText() const { return unsavedCaptions().join(QLatin1Char('\n')); }
    // The captions of unsavedCaptions(), for an owner's save that carries them.
    QList<PhotoCaptionWrite> unsavedCaptionWrites() const;
    // Forgets the fields and loads the attachments again; the page stays.
    void reload(std::function<void()> done = {});
    void setTitle(const QString& title);

    // Whether a dropped file name is one the panel takes (by its extension).
    static bool acceptsDroppedName(const QString& fileName);
    static int pageCountFor(int itemCount);

    const QList<PhotoSheetItem>& items() const { return items_; }
    std::optional<QDate> dateOf(const QString& itemId) const { return dates_.value(itemId); }
    int page() const { return page_; }
    int pageCount() const;
    bool isLoading() const { return loading_; }
    bool isDragging() const { return dragging_; }
    bool isBusy() const { return busy_ > 0; }
    QString headerText() const;
    QString pageText() const;
    PhotoTile* tile(int index) const;
    PhotoPreviewPage* preview() const { return preview_; }
    QToolButton* previousButton() const { return previousButton_; }
    QToolButton* nextButton() const { return nextButton_; }
    QPushButton* addButton() const { return addButton_; }
    QLabel* emptyLabel() const { return emptyLabel_; }
    QWidget* dropOverlay() const { return overlay_; }

    void pickFiles();
    void goToPage(int page);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct UploadSource {
        QString fileName;
        QString path;
        QByteArray bytes;
    };
    using UploadQueue = std::shared_ptr<QList<UploadSource>>;

    QWidget* buildContent();
    QWidget* buildPreviewColumn();
    QWidget* buildSidePanel();
    QWidget* buildOverlay();

    PhotoSheetPanel(PhotoStore store, QString title, PhotoPanelOptions options,
                    const std::optional<QList<PhotoSheetItem>>& loaded, QWidget* parent);
    void load(std::function<void()> done);
    void showLoaded(const QList<PhotoSheetItem>& items);
    void clearItems();
    void addItem(const PhotoSheetItem& item, const std::optional<QDate>& date, const QString& text);
    void removeItem(const QString& itemId);
    void fetchImages(const QList<PhotoSheetItem>& items);
    void fetchWaitingImages();
    void showImage(const QString& itemId, const QImage& preview, const QImage& thumbnail);
    void deletePhoto(const QString& itemId);
    void pickDateFor(const QString& itemId);
    void saveCaption(const QString& itemId);
    void handleDrop(const QList<QUrl>& urls);
    void startUploads(QList<UploadSource> sources, bool reportReadFailures);
    void uploadNext(UploadQueue queue, bool reportReadFailures);
    void setDragging(bool dragging);
    void refresh();
    void refreshTiles();
    void refreshPreview();

    PhotoStore store_;
    PhotoPanelOptions options_;
    QString title_;

    QList<PhotoSheetItem> items_;
    QMap<QString, std::optional<QDate>> dates_;
    QMap<QString, PhotoTile*> tiles_;
    QMap<QString, QImage> images_;
    // Each photo's caption as stored, in the form captions are written.
    QMap<QString, QString> storedCaptions_;
    // Photos without a print copy, whose originals come a few at a time.
    QList<PhotoSheetItem> waitingFetches_;
    int fetching_ = 0;
    int page_ = 0;
    bool loading_ = true;
    bool dragging_ = false;
    int busy_ = 0;
    int loadGeneration_ = 0;

    QStackedWidget* stack_ = nullptr;
    PhotoPreviewPage* preview_ = nullptr;
    QLabel* pageLabel_ = nullptr;
    QToolButton* previousButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
    QLabel* header_ = nullptr;
    QProgressBar* busyIndicator_ = nullptr;
    QVBoxLayout* tilesLayout_ = nullptr;
    QLabel* emptyLabel_ = nullptr;
    QPushButton* addButton_ = nullptr;
    QWidget* overlay_ = nullptr;
};

} // namespace veltaro
