/*
 * Shows an owner's photos as a list of tiles beside a preview of two photos per page, and lets the
 * user add, caption, date and delete them. Storing and downloading go through the PhotoStore
 * functions and image fetches in runAsync() tasks, whose results then update the panel. items_
 * sets the order, while tiles_, dates_, images_ and storedCaptions_ are keyed by item id;
 * addItem(), removeItem() and clearItems() keep them in step. After a change, refresh() renews the
 * numbers, the header and the preview from that state.
 */
#include "desktop/widgets/photosheet/photo_sheet_panel.h"

#include "desktop/widgets/kit/kit_icons.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/async/async.h"
#include "platform/async/together.h"
#include "platform/clock/clock.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"
#include "platform/system/system_services.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_pdf.h"
#include "services/photosheet/photo_sheet_service.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/controls.h"
#include "widgets/date_picker.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtMath>

#include <stdexcept>
#include <vector>

namespace veltaro {

namespace {
const QString dateFormat = QStringLiteral("yyyy-MM-dd");
// The preview page shows a photo at most about 330 px wide; a little more keeps it sharp.
constexpr int previewEdge = 480;

// Reading a dropped file failed (a folder, a vanished file): not an upload failure.
class DropReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

QByteArray readWhole(const QString& path)
{
    QFile file(path);
    // Throwing here keeps an unreadable path from going on as an empty picture, and the
    // exception's type lets uploadNext() tell it from a failed upload.
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly))
        throw DropReadError(QStringLiteral("파일을 읽을 수 없습니다: %1").arg(path).toStdString());
    return file.readAll();
}

QString dateLabel(const std::optional<QDate>& date)
{
    return date ? date->toString(dateFormat) : QStringLiteral("날짜 선택");
}

// A photo as the panel shows it: decoded at the shown sizes on a worker thread, never kept whole.
struct ShownPhoto {
    // QImage rather than QPixmap, because a pixmap belongs to the GUI thread; showImage() converts
    // the thumbnail there.
    QImage preview;
    QImage thumbnail;
};

// A null preview is the sign of failure that callers test, so the thumbnail is not attempted after
// one.
ShownPhoto decodeForShowing(const QByteArray& encoded, double pixelRatio)
{
    ShownPhoto shown;
    // In device pixels: at a ratio of 1.5 the edge is 720.
    const int edge = qCeil(previewEdge * pixelRatio);
    shown.preview = decodeToFit(encoded, QSize(edge, edge));
    if (shown.preview.isNull())
        return shown;
    const int side = qCeil(PhotoTile::thumbnailSize * pixelRatio);
    shown.thumbnail = decodeSquareThumbnail(encoded, side);
    // Without the ratio the label would take the extra pixels for a larger picture and draw the
    // thumbnail too big.
    shown.thumbnail.setDevicePixelRatio(pixelRatio);
    return shown;
}

// Print copies are at most 2000 px: a sheet's copies come at once, in one round trip, each
// decoded where it arrived. A photo whose copy does not come answers a null preview.
QList<ShownPhoto> printCopiesForShowing(const QStringList& urls, const std::shared_ptr<SpooledPictures>& pictures,
                                        double pixelRatio)
{
    constexpr qsizetype copiesAtOnce = 24;
    // Sized before the lanes start. Each lane writes only its own elements and the vector never
    // grows, so no lock is needed.
    std::vector<ShownPhoto> shown(size_t(urls.size()));
    const qsizetype lanes = std::min(copiesAtOnce, urls.size());
    std::vector<std::function<void()>> calls;
    for (qsizetype lane = 0; lane < lanes; ++lane)
        calls.push_back([&, lane] {
            // With 30 addresses there are 24 lanes: lane 0 takes 0 and 24, lane 5 takes 5 and 29,
            // and lanes 6 to 23 take one each.
            for (qsizetype at = lane; at < urls.size(); at += lanes) {
                try {
                    const std::optional<QByteArray> bytes =
                        pictures ? pictures->download(urls.at(at)) : veltaro::fetchImage(urls.at(at));
                    // A download that brings nothing leaves the element as it was created, with a
                    // null preview, and the caller falls back on that.
                    if (bytes)
                        shown[size_t(at)] = decodeForShowing(*bytes, pixelRatio);
                } catch (...) {
                    // out of memory for this one: it is shown from its original, if at all
                }
            }
        });
    // The lanes refer to locals of this function, so this call must not return before they have
    // all ended.
    runTogether(calls);
    return QList<ShownPhoto>(shown.begin(), shown.end());
}

