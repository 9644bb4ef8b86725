/*
 * Builds two pages for a cost statement's attachments, evidence files and photos, and binds each
 * to two ledgers through a small table of service calls. The constructors fill the frame first and
 * then start loading; each loaded or uploaded record goes through append, which keeps the record
 * list and the list panel in the same order. Service calls and image work run through runAsync
 * with captured copies, and results come back to handlers that drop what no longer matches the
 * page. Uploads and deletions reach the store at once, while order and captions live in the record
 * lists until a save sends them.
 */
#include "desktop/screens/cost/cost_attachment_pages.h"

#include "desktop/desktop_router.h"
#include "desktop/screens/cost/env_cost_write_screen.h"
#include "desktop/screens/cost/safety_health_cost_write_screen.h"
#include "desktop/widgets/archive/file_type_icon.h"
#include "desktop/widgets/cost/attachment_list_panel.h"
#include "desktop/widgets/cost/step_nav.h"
#include "desktop/widgets/cost/zoom_image_view.h"
#include "desktop/widgets/kit/kit_icons.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/sites/site.h"
#include "platform/async/async.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "services/cost/cost_attachment_services.h"
#include "theme/app_colors.h"
#include "theme/theme_roles.h"
#include "widgets/busy_spinner.h"
#include "widgets/controls.h"
#include "widgets/elided_label.h"
#include "widgets/svg_icon.h"
#include "widgets/toast.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <QtMath>
#include <stdexcept>