// A caption as the panel writes it: what another client stored is read and written back.
QString writtenCaption(const std::optional<QString>& stored)
{
    const EditableCaption caption = readCaptionForEditing(stored);
    return writeCaption(caption.date, caption.text);
}
} // namespace

// ---- PhotoSheetPanel ----

PhotoStore PhotoStore::photoSheets(const QString& ownerType, const QString& ownerId)
{
    // The functions hold their own copies of the owner's type and id, since they run in tasks that
    // must not depend on the panel.
    return {
        .list = [ownerType, ownerId] { return PhotoSheetService::list(ownerType, ownerId); },
        .upload =
            [ownerType, ownerId](const QString& fileName, const QByteArray& bytes, int sortOrder) {
                return PhotoSheetService::addPhoto(ownerType, ownerId, fileName, bytes, sortOrder);
            },
        .remove = [ownerType,
                   ownerId](const PhotoSheetItem& item) { PhotoSheetService::removePhoto(ownerType, ownerId, item); },
        .updateCaption =
            [ownerType, ownerId](const QString& itemId, const QString& caption) {
                PhotoSheetService::changeCaption(ownerType, ownerId, itemId, caption);
            },
    };
}

void PhotoSheetPanel::limitCaption(QLineEdit* field)
{
    limitTyping(
        field, PhotoSheetPdf::captionMaxLength,
        QStringLiteral("사진 설명은 인쇄되는 %1자까지 입력할 수 있습니다").arg(PhotoSheetPdf::captionMaxLength));
}

PhotoSheetPanel::PhotoSheetPanel(QString ownerType, QString ownerId, QString title, QWidget* parent)
    : PhotoSheetPanel(PhotoStore::photoSheets(ownerType, ownerId), std::move(title), parent)
{
}

PhotoSheetPanel::PhotoSheetPanel(PhotoStore store, QString title, QWidget* parent)
    : PhotoSheetPanel(std::move(store), std::move(title), PhotoPanelOptions{}, std::nullopt, parent)
{
}

PhotoSheetPanel::PhotoSheetPanel(PhotoStore store, QString title, PhotoPanelOptions options, QWidget* parent)
    : PhotoSheetPanel(std::move(store), std::move(title), std::move(options), std::nullopt, parent)
{
}

PhotoSheetPanel::PhotoSheetPanel(PhotoStore store, QString title, const QList<PhotoSheetItem>& loaded, QWidget* parent)
    : PhotoSheetPanel(std::move(store), std::move(title), PhotoPanelOptions{}, std::optional(loaded), parent)
{
}

// The other constructors end up here. A missing list means the panel loads the photos itself,
// whereas an empty list counts as loaded and shows the empty state at once.
PhotoSheetPanel::PhotoSheetPanel(PhotoStore store, QString title, PhotoPanelOptions options,
                                 const std::optional<QList<PhotoSheetItem>>& loaded, QWidget* parent)
    : QWidget(parent), store_(std::move(store)), options_(std::move(options)), title_(std::move(title))
{
    setAcceptDrops(true);
    // Each photo and caption is stored at once: an editor holding the panel has nothing of it
    // left unsaved once the caption field lets go of the focus. Captions that go with the
    // owner's save are the owner's to compare (unsavedCaptions()).
    setProperty("formStateSkip", true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The order of the pages matters: refresh() picks index 0 while loading and index 1 for the
    // content.
    stack_ = new QStackedWidget;
    auto* loadingPage = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addWidget(busyBar(120), 0, Qt::AlignCenter);
    stack_->addWidget(loadingPage);
    stack_->addWidget(buildContent());
    layout->addWidget(stack_);
    // A direct child outside the layout, so it can cover the whole panel; setDragging() and
    // resizeEvent() give it its size.
    overlay_ = buildOverlay();
    refresh();
    if (loaded)
        showLoaded(*loaded);
    else
        load({});
}

// Losing the focus makes the field emit editingFinished, which runs saveCaption() where captions
// are stored at once. Its task carries copies of the store function, the id and the text.
PhotoSheetPanel::~PhotoSheetPanel()
{
    // A caption being typed is stored now, while the panel is whole: the focus leaving it
    // later, as the widgets go, would reach a panel already taken apart.
    if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused))
        focused->clearFocus();
}

QWidget* PhotoSheetPanel::buildContent()
{
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(buildPreviewColumn(), 5);
    auto* divider = new QFrame;
    divider->setFixedWidth(1);
    setRole(divider, "lineFill");
    row->addWidget(divider);
    row->addWidget(buildSidePanel(), 4);
    return content;
}

QWidget* PhotoSheetPanel::buildPreviewColumn()
{
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("photoPreviewColumn"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(16, 16, 16, 8);
    preview_ = new PhotoPreviewPage;
    layout->addWidget(preview_, 1);
    auto* nav = new QHBoxLayout;
    nav->addStretch(1);
    previousButton_ = new QToolButton;
    previousButton_->setIcon(kitIcon(KitIcon::chevronLeft, AppColors::text, 20));
    previousButton_->setAutoRaise(true);
    // The buttons pass the neighbouring page without checking it, because goToPage() clamps.
    connect(previousButton_, &QToolButton::clicked, this, [this] { goToPage(page_ - 1); });
    nav->addWidget(previousButton_);
    pageLabel_ = styledLabel({}, "photoPage");
    nav->addWidget(pageLabel_);
    nextButton_ = new QToolButton;
    nextButton_->setIcon(kitIcon(KitIcon::chevronRight, AppColors::text, 20));
    nextButton_->setAutoRaise(true);
    connect(nextButton_, &QToolButton::clicked, this, [this] { goToPage(page_ + 1); });
    nav->addWidget(nextButton_);
    nav->addStretch(1);
    layout->addLayout(nav);
    return column;
}

QWidget* PhotoSheetPanel::buildSidePanel()
{
    auto* side = new QWidget;
    auto* layout = new QVBoxLayout(side);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    auto* headerRow = new QHBoxLayout;
    header_ = styledLabel({}, "photoHeader");
    headerRow->addWidget(header_);
    headerRow->addStretch(1);
    busyIndicator_ = busyBar(48);
    headerRow->addWidget(busyIndicator_);
    layout->addLayout(headerRow);
    auto* hint = new QLabel(QStringLiteral("사진을 끌어다 놓거나 [+ 사진]으로 추가하세요."));
    hint->setWordWrap(true);
    setRole(hint, "photoHint");
    layout->addWidget(hint);

    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* tilesHost = new QWidget;
    tilesLayout_ = new QVBoxLayout(tilesHost);
    tilesLayout_->setContentsMargins(0, 0, 0, 0);
    tilesLayout_->setSpacing(8);
    emptyLabel_ = new QLabel(QStringLiteral("등록된 사진이 없습니다"));
    emptyLabel_->setAlignment(Qt::AlignCenter);
    setRole(emptyLabel_, "photoEmpty");
    // The label and the stretch stay behind the tiles; addItem() counts on that when it inserts by
    // index.
    tilesLayout_->addWidget(emptyLabel_, 1);
    tilesLayout_->addStretch(1);
    scroll->setWidget(tilesHost);
    layout->addWidget(scroll, 1);

    addButton_ =
        new QPushButton(svgIcon(QStringLiteral("add_photo"), AppColors::primary, 18), QStringLiteral("+ 사진"));
    addButton_->setCursor(Qt::PointingHandCursor);
    setRole(addButton_, "photoAdd");
    connect(addButton_, &QPushButton::clicked, this, &PhotoSheetPanel::pickFiles);
    layout->addWidget(addButton_);
    return side;
}

QWidget* PhotoSheetPanel::buildOverlay()
{
    auto* overlay = new QWidget(this);
    // Lets drag events through to the panel underneath. Otherwise showing the overlay would put it
    // in the way of the drag that caused it.
    overlay->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A plain QWidget does not paint a style sheet background without this attribute.
    overlay->setAttribute(Qt::WA_StyledBackground);
    overlay->setObjectName(QStringLiteral("photoDropOverlay"));
    auto* layout = new QVBoxLayout(overlay);
    auto* box = new QLabel(QStringLiteral("여기에 사진을 놓으세요"));
    setRole(box, "photoDropBox");
    layout->addWidget(box, 0, Qt::AlignCenter);
    overlay->hide();
    return overlay;
}

// Two photos to a page, rounded up: 5 photos give 3 pages, and none still gives 1. Above maxPages
// the count stops, so photos past 2 * maxPages have a tile but no preview page.
int PhotoSheetPanel::pageCountFor(int itemCount) { return std::clamp((itemCount + 1) / 2, 1, maxPages); }

bool PhotoSheetPanel::acceptsDroppedName(const QString& fileName)
{
    const QString lower = fileName.toLower();
    // The dot is part of the comparison, so a name that merely ends in the letters of an extension
    // is not accepted.
    return std::any_of(imageExtensions.cbegin(), imageExtensions.cend(),
                       [&](const QString& ext) { return lower.endsWith(QLatin1Char('.') + ext); });
}

QString PhotoSheetPanel::headerText() const { return QStringLiteral("사진 %1장").arg(items_.size()); }

int PhotoSheetPanel::pageCount() const { return pageCountFor(int(items_.size())); }

// page_ counts from 0, the text from 1.
QString PhotoSheetPanel::pageText() const { return QStringLiteral("%1 / %2").arg(page_ + 1).arg(pageCount()); }

PhotoTile* PhotoSheetPanel::tile(int index) const
{
    return index >= 0 && index < items_.size() ? tiles_.value(items_[index].id) : nullptr;
}

void PhotoSheetPanel::setTitle(const QString& title)
{
    if (title == title_)
        return;
    title_ = title;
    refreshPreview();
}

void PhotoSheetPanel::goToPage(int page)
{
    // pageCount() is at least 1, so the upper bound never falls below 0.
    page_ = std::clamp(page, 0, pageCount() - 1);
    refresh();
}

// ---- loading ----

void PhotoSheetPanel::load(std::function<void()> done)
{
    // Each load takes a new number, and an answer that carries an older one is dropped. Otherwise
    // two overlapping loads would both add their photos.
    const int generation = ++loadGeneration_;
    runAsync(
        this, [list = store_.list] { return list(); },
        [this, generation, done](QList<PhotoSheetItem> items) {
            if (generation != loadGeneration_)
                return;
            showLoaded(items);
            if (done)
                done();
        },
        [done](std::exception_ptr) {
            // The progress indicator stays; the owner's wait still ends.
            if (done)
                done();
        });
}

// Adds to what is there, so reload() clears first. The images are requested last because
// showImage() ignores an id that has no tile yet.
void PhotoSheetPanel::showLoaded(const QList<PhotoSheetItem>& items)
{
    for (const PhotoSheetItem& item : items) {
        const EditableCaption caption = readCaptionForEditing(item.caption);
        addItem(item, caption.date, caption.text);
    }
    loading_ = false;
    refresh();
    fetchImages(items);
}

void PhotoSheetPanel::reload(std::function<void()> done)
{
    clearItems();
    // Brings the loading page back until showLoaded() ends it.
    loading_ = true;
    refresh();
    load(std::move(done));
}

void PhotoSheetPanel::clearItems()
{
    for (PhotoTile* t : std::as_const(tiles_))
        delete t;
    tiles_.clear();
    dates_.clear();
    images_.clear();
    storedCaptions_.clear();
    items_.clear();
    // Only the queue is emptied. fetching_ stays, since downloads already running still finish and
    // count themselves down.
    waitingFetches_.clear();
}

void PhotoSheetPanel::addItem(const PhotoSheetItem& item, const std::optional<QDate>& date, const QString& text)
{
    items_.append(item);
    dates_.insert(item.id, date);
    // Kept in the form writeCaption() produces, not as the item brought it, so a caption that is
    // merely formatted differently does not look like an unsaved change.
    storedCaptions_.insert(item.id, writeCaption(date, text));
    auto* t = new PhotoTile;
    // Set before textChanged is connected. The item is already in items_ but its tile is not in
    // tiles_ yet, and refreshPreview() would look up a tile that is missing.
    t->captionField->setText(text);
    t->dateButton->setText(dateLabel(date));
    // The handlers keep the id and not the position, because positions shift when an earlier photo
    // is deleted.
    const QString id = item.id;
    // editingFinished covers both Enter and leaving the field.
    if (!options_.captionsGoWithSave)
        connect(t->captionField, &QLineEdit::editingFinished, this, [this, id] { saveCaption(id); });
    connect(t->captionField, &QLineEdit::textChanged, this, [this] { refreshPreview(); });
    connect(t->dateButton, &QPushButton::clicked, this, [this, id] { pickDateFor(id); });
    connect(t->deleteButton, &QToolButton::clicked, this, [this, id] { deletePhoto(id); });
    // The item has already been appended, so size - 1 is its own position, in front of the empty
    // label and the stretch.
    tilesLayout_->insertWidget(int(items_.size()) - 1, t);
    tiles_.insert(id, t);
}

void PhotoSheetPanel::removeItem(const QString& itemId)
{
    delete tiles_.take(itemId);
    dates_.remove(itemId);
    images_.remove(itemId);
    storedCaptions_.remove(itemId);
    items_.removeIf([&](const PhotoSheetItem& item) { return item.id == itemId; });
    // Deleting can remove the page being shown: with 3 photos and page_ at 1, deleting one leaves
    // a single page and page_ becomes 0.
    page_ = std::clamp(page_, 0, pageCount() - 1);
    refresh();
}

// A photo is shown from its print copy, and all of them come at once; the original (20 MB
// from a 50 MP camera) only where no copy was stored.
void PhotoSheetPanel::fetchImages(const QList<PhotoSheetItem>& items)
{
    QList<PhotoSheetItem> withCopies;
    QStringList copyUrls;
    for (const PhotoSheetItem& item : items) {
        // Without an address there is nothing to fetch; the tile stays without a picture.
        if (!item.fileUrl || item.fileUrl->isEmpty())
            continue;
        if (const std::optional<QString> copy = PhotoSheetService::printCopyUrl(item)) {
            withCopies << item;
            copyUrls << *copy;
        } else
            waitingFetches_.append(item);
    }
    // Photos that have no print copy start now and do not wait for the copies of the others.
    fetchWaitingImages();
    if (withCopies.isEmpty())
        return;
    // Second attempt for photos whose copy did not come. Those deleted in the meantime are left
    // out.
    const auto fromOriginals = [this](const QList<PhotoSheetItem>& items) {
        for (const PhotoSheetItem& item : items)
            if (tiles_.contains(item.id))
                waitingFetches_.append(item);
        fetchWaitingImages();
    };
    // The addresses, the picture source and the pixel ratio are captured up front, so the task
    // does not touch the widget. If it fails as a whole, all of these photos go to their
    // originals.
    runAsync(
        this,
        [copyUrls, pictures = options_.pictures, ratio = devicePixelRatioF()] {
            return printCopiesForShowing(copyUrls, pictures, ratio);
        },
        [this, withCopies, fromOriginals](QList<ShownPhoto> shown) {
            QList<PhotoSheetItem> without;
            for (qsizetype i = 0; i < withCopies.size(); ++i) {
                // value() answers an empty ShownPhoto for an index past the end, so a shorter list
                // also counts as missing copies.
                if (shown.value(i).preview.isNull())
                    without << withCopies.at(i);
                else
                    showImage(withCopies.at(i).id, shown.at(i).preview, shown.at(i).thumbnail);
            }
            fromOriginals(without);
        },
        [withCopies, fromOriginals](std::exception_ptr) { fromOriginals(withCopies); });
}

// Originals a few at a time: each download holds its file (20 MB from a 50 MP camera) until
// it is decoded, and a sheet of forty must not hold them all at once, however many cores.
void PhotoSheetPanel::fetchWaitingImages()
{
    constexpr int fetchesAtOnce = 4;
    // With six waiting, four start here and the other two follow as downloads end, because both
    // outcomes below call this method again.
    while (fetching_ < fetchesAtOnce && !waitingFetches_.isEmpty()) {
        const PhotoSheetItem item = waitingFetches_.takeFirst();
        if (!tiles_.contains(item.id))
            continue; // deleted or reloaded meanwhile
        ++fetching_;
        // fileUrl can be dereferenced because fetchImages() queues only items that have one.
        runAsync(
            this,
            [url = *item.fileUrl, pictures = options_.pictures, ratio = devicePixelRatioF()] {
                const std::optional<QByteArray> bytes = pictures ? pictures->download(url) : veltaro::fetchImage(url);
                return bytes ? decodeForShowing(*bytes, ratio) : ShownPhoto{};
            },
            [this, id = item.id](ShownPhoto shown) {
                // Counted down on success and on failure alike; a missed decrement would take one
                // of the four places away for good.
                --fetching_;
                showImage(id, shown.preview, shown.thumbnail);
                fetchWaitingImages();
            },
            [this](std::exception_ptr) {
                --fetching_;
                fetchWaitingImages();
            });
    }
}

void PhotoSheetPanel::showImage(const QString& itemId, const QImage& preview, const QImage& thumbnail)
{
    // The photo may have been deleted while its picture was on the way, and a failed decode must
    // not replace a picture already shown.
    if (preview.isNull() || !tiles_.contains(itemId))
        return;
    images_.insert(itemId, preview);
    tiles_.value(itemId)->thumbnail->setPixmap(QPixmap::fromImage(thumbnail));
    refreshPreview();
}

// ---- editing ----

void PhotoSheetPanel::deletePhoto(const QString& itemId)
{
    const auto found =
        std::find_if(items_.cbegin(), items_.cend(), [&](const auto& item) { return item.id == itemId; });
    if (found == items_.cend())
        return;
    // The tile goes only after the store has removed the photo; when that fails it stays and a
    // message appears. The item is copied because items_ can change before the task runs.
    runAsync(
        this, [remove = store_.remove, item = *found] { remove(item); }, [this, itemId] { removeItem(itemId); },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("삭제"), error); });
}