namespace veltaro {

namespace {
constexpr double kPreviewDpi = 120;
// Logical pixels; multiplied by the device pixel ratio before decoding, so the thumbnail stays
// sharp on dense screens.
constexpr int kThumbSide = 48;
// A sheet photo is drawn at most about this wide; a little more keeps it sharp.
constexpr int kSheetPhotoEdge = 640;

// The values are the indexes of previewStack_, so they must follow the order in which
// CostProofPage::buildPreview adds its widgets: notice 0, spinner 1, picture 2, PDF 3.
enum PreviewPage { noticeShown, busyShown, pictureShown, pdfShown };

// Returned without a parent; the row layout it is added to gives it one.
QToolButton* binButton()
{
    auto* bin = new QToolButton;
    bin->setIcon(kitIcon(KitIcon::bin, AppColors::error, 20));
    bin->setFixedSize(32, 32);
    bin->setAutoRaise(true);
    bin->setToolTip(QStringLiteral("삭제"));
    bin->setCursor(Qt::PointingHandCursor);
    return bin;
}

// The evidence PDF behind a stored public address, as page images. Only web addresses are
// fetched: the address is stored data.
QList<QByteArray> rasterisedPages(const QString& url)
{
    // Strict parsing rejects malformed text instead of repairing it, and trimming first keeps
    // stray blanks around a stored address from failing it.
    const QUrl target(url.trimmed(), QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    if (!target.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw std::runtime_error("not a web address");
    return pdf::PdfRasterizer::toPngPages(HttpClient::get(target).body, kPreviewDpi);
}

// Runs inside the background part of fetchImages, so it paints on a QImage and not on a QPixmap,
// which belongs to the GUI thread. Bytes that do not decode give a null image, which the caller
// takes as nothing to show.
QImage roundedThumbnail(const QByteArray& encoded, double ratio)
{
    // Rounded up so the picture is never smaller than its box: at ratio 1.5 the side is 72 pixels,
    // at 1.1 it is 53 rather than 52.8.
    const int side = qCeil(kThumbSide * ratio);
    const QImage square = decodeSquareThumbnail(encoded, side);
    if (square.isNull())
        return {};
    // The corners need an alpha channel, and a new QImage holds undefined pixels until it is
    // filled.
    QImage rounded(square.size(), QImage::Format_ARGB32_Premultiplied);
    rounded.fill(Qt::transparent);
    QPainter painter(&rounded);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rounded.rect()), 6 * ratio, 6 * ratio);
    painter.setClipPath(clip);
    painter.drawImage(0, 0, square);
    painter.end();
    // Set only after painting: a painter on an image that already has a ratio would scale its
    // coordinates, and the clip and radius above are in raw pixels.
    rounded.setDevicePixelRatio(ratio);
    return rounded;
}

// Gives back a copy, so the record stays usable after the list changes. The click handlers look
// records up by id at click time because a row outlives reordering and, for photos, caption edits
// made after it was built.
template <typename Record>
std::optional<Record> findById(const QList<Record>& records, const QString& id)
{
    for (const Record& record : records)
        if (record.id == id)
            return record;
    return std::nullopt;
}

// Adapts the static functions of one service to the table the pages use, so the pages need no
// template parameter for the service. The service must offer list, upload, remove and reorder with
// matching arguments.
template <typename Service, typename Record>
CostAttachmentCalls<Record> callsOf()
{
    CostAttachmentCalls<Record> calls{
        .list = [](const QString& id) { return Service::list(id); },
        .upload = [](const QString& id, const QString& name, const QByteArray& bytes,
                     int sortOrder) { return Service::upload(id, name, bytes, sortOrder); },
        .remove = [](const Record& record) { Service::remove(record); },
        .reorder = [](const QStringList& ids) { Service::reorder(ids); },
        .updateCaption = {},
    };
    // Decided at compile time, so a service for proofs needs no updateCaption. For proofs the
    // function stays empty, and calling an empty std::function throws.
    if constexpr (std::is_same_v<Record, CostPhoto>)
        calls.updateCaption = [](const QString& id, const QString& caption) { Service::updateCaption(id, caption); };
    return calls;
}
} // namespace

CostFileKind costFileKindOf(const QString& fileName)
{
    // Tested before the picture check, so a name such as Scan.PDF is a pdf whatever namesImageFile
    // says. The name alone decides; the content is not looked at.
    if (fileName.toLower().endsWith(QStringLiteral(".pdf")))
        return CostFileKind::pdf;
    return namesImageFile(fileName) ? CostFileKind::picture : CostFileKind::plain;
}

// ---- CostAttachmentPage ----

CostAttachmentPage::CostAttachmentPage(CostLedger ledger, int pageIndex, QString id, QWidget* parent)
    : DocEditor(
        Site{}, id,
        [this] {
            // The base is constructed before ledger_ and id_ exist, so this may run only after
            // construction. It reads both members through this at call time, and the base receives
            // a copy of id because the parameter is moved into id_ afterwards.
            if (DesktopRouter* router = DesktopRouter::of(this))
                router->go(ledger_.pageAddress(id_, 0));
        },
        parent),
      ledger_(std::move(ledger)), id_(std::move(id)), pageIndex_(pageIndex)
{
    writesTo(ledger_.table);
}

// The preview is passed in finished, so each buildPreview runs while panel_ is still null and must
// not touch the panel. Rows can be built only after this call has set panel_, which is why both
// constructors start loading after it.
void CostAttachmentPage::buildPage(const QString& heading, QWidget* preview, AttachmentListPanel* panel, int panelWidth,
                                   std::function<void()> onSave)
{
    panel_ = panel;
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(16, 12, 16, 8);
    column->setSpacing(8);
    column->addWidget(buildHeader(heading, {}, std::move(onSave)));
    auto* body = new QHBoxLayout;
    body->setContentsMargins(24, 24, 24, 8);
    body->setSpacing(16);
    body->addWidget(preview, 1);
    panel->setFixedWidth(panelWidth);
    body->addWidget(panel);
    column->addLayout(body, 1);
    nav_ = new ShcPageNav(
        pageIndex_, [this](int index) { goSection(index); }, ledger_.pageLabels);
    column->addWidget(nav_);
    setContent(page);
}

// Indexes count from 0, so the four pages are 0 to 3, with the proof page at 2 and the photo page
// at 3. The current page and anything outside that range are ignored, as is a call when no router
// is found.
void CostAttachmentPage::goSection(int index)
{
    if (index == pageIndex_ || index < 0 || index > 3)
        return;
    if (DesktopRouter* router = DesktopRouter::of(this))
        router->go(ledger_.pageAddress(id_, index));
}

void CostAttachmentPage::sayFailure(const QString& action, std::exception_ptr error)
{
    Toast::showFailure(this, action, error);
}

// ---- CostProofPage ----

CostProofPage::CostProofPage(CostLedger ledger, CostAttachmentCalls<CostProof> calls, QString id, QWidget* parent)
    : CostAttachmentPage(std::move(ledger), 2, std::move(id), parent), calls_(std::move(calls))
{
    // The panel knows nothing of the record type: what upload returns travels through std::any to
    // uploaded. Both must name exactly the same type, since any_cast throws on a mismatch.
    auto* panel = new AttachmentListPanel(
        {.addLabel = QStringLiteral("파일"),
         .hintIcon = QStringLiteral("cloud_upload"),
         .hintFirst = QStringLiteral("파일을 끌어다 놓거나"),
         .hintSecond = QStringLiteral("아래 [+ 파일]로 첨부"),
         .dialogTitle = QStringLiteral("증빙서류 선택"),
         .dialogExtensions = QStringList{QStringLiteral("pdf")} + imageFileExtensions(),
         .upload = [upload = calls_.upload, statementId = id_](const QString& name, const QByteArray& bytes,
                                                               int sortOrder) -> std::any {
             // Works on copies of the call and the statement id and does not use the page itself,
             // so it can run away from the GUI thread.
             return upload(statementId, name, bytes, sortOrder);
         },
         .uploaded =
             [this](const std::any& stored) {
                 // The file is appended before it is selected, because selection looks it up in
                 // files_ by id and highlights its row.
                 const CostProof file = std::any_cast<CostProof>(stored);
                 append(file);
                 selectFile(file);
             }});
    // Mirrors a drag in the panel. saveOrder reads the order from files_, so a move missed here
    // would not be saved.
    connect(panel, &AttachmentListPanel::rowMoved, this, [this](int from, int to) { files_.move(from, to); });
    buildPage(QStringLiteral("증빙서류"), buildPreview(), panel, 340, [this] { saveOrder(); });
    // The loader captures copies and only the second function touches the page. With no files
    // nothing is selected, and the notice set by buildPreview stays.
    loadOnOpen<QList<CostProof>>([list = calls_.list, id = id_] { return list(id); },
                                 [this](QList<CostProof> files) {
                                     for (const CostProof& file : files)
                                         append(file);
                                     if (!files_.isEmpty())
                                         selectFile(files_.first());
                                 });
}

QWidget* CostProofPage::buildPreview()
{
    auto* box = new QFrame;
    setRole(box, "costPreview");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    previewStack_ = new QStackedWidget;

    auto* notice = new QWidget;
    auto* noticeColumn = new QVBoxLayout(notice);
    noticeColumn->addStretch(1);
    noticeIcon_ = new QLabel;
    noticeIcon_->setAlignment(Qt::AlignCenter);
    noticeColumn->addWidget(noticeIcon_);
    noticeText_ = styledLabel(QString(), "costHint");
    noticeText_->setAlignment(Qt::AlignCenter);
    noticeText_->setWordWrap(true);
    noticeColumn->addWidget(noticeText_);
    noticeColumn->addStretch(1);
    previewStack_->addWidget(notice);

    auto* busy = new QWidget;
    auto* busyColumn = new QVBoxLayout(busy);
    busyColumn->addWidget(new BusySpinner(AppColors::primary, 32), 0, Qt::AlignCenter);
    previewStack_->addWidget(busy);

    picture_ = new ZoomImageView;
    previewStack_->addWidget(picture_);

    auto* pdf = new QWidget;
    auto* pdfColumn = new QVBoxLayout(pdf);
    pdfColumn->setContentsMargins(0, 0, 0, 0);
    pdfPageLabel_ = new QLabel;
    pdfPageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    auto* pageHost = new QWidget;
    auto* pageColumn = new QVBoxLayout(pageHost);
    pageColumn->setContentsMargins(16, 16, 16, 16);
    pageColumn->addWidget(pdfPageLabel_);
    pageColumn->addStretch(1);
    pdfScroll_ = plainScrollArea(pageHost);
    pdfScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The page image is scaled to the viewport's width, so the filter has to hear of its resizes.
    pdfScroll_->viewport()->installEventFilter(this);
    pdfColumn->addWidget(pdfScroll_, 1);
    pdfNav_ = new StepNav([this](int index) { showPdfPage(index); });
    pdfColumn->addWidget(pdfNav_);
    previewStack_->addWidget(pdf);

    column->addWidget(previewStack_);
    // Must come last, since it uses the stack, the notice labels, the page label and the navigator
    // created above. With no file selected it shows the hint to choose one.
    refreshPreview();
    return box;
}

// Gives the row no role of its own: refreshRows does that. Both places that append proofs go on to
// selectFile, which calls it.
QWidget* CostProofPage::buildRow(const CostProof& file)
{
    auto* row = new QFrame;
    // Lets eventFilter tell which file a clicked row stands for; watched objects without this
    // property yield an empty id and are passed over.
    row->setProperty("fileId", file.id);
    row->setCursor(Qt::PointingHandCursor);
    row->installEventFilter(this);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(10, 8, 6, 8);
    line->setSpacing(8);
    auto* icon = new QLabel;
    const CostFileKind kind = costFileKindOf(file.fileName);
    icon->setPixmap(fileKindPixmap(kind == CostFileKind::pdf       ? FileKind::pdf
                                   : kind == CostFileKind::picture ? FileKind::image
                                                                   : FileKind::other,
                                   AppColors::primary, 22));
    line->addWidget(icon);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* name = new ElidedLabel(file.fileName);
    setRole(name, "costFileName");
    texts->addWidget(name);
    texts->addWidget(styledLabel(formatSizeWholeKb(file.fileSize), "costFileSize"));
    line->addLayout(texts, 1);
    QToolButton* bin = binButton();
    // Captures the id and looks the record up on click; if the file has left files_ by then,
    // nothing happens.
    connect(bin, &QToolButton::clicked, this, [this, id = file.id] {
        if (const std::optional<CostProof> found = findById(files_, id))
            deleteFile(*found);
    });
    line->addWidget(bin);
    line->addWidget(panel_->dragHandle(file.id));
    return row;
}

// Serves two kinds of watched object: the PDF viewport, whose resize redraws the current page at
// the new width, and the file rows, where a mouse release selects. Events are passed on to the
// base in either case. The bin button accepts its own mouse events, so pressing it does not also
// select the row.
bool CostProofPage::eventFilter(QObject* watched, QEvent* event)
{
    if (pdfScroll_ && watched == pdfScroll_->viewport() && event->type() == QEvent::Resize && !pdfPages_.isEmpty())
        showPdfPage(pdfPage_);
    const QString id = watched->property("fileId").toString();
    if (!id.isEmpty() && event->type() == QEvent::MouseButtonRelease)
        if (const std::optional<CostProof> found = findById(files_, id))
            selectFile(*found);
    return CostAttachmentPage::eventFilter(watched, event);
}

QWidget* CostProofPage::rowOf(const QString& id) const { return panel_->row(id); }

// Keeps files_ and the panel rows in step: the same record goes to the end of both.
void CostProofPage::append(const CostProof& file)
{
    files_.append(file);
    panel_->appendRow(file.id, buildRow(file));
}

// Clears all state of the previous file before loading starts, so none of its pages, errors or
// picture can show under the new one. Setting selectedId_ first also makes results still under way
// for another file fail their id check. Selecting the same file again loads it again.
void CostProofPage::selectFile(const CostProof& file)
{
    selectedId_ = file.id;
    pdfPages_.clear();
    pdfPage_ = 0;
    previewError_.reset();
    picture_->setImage({});
    const CostFileKind kind = costFileKindOf(file.fileName);
    // The loading flags are raised before refreshPreview so that the spinner appears at once,
    // instead of the notice for a PDF without pages or an empty picture.
    rasterising_ = kind == CostFileKind::pdf;
    pictureLoading_ = kind == CostFileKind::picture;
    pictureBroken_ = false;
    refreshRows();
    refreshPreview();
    if (kind == CostFileKind::pdf)
        rasterise(file);
    else if (kind == CostFileKind::picture)
        loadPicture(file);
}

void CostProofPage::rasterise(const CostProof& file)
{
    // Runs are never cancelled: only the one of the file still selected shows its pages.
    runAsync(
        this, [url = file.fileUrl] { return rasterisedPages(url); },
        [this, id = file.id](QList<QByteArray> pages) {
            if (selectedId_ != id)
                return;
            // The pages and the flag are set before refreshPreview, which reads both to choose
            // between spinner, notice and page. Only then does showPdfPage draw the first page; a
            // PDF with no pages stops at the notice.
            pdfPages_ = std::move(pages);
            rasterising_ = false;
            refreshPreview();
            if (!pdfPages_.isEmpty())
                showPdfPage(0);
        },
        [this, id = file.id](std::exception_ptr) {
            if (selectedId_ != id)
                return;
            rasterising_ = false;
            previewError_ = QStringLiteral("PDF 미리보기를 불러오지 못했습니다");
            refreshPreview();
        });
}

// Works like rasterise, but a missing image can arrive in two ways: a null image from a fetch or
// decode that gave nothing, or an exception. Both set pictureBroken_ and lead to the same notice.
void CostProofPage::loadPicture(const CostProof& file)
{
    // Decodes to twice the visible pixels so that zooming in has detail to show. A 900 by 300 view
    // at ratio 1 is first raised to 900 by 400, giving a limit of 1800 by 800. Widget size and
    // ratio are read here, before the background work starts.
    const QSize shown = previewStack_->size().expandedTo(QSize(400, 400)) * devicePixelRatioF() * 2;
    runAsync(
        this,
        [url = file.fileUrl, shown] {
            const std::optional<QByteArray> bytes = fetchImage(url);
            return bytes ? decodeToFit(*bytes, shown) : QImage();
        },
        [this, id = file.id](QImage image) {
            if (selectedId_ != id)
                return;
            pictureLoading_ = false;
            pictureBroken_ = image.isNull();
            picture_->setImage(image);
            refreshPreview();
        },
        [this, id = file.id](std::exception_ptr) {
            if (selectedId_ != id)
                return;
            pictureLoading_ = false;
            pictureBroken_ = true;
            refreshPreview();
        });
}

// Decodes and scales one page in the background. It is called by the navigator, after rasterising
// and on each viewport resize. An index outside the pages is ignored, so it does nothing while
// pdfPages_ is empty.
void CostProofPage::showPdfPage(int index)
{
    if (index < 0 || index >= pdfPages_.size())
        return;
    pdfPage_ = index;
    pdfNav_->showStep(index, int(pdfPages_.size()));
    // The 32 is the left and right margin of 16 around the page; the floor of 100 keeps the
    // scaling valid while the viewport is still tiny or unlaid.
    const int width = std::max(100, pdfScroll_->viewport()->width() - 32);
    const double ratio = devicePixelRatioF();
    runAsync(
        this,
        [png = pdfPages_[index], width, ratio] {
            QImage page = QImage::fromData(png, "PNG");
            if (page.isNull())
                return page;
            // Scaled to device pixels and then tagged with the ratio, so the label shows it at the
            // logical width: 600 at ratio 1.5 becomes 900 pixels drawn across 600.
            page = page.scaledToWidth(qCeil(width * ratio), Qt::SmoothTransformation);
            page.setDevicePixelRatio(ratio);
            return page;
        },
        [this, index, id = selectedId_](QImage page) {
            // The index is checked as well as the file, because quick paging can let an earlier
            // page finish after a later one.
            if (selectedId_ != id || pdfPage_ != index)
                return;
            pdfPageLabel_->setPixmap(QPixmap::fromImage(page));
            pdfScroll_->verticalScrollBar()->setValue(0);
        },
        [](std::exception_ptr) {});
}

// Derives the text from the current state and changes nothing, so refreshPreview can call it at
// any time. An empty result means that the file is shown or still loading.
QString CostProofPage::previewNotice() const
{
    const std::optional<CostProof> file = selectedId_ ? findById(files_, *selectedId_) : std::nullopt;
    if (!file)
        return QStringLiteral("우측에서 파일을 선택하면\n여기에 미리보기가 표시됩니다");
    switch (costFileKindOf(file->fileName)) {
    case CostFileKind::pdf:
        if (rasterising_)
            return {};
        // Checked before the page count, because a failed run also leaves pdfPages_ empty and
        // would otherwise read as a PDF without pages.
        if (previewError_)
            return *previewError_;
        return pdfPages_.isEmpty() ? QStringLiteral("표시할 페이지가 없습니다") : QString();
    case CostFileKind::picture: return pictureBroken_ ? QStringLiteral("이미지를 불러오지 못했습니다") : QString();
    case CostFileKind::plain: break;
    }
    return QStringLiteral("미리보기를 지원하지 않는 형식입니다");
}

// Brings the stack, notice and navigator in line with the state fields; code that changes those
// fields calls it afterwards. It does not draw a PDF page itself, which is left to showPdfPage.
void CostProofPage::refreshPreview()
{
    const std::optional<CostProof> file = selectedId_ ? findById(files_, *selectedId_) : std::nullopt;
    const CostFileKind kind = file ? costFileKindOf(file->fileName) : CostFileKind::plain;
    const QString notice = previewNotice();
    noticeText_->setText(notice);
    noticeIcon_->setVisible(file && kind == CostFileKind::plain);
    if (file && kind == CostFileKind::plain)
        noticeIcon_->setPixmap(fileKindPixmap(FileKind::other, AppColors::hint, 48));
    // The spinner is tested first because previewNotice is also empty during loading, which would
    // otherwise fall through to an empty picture or PDF page.
    if (file && (rasterising_ || (kind == CostFileKind::picture && pictureLoading_)))
        previewStack_->setCurrentIndex(busyShown);
    else if (!notice.isEmpty())
        previewStack_->setCurrentIndex(noticeShown);
    else
        previewStack_->setCurrentIndex(kind == CostFileKind::pdf ? pdfShown : pictureShown);
    pdfNav_->setVisible(pdfPages_.size() > 1);
    if (pdfPages_.isEmpty())
        pdfPageLabel_->clear();
}

void CostProofPage::refreshRows()
{
    for (const CostProof& file : std::as_const(files_))
        if (QWidget* row = panel_->row(file.id))
            setRole(row, file.id == selectedId_ ? "costFileRowSelected" : "costFileRow");
}

// The file leaves the list only after the store has removed it; on failure the page stays as it
// was and a toast tells of it.
void CostProofPage::deleteFile(const CostProof& file)
{
    runAsync(
        this, [remove = calls_.remove, file] { remove(file); },
        [this, id = file.id] {
            files_.removeIf([&](const CostProof& f) { return f.id == id; });
            panel_->removeRow(id);
            // With the selection reset, a preview still loading for the deleted file fails its id
            // check and is dropped.
            if (selectedId_ == id) {
                selectedId_.reset();
                pdfPages_.clear();
            }
            // Moves to the first remaining file only if the selected one was deleted. Deleting
            // another file keeps the current selection.
            if (!selectedId_ && !files_.isEmpty())
                selectFile(files_.first());
            else
                refreshPreview();
        },
        [this](std::exception_ptr error) { sayFailure(QStringLiteral("삭제"), error); });
}

void CostProofPage::saveOrder()
{
    QStringList ids;
    // The ids are gathered now, so later drags do not alter a save already under way. Their order
    // in the list is the order sent to the store.
    for (const CostProof& file : std::as_const(files_))
        ids.append(file.id);
    save([reorder = calls_.reorder, ids](DocumentId&) { reorder(ids); },
         [this] { Toast::show(this, QStringLiteral("저장되었습니다")); });
}

// ---- CostPhotoPage ----

CostPhotoPage::CostPhotoPage(CostLedger ledger, QString sheetTitle, CostAttachmentCalls<CostPhoto> calls, QString id,
                             QWidget* parent)
    : CostAttachmentPage(std::move(ledger), 3, std::move(id), parent), sheetTitle_(std::move(sheetTitle)),
      calls_(std::move(calls))
{
    auto* panel = new AttachmentListPanel(
        {.addLabel = QStringLiteral("사진"),
         .hintIcon = QStringLiteral("add_photo"),
         .hintFirst = QStringLiteral("사진을 끌어다 놓거나"),
         .hintSecond = QStringLiteral("아래 [+ 사진]으로 추가"),
         .dialogTitle = QStringLiteral("사진 선택"),
         .dialogExtensions = PhotoSheetPanel::imageExtensions,
         .upload = [upload = calls_.upload, statementId = id_](const QString& name, const QByteArray& bytes,
                                                               int sortOrder) -> std::any {
             return upload(statementId, name, bytes, sortOrder);
         },
         .uploaded =
             [this](const std::any& stored) {
                 append(std::any_cast<CostPhoto>(stored));
                 refreshSheet();
             }});
    // A move changes both the row numbers and which photos share a sheet, so both are refreshed.
    // The list must move first, since both read photos_.
    connect(panel, &AttachmentListPanel::rowMoved, this, [this](int from, int to) {
        photos_.move(from, to);
        refreshNumbers();
        refreshSheet();
    });
    buildPage(QStringLiteral("사진대지"), buildPreview(), panel, 360, [this] { saveAll(); });
    loadOnOpen<QList<CostPhoto>>([list = calls_.list, id = id_] { return list(id); },
                                 [this](QList<CostPhoto> photos) {
                                     for (const CostPhoto& photo : photos)
                                         append(photo);
                                     // append does not redraw the sheet itself, so one refresh
                                     // after the loop covers the whole list.
                                     refreshSheet();
                                 });
}

// Rounds up to whole sheets: 4 photos give 5 / 2 = 2 sheets and 5 give 3. No photos still count as
// one sheet, so that sheet 0 is valid on an empty page.
int CostPhotoPage::sheetCountFor(int photos) { return photos == 0 ? 1 : (photos + 1) / 2; }
int CostPhotoPage::sheetCount() const { return sheetCountFor(int(photos_.size())); }

QWidget* CostPhotoPage::buildPreview()
{
    auto* box = new QFrame;
    setRole(box, "costPreview");
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto* host = new QWidget;
    auto* hostColumn = new QVBoxLayout(host);
    hostColumn->setContentsMargins(20, 20, 20, 20);
    sheetView_ = new PhotoPreviewPage;
    hostColumn->addWidget(sheetView_, 0, Qt::AlignHCenter | Qt::AlignTop);
    hostColumn->addStretch(1);
    sheetScroll_ = plainScrollArea(host);
    sheetScroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    sheetScroll_->viewport()->installEventFilter(this);
    column->addWidget(sheetScroll_, 1);
    sheetNav_ = new StepNav([this](int index) { showSheet(index); });
    column->addWidget(sheetNav_);
    // Draws the first, empty sheet; it needs both sheetView_ and sheetNav_, so it comes after they
    // are created.
    refreshSheet();
    return box;
}

bool CostPhotoPage::eventFilter(QObject* watched, QEvent* event)
{
    if (sheetScroll_ && watched == sheetScroll_->viewport() && event->type() == QEvent::Resize)
        fitSheet();
    return CostAttachmentPage::eventFilter(watched, event);
}

void CostPhotoPage::fitSheet()
{
    // The 40 is the host's left and right margin of 20. The height follows from the A4 sides of
    // 210 by 297 mm: a viewport of 740 gives a sheet of 700 by 990, and the floor gives 210 by
    // 297.
    const int width = std::max(210, sheetScroll_->viewport()->width() - 40);
    sheetView_->setFixedSize(width, qRound(width * 297.0 / 210.0));
}

QWidget* CostPhotoPage::buildRow(const CostPhoto& photo)
{
    auto* row = new QFrame;
    setRole(row, "costFileRow");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(8, 8, 6, 8);
    line->setSpacing(8);
    auto* thumb = new QLabel;
    // The names thumb_, number_ and cap_ plus the photo id are how thumbnail, numberLabel and
    // captionField find these widgets again; a change here must be made there too.
    thumb->setObjectName(QStringLiteral("thumb_") + photo.id);
    thumb->setFixedSize(kThumbSide, kThumbSide);
    thumb->setAlignment(Qt::AlignCenter);
    setRole(thumb, "costThumbEmpty");
    thumb->setPixmap(svgPixmap(QStringLiteral("photo"), AppColors::hint, 20));
    line->addWidget(thumb, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* number = new ElidedLabel;
    number->setObjectName(QStringLiteral("number_") + photo.id);
    setRole(number, "costFileSize");
    texts->addWidget(number);
    auto* caption = new QLineEdit(photo.caption.value_or(QString()));
    caption->setObjectName(QStringLiteral("cap_") + photo.id);
    caption->setPlaceholderText(QStringLiteral("날짜 - 내용"));
    setRole(caption, "costCaption");
    PhotoSheetPanel::limitCaption(caption);
    // Connected after the field has its stored text, so only later changes reach setCaption. Each
    // of them redraws the sheet preview as it is typed.
    connect(caption, &QLineEdit::textChanged, this,
            [this, id = photo.id](const QString& text) { setCaption(id, text); });
    texts->addWidget(caption);
    line->addLayout(texts, 1);
    line->addWidget(panel_->dragHandle(photo.id), 0, Qt::AlignTop);
    QToolButton* bin = binButton();
    connect(bin, &QToolButton::clicked, this, [this, id = photo.id] {
        if (const std::optional<CostPhoto> found = findById(photos_, id))
            deletePhoto(*found);
    });
    line->addWidget(bin, 0, Qt::AlignTop);
    return row;
}

// Null when the panel has no row for the id, as after a deletion; the same holds for numberLabel
// and thumbnail.
QLineEdit* CostPhotoPage::captionField(const QString& id) const
{
    QWidget* row = panel_->row(id);
    return row ? row->findChild<QLineEdit*>(QStringLiteral("cap_") + id) : nullptr;
}

QLabel* CostPhotoPage::numberLabel(const QString& id) const
{
    QWidget* row = panel_->row(id);
    return row ? row->findChild<QLabel*>(QStringLiteral("number_") + id) : nullptr;
}

QLabel* CostPhotoPage::thumbnail(const QString& id) const
{
    QWidget* row = panel_->row(id);
    return row ? row->findChild<QLabel*>(QStringLiteral("thumb_") + id) : nullptr;
}

// The row must be in the panel before the last two calls, since refreshNumbers and the handler of
// fetchImages find their labels through it.
void CostPhotoPage::append(const CostPhoto& photo)
{
    photos_.append(photo);
    panel_->appendRow(photo.id, buildRow(photo));
    refreshNumbers();
    fetchImages(photo);
}

// Makes two images from one download: the small rounded one for the row and a larger one for the
// sheet. Until they arrive, or if fetching fails, the row keeps its placeholder icon and the sheet
// slot has a null image.
void CostPhotoPage::fetchImages(const CostPhoto& photo)
{
    struct Shown {
        QImage thumbnail;
        QImage sheet;
    };
    runAsync(
        this,
        [url = photo.fileUrl, ratio = devicePixelRatioF()] {
            const std::optional<QByteArray> bytes = fetchImage(url);
            if (!bytes)
                return Shown{};
            // Bounds the sheet picture in device pixels: at ratio 1.5 the edge is 960.
            const int edge = qCeil(kSheetPhotoEdge * ratio);
            return Shown{roundedThumbnail(*bytes, ratio), decodeToFit(*bytes, QSize(edge, edge))};
        },
        [this, id = photo.id](Shown shown) {
            QLabel* thumb = thumbnail(id);
            // A photo deleted during the download has no row any more; stopping here also keeps
            // its image from being put back into images_ after deletePhoto took it out.
            if (!thumb || shown.thumbnail.isNull())
                return;
            setRole(thumb, "costThumb");
            thumb->setPixmap(QPixmap::fromImage(shown.thumbnail));
            images_.insert(id, shown.sheet);
            refreshSheet();
        },
        [](std::exception_ptr) {});
}

// Changes only the record in photos_; the store gets the caption when saveAll runs.
void CostPhotoPage::setCaption(const QString& id, const QString& text)
{
    for (CostPhoto& photo : photos_)
        if (photo.id == id)
            photo = photo.copyWith(text);
    refreshSheet();
}

// Numbers follow the position in photos_, counted from 1, so this runs after each append, move or
// deletion.
void CostPhotoPage::refreshNumbers()
{
    for (int i = 0; i < photos_.size(); ++i)
        if (auto* number = static_cast<ElidedLabel*>(numberLabel(photos_[i].id)))
            number->setFullText(QString::number(i + 1) + QStringLiteral(". ") + photos_[i].fileName);
}

void CostPhotoPage::showSheet(int index)
{
    if (index < 0 || index >= sheetCount())
        return;
    sheet_ = index;
    refreshSheet();
}

// Redraws the current sheet from photos_, images_ and sheet_. sheet_ must already be below
// sheetCount(), which showSheet checks and deletePhoto restores.
void CostPhotoPage::refreshSheet()
{
    if (!sheetView_)
        return;
    const auto slotOf = [this](int index) {
        PhotoPreviewPage::Slot slot;
        // Past the last photo the slot keeps its default values. With 3 photos, sheet 1 asks for
        // indexes 2 and 3, and the second of them ends here.
        if (index >= photos_.size())
            return slot;
        const CostPhoto& photo = photos_[index];
        const QString caption = photo.caption.value_or(QString()).trimmed();
        slot.present = true;
        slot.image = images_.value(photo.id);
        // A caption that is missing or only blanks shows a hint text instead, flagged so that the
        // preview can tell it from typed text. The hint is not written to the record.
        slot.caption = caption.isEmpty() ? QStringLiteral("내용 미입력") : caption;
        slot.captionIsHint = caption.isEmpty();
        return slot;
    };
    sheetView_->setContent(sheetTitle_, slotOf(sheet_ * 2), slotOf(sheet_ * 2 + 1));
    sheetNav_->showStep(sheet_, sheetCount());
    sheetNav_->setVisible(sheetCount() > 1);
}

void CostPhotoPage::deletePhoto(const CostPhoto& photo)
{
    runAsync(
        this, [remove = calls_.remove, photo] { remove(photo); },
        [this, id = photo.id] {
            photos_.removeIf([&](const CostPhoto& p) { return p.id == id; });
            images_.remove(id);
            panel_->removeRow(id);
            // Steps back when the last sheet has vanished: with 3 photos and sheet 1 shown, a
            // deletion leaves 2 photos on one sheet, so sheet_ becomes 0. This must precede
            // refreshSheet, which does not check the range.
            if (sheet_ >= sheetCount())
                sheet_ = sheetCount() - 1;
            refreshNumbers();
            refreshSheet();
        },
        [this](std::exception_ptr error) { sayFailure(QStringLiteral("삭제"), error); });
}

// Sends the order first and then one call for each caption, changed or not. Ids and captions are
// copied beforehand, so typing during the save does not affect it. A call that throws ends the
// run, with the calls before it already made.
void CostPhotoPage::saveAll()
{
    QList<std::pair<QString, QString>> captions;
    QStringList ids;
    for (const CostPhoto& photo : std::as_const(photos_)) {
        ids.append(photo.id);
        // A photo without a caption is sent with an empty string, since updateCaption takes a
        // plain QString.
        captions.append({photo.id, photo.caption.value_or(QString())});
    }
    save(
        [reorder = calls_.reorder, updateCaption = calls_.updateCaption, ids, captions](DocumentId&) {
            reorder(ids);
            for (const auto& [id, caption] : captions)
                updateCaption(id, caption);
        },
        [this] { Toast::show(this, QStringLiteral("저장되었습니다")); });
}

// ---- the two ledgers ----

SafetyHealthCostProofScreen::SafetyHealthCostProofScreen(QString id, QWidget* parent)
    : CostProofPage(SafetyHealthCostWriteScreen::ledger(), callsOf<SafetyHealthCostProofService, CostProof>(),
                    std::move(id), parent)
{
}

// The proof screens differ only in the ledger and the service they pass; all behaviour sits in
// CostProofPage, so a change there reaches both.
EnvCostProofScreen::EnvCostProofScreen(QString id, QWidget* parent)
    : CostProofPage(EnvCostWriteScreen::ledger(), callsOf<EnvCostProofService, CostProof>(), std::move(id), parent)
{
}

// The photo screens follow the same pattern and add the title that refreshSheet puts on each
// sheet.
SafetyHealthCostPhotoScreen::SafetyHealthCostPhotoScreen(QString id, QWidget* parent)
    : CostPhotoPage(SafetyHealthCostWriteScreen::ledger(), QStringLiteral("산업안전보건관리비 사진대지"),
                    callsOf<SafetyHealthCostPhotoService, CostPhoto>(), std::move(id), parent)
{
}

EnvCostPhotoScreen::EnvCostPhotoScreen(QString id, QWidget* parent)
    : CostPhotoPage(EnvCostWriteScreen::ledger(), QStringLiteral("환경관리비 사진대지"),
                    callsOf<EnvCostPhotoService, CostPhoto>(), std::move(id), parent)
{
}

} // namespace veltaro

#include "moc_cost_attachment_pages.cpp"