void PhotoSheetPanel::pickDateFor(const QString& itemId)
{
    const QDate initial = dates_.value(itemId).value_or(Clock::instance().today());
    const std::optional<QDate> chosen = pickDate(this, initial, QDate(2020, 1, 1), QDate(2100, 1, 1));
    // The photo can disappear while the date picker is open, so its tile is looked up again.
    if (!chosen || !tiles_.contains(itemId))
        return;
    dates_.insert(itemId, *chosen);
    tiles_.value(itemId)->dateButton->setText(dateLabel(*chosen));
    // Needed here because changing the date does not touch the caption field, whose textChanged
    // would otherwise renew the preview.
    refreshPreview();
    if (!options_.captionsGoWithSave)
        saveCaption(itemId);
}

void PhotoSheetPanel::saveCaption(const QString& itemId)
{
    PhotoTile* t = tiles_.value(itemId);
    if (!t)
        return;
    // The date and the text are stored together as one caption, so a change to either writes both.
    const QString caption = writeCaption(dates_.value(itemId), t->captionField->text());
    // The panel stands outside the editor's unsaved changes, so a caption it failed to store
    // is said on a bar that stays: the text is still in its field for the editor's "저장".
    runAsync(
        this, [update = store_.updateCaption, itemId, caption] { update(itemId, caption); },
        [this, itemId, caption] {
            // Records the caption that was sent, not what the field holds now. Text typed while
            // the task ran therefore still counts as unsaved.
            if (tiles_.contains(itemId))
                storedCaptions_.insert(itemId, caption);
        },
        [this](std::exception_ptr error) { Toast::showFailure(this, QStringLiteral("사진 설명 저장"), error); });
}

// Returns a caption for each photo, changed or not. The tile is used without a test because
// addItem() and removeItem() keep a tile for each entry of items_.
QList<PhotoCaptionWrite> PhotoSheetPanel::captionWrites() const
{
    QList<PhotoCaptionWrite> captions;
    for (const PhotoSheetItem& item : std::as_const(items_))
        captions.append({item.id, writeCaption(dates_.value(item.id), tiles_.value(item.id)->captionField->text())});
    return captions;
}

// For an owner that stores the captions with its own save: call it afterwards with what was
// written, and those captions stop counting as unsaved. Passing them through writtenCaption()
// gives them the form unsavedCaptionWrites() compares with.
void PhotoSheetPanel::captionsStored(const QList<PhotoCaptionWrite>& captions)
{
    for (const PhotoCaptionWrite& caption : captions)
        if (tiles_.contains(caption.itemId))
            storedCaptions_.insert(caption.itemId, writtenCaption(caption.caption));
}

QList<PhotoCaptionWrite> PhotoSheetPanel::unsavedCaptionWrites() const
{
    QList<PhotoCaptionWrite> captions;
    for (const PhotoSheetItem& item : std::as_const(items_)) {
        const QString caption = writeCaption(dates_.value(item.id), tiles_.value(item.id)->captionField->text());
        // Typing something and then restoring the old text leaves no difference, so it is not
        // reported.
        if (caption != storedCaptions_.value(item.id))
            captions.append({item.id, caption});
    }
    return captions;
}

// The same changes as plain strings, "id:caption", which an owner can compare; the list is empty
// when nothing is unsaved.
QStringList PhotoSheetPanel::unsavedCaptions() const
{
    QStringList unsaved;
    for (const PhotoCaptionWrite& write : unsavedCaptionWrites())
        unsaved << write.itemId + QLatin1Char(':') + write.caption;
    return unsaved;
}

// Writes the captions one after another in a single task. If the second of three fails, the third
// is still written and failed receives the second's error. captionsStored() then does not run, so
// the captions that did get through also keep their earlier unsaved state.
void PhotoSheetPanel::saveAll(std::function<void()> done, std::function<void(std::exception_ptr)> failed)
{
    const QList<PhotoCaptionWrite> captions = captionWrites();
    runAsync(
        this,
        [update = store_.updateCaption, captions] {
            std::exception_ptr first;
            for (const PhotoCaptionWrite& caption : captions) {
                try {
                    update(caption.itemId, caption.caption);
                } catch (...) {
                    // A caption that failed does not stop the others.
                    if (!first)
                        first = std::current_exception();
                }
            }
            if (first)
                std::rethrow_exception(first);
        },
        [this, captions, done] {
            captionsStored(captions);
            if (done)
                done();
        },
        [failed](std::exception_ptr error) {
            if (failed)
                failed(error);
        });
}

// ---- uploads ----

void PhotoSheetPanel::pickFiles()
{
    const QStringList paths = SystemServices::instance().openFiles(this, QStringLiteral("사진 선택"), imageExtensions);
    if (paths.isEmpty())
        return;
    QList<UploadSource> sources;
    for (const QString& path : paths)
        sources.append({QFileInfo(path).fileName(), path, {}});
    startUploads(std::move(sources), false);
}

void PhotoSheetPanel::handleDrop(const QList<QUrl>& urls)
{
    if (urls.isEmpty())
        return;
    QList<UploadSource> sources;
    for (const QUrl& url : urls) {
        // An address that is not a local file is passed on as text; opening it then fails and is
        // reported like any other unreadable drop.
        const QString path = url.isLocalFile() ? url.toLocalFile() : url.toString();
        // Windows paths end at the last backslash, ours at the last slash.
        QString name = path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1);
        // "C:\photos\a.jpg" is cut to "a.jpg" by the step before, "/home/photos/a.jpg" by this
        // one.
        name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
        if (acceptsDroppedName(name))
            sources.append({name, path, {}});
    }
    startUploads(std::move(sources), true);
}

void PhotoSheetPanel::startUploads(QList<UploadSource> sources, bool reportReadFailures)
{
    // Counts batches, not files, so a second drop during an upload keeps the indicator on until
    // both are done. An empty batch is counted down again at once by uploadNext().
    ++busy_;
    refresh();
    // The queue is shared because each step's callbacks hand it to the next step, long after this
    // method has returned.
    uploadNext(std::make_shared<QList<UploadSource>>(std::move(sources)), reportReadFailures);
}

// Takes one file off the queue and calls itself again from both callbacks, so a batch uploads
// strictly in order and a failed file does not stop the rest.
void PhotoSheetPanel::uploadNext(UploadQueue queue, bool reportReadFailures)
{
    if (queue->isEmpty()) {
        --busy_;
        refresh();
        return;
    }
    const UploadSource source = queue->takeFirst();
    // Read only after the previous photo has been added: with 3 photos present the next gets 3 and
    // the one after it 4. A failed upload uses up no number.
    const int sortOrder = int(items_.size());
    runAsync(
        this,
        [upload = store_.upload, source, sortOrder] {
            const QByteArray bytes = source.bytes.isEmpty() ? readWhole(source.path) : source.bytes;
            // Comes before the upload, so a file this check refuses never reaches the store.
            requireDecodableImage(bytes, source.fileName);
            return upload(source.fileName, bytes, sortOrder);
        },
        [this, queue, reportReadFailures](PhotoSheetItem item) {
            // The tile has to exist before fetchImages() is called. The picture is then fetched
            // from the stored item, the same way as for loaded photos.
            addItem(item, std::nullopt, QString());
            refresh();
            fetchImages({item});
            uploadNext(queue, reportReadFailures);
        },
        [this, queue, reportReadFailures](std::exception_ptr error) {
            try {
                // Rethrown to sort the error by its type. Unreadable files are reported only for
                // drops, any other failure for picked files as well.
                std::rethrow_exception(error);
            } catch (const DropReadError&) {
                if (reportReadFailures)
                    Toast::showFailure(this, QStringLiteral("드롭 처리"), error);
            } catch (...) {
                Toast::showFailure(this, QStringLiteral("업로드"), error);
            }
            uploadNext(queue, reportReadFailures);
        });
}

// ---- drag and drop ----

void PhotoSheetPanel::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasUrls())
        return;
    // Qt sends the later leave and drop events only to a widget that accepted the enter event, and
    // setDragging(false) depends on them.
    event->acceptProposedAction();
    setDragging(true);
}

void PhotoSheetPanel::dragLeaveEvent(QDragLeaveEvent*) { setDragging(false); }

void PhotoSheetPanel::dropEvent(QDropEvent* event)
{
    setDragging(false);
    event->acceptProposedAction();
    handleDrop(event->mimeData()->urls());
}

void PhotoSheetPanel::setDragging(bool dragging)
{
    dragging_ = dragging;
    // Sized again on each change and raised, so that it covers the stack in full.
    overlay_->setGeometry(rect());
    overlay_->setVisible(dragging);
    overlay_->raise();
}

void PhotoSheetPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    overlay_->setGeometry(rect());
}

// ---- showing ----

void PhotoSheetPanel::refresh()
{
    stack_->setCurrentIndex(loading_ ? 0 : 1);
    header_->setText(headerText());
    busyIndicator_->setVisible(isBusy());
    refreshTiles();
    refreshPreview();
}

void PhotoSheetPanel::refreshTiles()
{
    emptyLabel_->setVisible(items_.isEmpty());
    // Numbers follow the position in items_, so deleting the second of three photos turns the
    // third into number 2.
    for (int i = 0; i < items_.size(); ++i)
        tiles_.value(items_[i].id)->number->setText(QStringLiteral("사진 %1").arg(i + 1));
}

void PhotoSheetPanel::refreshPreview()
{
    // page_ 1 shows the indexes 2 and 3; with three photos the second slot stays absent. The image
    // is null until its download has ended.
    auto slotAt = [this](int index) {
        PhotoPreviewPage::Slot slot;
        if (index >= items_.size())
            return slot;
        const QString id = items_[index].id;
        slot.present = true;
        slot.image = images_.value(id);
        // Taken from the field and not from the stored caption, so the preview follows the typing.
        slot.caption = displayCaption(dates_.value(id), tiles_.value(id)->captionField->text());
        return slot;
    };
    preview_->setContent(title_, slotAt(2 * page_), slotAt(2 * page_ + 1));
    pageLabel_->setText(pageText());
    previousButton_->setEnabled(page_ >= 1);
    nextButton_->setEnabled(page_ < pageCount() - 1);
}

} // namespace veltaro

#include "moc_photo_sheet_panel.cpp"
