/*
 * Shows PDF bytes in a modal preview dialog, in a full-screen viewer, or through another
 * application by way of a temporary copy. Both views work alike: a renderer opens the bytes and
 * reports the page sizes, the view asks it for the pages around its current position, and each
 * image that comes back is checked against that position before it is kept. PdfPagesView derives
 * its position from the scroll bar, FullscreenPdfViewer from a page index. Signals must be
 * connected before the renderer's open() is called, and images far from the position are dropped
 * on every move.
 */
#include "widgets/pdf_preview_dialog.h"

#include "theme/theme_roles.h"
#include "widgets/controls.h"

#include "widgets/elided_label.h"
#include "widgets/print_output.h"
#include "widgets/svg_icon.h"

#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "platform/system/system_services.h"
#include "theme/app_colors.h"
#include "widgets/toast.h"

#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollBar>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace veltaro {

namespace {

// A white icon button for the dark and green bars.
QToolButton* barButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    QToolButton* button = iconButton(svgIcon(icon, Qt::white, 22), tooltip, {}, 22);
    button->setParent(parent);
    setRole(button, "onDarkButton");
    return button;
}

} // namespace

QString temporaryPdfName(const QString& fileName)
{
    // The name is cleaned first, so the ending is tested on the name really used: "plan.PDF" stays
    // as it is, "plan" becomes "plan.pdf".
    QString name = cleanFileName(fileName);
    if (!name.toLower().endsWith(QStringLiteral(".pdf")))
        name += QStringLiteral(".pdf");
    return name;
}

void openExternally(QWidget* dialog, const QByteArray& bytes, const QString& fileName)
{
    // The guarded pointer turns null if the dialog is destroyed, so a late failure is dropped
    // instead of being shown on a dead widget. A null or hidden dialog also means no toast.
    QPointer<QWidget> alive(dialog);
    const auto toast = [&](const QString& reason) {
        if (alive && alive->isVisible())
            Toast::show(alive, QStringLiteral("열기 실패: ") + reason);
    };
    // Everything that may throw, from finding the folder to writing the copy, stays inside the
    // try, so a std::exception becomes a toast and does not escape into the event loop.
    try {
        SystemServices& system = SystemServices::instance();
        const QString path = pathInsideFolder(system.tempFolder(), temporaryPdfName(fileName));
        writeFileReplacing(path, bytes);
        if (!system.openExternally(QUrl::fromLocalFile(path)))
            toast(QStringLiteral("이 파일을 열 수 있는 앱을 찾지 못했습니다"));
    } catch (const std::exception& e) {
        toast(QString::fromUtf8(e.what()));
    }
}

// ---------------------------------------------------------------- pages view

namespace {

// The margin surrounds the whole column and the error label; the spacing lies between two pages.
// layOutPages adds and removes them in pairs, so change them only here.
constexpr int kColumnMargin = 16;
constexpr int kPageSpacing = 12;

} // namespace

// The scrolled column: every page's place, painted blank or with its image.
class PdfPageColumn : public QWidget {
public:
    // Created without a parent because QScrollArea::setWidget takes ownership. The view must
    // outlive the column, which reads the view's frames, images and errors at each paint.
    explicit PdfPageColumn(PdfPagesView& view) : QWidget(nullptr), view_(view)
    {
        setAutoFillBackground(true);
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, AppColors::pdfPageArea);
        setPalette(palette);
    }

    // A page's frame centred in the column's width.
    QRect frameAt(const QRect& frame) const
    {
        // Stored frames have x = 0, so the shift is the x position itself. In a column 1000 wide,
        // a frame 796 wide moves to (1000 - 796) / 2 = 102; a column too narrow for that still
        // leaves the margin of 16.
        return frame.translated(std::max(kColumnMargin, (width() - frame.width()) / 2), 0);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        const QRect exposed = event->rect();
        const QList<QRect>& frames = view_.frames_;
        // Frames are sorted from top to bottom and don't overlap, so a binary search finds the
        // first one reaching into the exposed area. The loop then ends at the first page that
        // starts below it, which keeps the cost of a repaint independent of the document's length.
        auto it = std::lower_bound(frames.begin(), frames.end(), exposed.top(),
                                   [](const QRect& frame, int top) { return frame.bottom() < top; });
        for (; it != frames.end() && it->top() <= exposed.bottom(); ++it) {
            const int index = int(it - frames.begin());
            const QRect frame = frameAt(*it);
            painter.setPen(AppColors::pdfPageEdge);
            painter.setBrush(Qt::white);
            // A one-pixel pen draws a rectangle one pixel wider and higher than given, hence the
            // -1: the edge then falls on the outermost pixels of the frame.
            painter.drawRect(frame.adjusted(0, 0, -1, -1));
            // The area inside the edge has exactly the page size from which the frame was made, so
            // an image drawn here at the right pixel size isn't scaled.
            const QRect page = frame.adjusted(1, 1, -1, -1);
            // An image wins over an error; a page with neither stays a blank white sheet.
            if (const auto image = view_.images_.constFind(index); image != view_.images_.constEnd()) {
                painter.drawImage(page, *image);
            } else if (const auto error = view_.pageErrors_.constFind(index); error != view_.pageErrors_.constEnd()) {
                painter.setPen(palette().color(QPalette::WindowText));
                painter.drawText(page, Qt::AlignCenter | Qt::TextWordWrap,
                                 QStringLiteral("미리보기를 불러오지 못했습니다\n") + *error);
            }
        }
    }

private:
    PdfPagesView& view_;
};

PdfPagesView::PdfPagesView(QByteArray bytes, QString jobName, QWidget* parent)
    : QWidget(parent), bytes_(std::move(bytes)), jobName_(std::move(jobName))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    scroll_ = new QScrollArea(this);
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    column_ = new PdfPageColumn(*this);
    // The label is a child of the column, so it scrolls with it. It must exist before the event
    // filters below are installed, because eventFilter uses it without a check.
    errorLabel_ = new QLabel(column_);
    errorLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    errorLabel_->setWordWrap(true);
    errorLabel_->hide();
    scroll_->setWidget(column_);
    layout->addWidget(scroll_, 1);
    // Two resizes matter: the viewport's changes which pages are in view, the column's changes the
    // width of the error label.
    scroll_->viewport()->installEventFilter(this);
    column_->installEventFilter(this);
    QScrollBar* bar = scroll_->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &PdfPagesView::followView);
    // The range also changes without the value moving, for example when layOutPages gives the
    // column its height, and the bands must then be worked out again.
    connect(bar, &QScrollBar::rangeChanged, this, &PdfPagesView::followView);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("pdfActionBar"));
    auto* actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(12, 4, 12, 4);
    actionsLayout->addStretch(1);
    printButton_ = barButton(QStringLiteral("print"), QStringLiteral("인쇄"), actions);
    // window() is looked up at the click, since the view may have been given another parent after
    // construction.
    connect(printButton_, &QToolButton::clicked, this, [this] { printShowingFailure(window(), bytes_, jobName_); });
    actionsLayout->addWidget(printButton_);
    // Sharing exists only where the platform offers a share sheet; this desktop has none.
    layout->addWidget(actions);

    renderer_ = new pdf::PdfPageRenderer(bytes_, this);
    connect(renderer_, &pdf::PdfPageRenderer::opened, this, &PdfPagesView::layOutPages);
    connect(renderer_, &pdf::PdfPageRenderer::pageReady, this, &PdfPagesView::takePage);
    connect(renderer_, &pdf::PdfPageRenderer::failed, this, &PdfPagesView::showError);
    connect(renderer_, &pdf::PdfPageRenderer::pageFailed, this, [this](int index, const QString& error) {
        // Recording the error also keeps followView from asking for this page again; the repaint
        // then puts the text in its place.
        pageErrors_.insert(index, error);
        column_->update(pageRect(index));
    });
    renderer_->open();
}

PdfPagesView::~PdfPagesView() = default;

QList<int> PdfPagesView::heldPages() const
{
    // QHash returns its keys in no fixed order, so they are sorted.
    QList<int> held = images_.keys();
    std::sort(held.begin(), held.end());
    return held;
}

QRect PdfPagesView::pageRect(int index) const
{
    // An index out of range gives a null rectangle, and updating that repaints nothing.
    return index >= 0 && index < frames_.size() ? column_->frameAt(frames_[index]) : QRect();
}

void PdfPagesView::layOutPages(const QList<QSizeF>& pagePoints)
{
    frames_.clear();
    int y = kColumnMargin;
    int widest = 0;
    for (const QSizeF& points : pagePoints) {
        // A page of 794 x 1123 pixels at y = 16 gets a frame of 796 x 1125, the two extra pixels
        // being the edge. QRect::bottom() is the last row inside, 1140, so the next page starts at
        // 1140 + 1 + 12 = 1153.
        const QSize page = pdf::pagePixels(points, previewDpi, largestPageArea);
        const QRect frame(0, y, page.width() + 2, page.height() + 2);
        frames_.append(frame);
        widest = std::max(widest, frame.width());
        y = frame.bottom() + 1 + kPageSpacing;
    }
    // The spacing added after the last page is taken back and replaced by the bottom margin. For
    // the single page above that gives 1153 - 12 + 16 = 1157 in height and 796 + 32 = 828 in
    // width.
    column_->setMinimumSize(widest + 2 * kColumnMargin, y - kPageSpacing + kColumnMargin);
    column_->update();
    emit pagesChanged();
    followView();
}

QSize PdfPagesView::pixelsOf(int index) const
{
    // Takes the edge off again and converts to device pixels: 794 wide at a ratio of 1.5 is 1191.
    // The lower limit of 1 keeps a tiny page from having an empty image size. The index must be
    // valid, as it isn't checked here.
    const QSize page = frames_[index].size() - QSize(2, 2);
    const double ratio = devicePixelRatioF();
    return QSize(std::max(1, int(std::lround(page.width() * ratio))),
                 std::max(1, int(std::lround(page.height() * ratio))));
}

PdfPagesView::Bands PdfPagesView::bands() const
{
    const int top = scroll_->verticalScrollBar()->value();
    const int height = std::max(1, scroll_->viewport()->height());
    // Gives a half-open index range of the frames touching from..to. The first search skips frames
    // that end above the range, the second stops at the first frame starting below it. If nothing
    // is touched, both ends are equal and the range is empty.
    const auto pagesIn = [this](int from, int to) {
        const auto first = std::lower_bound(frames_.begin(), frames_.end(), from,
                                            [](const QRect& frame, int y) { return frame.bottom() < y; });
        const auto last =
            std::upper_bound(first, frames_.end(), to, [](int y, const QRect& frame) { return y < frame.top(); });
        return std::pair{int(first - frames_.begin()), int(last - frames_.begin())};
    };
    // Drawn: the pages in view, then those within one view below and above it. Kept: within two.
    return {pagesIn(top, top + height), pagesIn(top - height, top + 2 * height),
            pagesIn(top - 2 * height, top + 3 * height)};
}

void PdfPagesView::followView()
{
    // Scroll and resize events arrive before the document is open, when there is nothing to ask
    // for.
    if (frames_.isEmpty())
        return;
    const Bands b = bands();
    bool dropped = false;
    for (auto it = images_.begin(); it != images_.end();) {
        if (it.key() < b.kept.first || it.key() >= b.kept.second) {
            // erase() returns the next valid iterator, so the iterator is only advanced by hand
            // when nothing was removed.
            it = images_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }

    // The order is the priority: pages in view, then those below, then those above, nearest first.
    // With shown [3, 5) and nearby [1, 7) it is 3, 4, 5, 6, 2, 1.
    QList<int> order;
    for (int i = b.shown.first; i < b.shown.second; ++i)
        order << i;
    for (int i = b.shown.second; i < b.nearby.second; ++i)
        order << i;
    for (int i = b.shown.first - 1; i >= b.nearby.first; --i)
        order << i;
    QList<pdf::PdfPageAsk> asks;
    for (int index : order) {
        const QSize pixels = pixelsOf(index);
        const auto held = images_.constFind(index);
        // An image of another size, say from before the device pixel ratio changed, counts as
        // missing and is asked for again. The old one stays on show until takePage replaces it.
        const bool current = held != images_.constEnd() && held->size() == pixels;
        if (!current && !pageErrors_.contains(index))
            asks.append({index, pixels});
    }
    // This runs on every scroll step, so the renderer is only called when the list differs from
    // the last one sent.
    if (asks != asked_) {
        asked_ = asks;
        renderer_->ask(asks);
    }
    if (dropped)
        emit pagesChanged();
}

void PdfPagesView::takePage(int index, const QImage& image)
{
    if (index < 0 || index >= frames_.size())
        return;
    // The view may have moved on while the page was drawn.
    const Bands b = bands();
    // Besides the position, the size must still match, otherwise followView would find the stored
    // image outdated at once.
    if (index < b.kept.first || index >= b.kept.second || image.size() != pixelsOf(index))
        return;
    QImage page = image;
    // Only marks the copy with its scale; size() still counts device pixels, so the comparison in
    // followView keeps working.
    page.setDevicePixelRatio(devicePixelRatioF());
    images_.insert(index, page);
    column_->update(pageRect(index));
    // Called after the insert, so the page just taken is left out of the next list of asks.
    followView();
    emit pagesChanged();
}

void PdfPagesView::showError(const QString& error)
{
    error_ = error;
    errorLabel_->setText(QStringLiteral("미리보기를 불러오지 못했습니다\n") + error);
    errorLabel_->setGeometry(column_->rect().adjusted(kColumnMargin, kColumnMargin, -kColumnMargin, 0));
    errorLabel_->show();
    // Makes the column high enough for the message. Should this resize the column, eventFilter
    // fits the label to it again.
    column_->setMinimumHeight(errorLabel_->sizeHint().height() + 2 * kColumnMargin);
    emit pagesChanged();
}

bool PdfPagesView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Resize) {
        if (watched == column_)
            errorLabel_->setGeometry(column_->rect().adjusted(kColumnMargin, kColumnMargin, -kColumnMargin, 0));
        else
            followView();
    }
    // The base class returns false, so the watched widget still handles the event itself.
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- preview dialog

PdfPreviewDialog::PdfPreviewDialog(QWidget* caller, QByteArray bytes, QString fileName, QString title, Kind kind)
    : QDialog(caller ? caller->window() : nullptr, Qt::FramelessWindowHint | Qt::Dialog), bytes_(std::move(bytes)),
      fileName_(std::move(fileName)), title_(std::move(title)), kind_(kind)
{
    // Needed for the half-transparent look: without it the scrim from paintEvent could not let the
    // caller's window show through.
    setAttribute(Qt::WA_TranslucentBackground);
    setModal(true);

    panel_ = new QWidget(this);
    panel_->setObjectName(QStringLiteral("pdfPreviewPanel"));
    panel_->setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(panel_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* titleBar = new QWidget(panel_);
    titleBar->setObjectName(QStringLiteral("pdfPreviewTitleBar"));
    titleBar->setAttribute(Qt::WA_StyledBackground);
    if (kind_ == Kind::archive)
        setRole(titleBar, "archive");
    auto* barLayout = new QHBoxLayout(titleBar);
    barLayout->setContentsMargins(16, 8, 8, 8);
    titleLabel_ = new ElidedLabel(title_, titleBar);
    titleLabel_->setObjectName(QStringLiteral("pdfPreviewTitle"));
    setRole(titleLabel_, "pdfTitle");
    barLayout->addWidget(titleLabel_, 1);
    // In the archive's preview both buttons stay null, so code using them must check.
    if (kind_ == Kind::document) {
        fullScreenButton_ = barButton(QStringLiteral("fullscreen"), QStringLiteral("전체화면"), titleBar);
        openButton_ = barButton(QStringLiteral("open_in_new"), QStringLiteral("다른 앱으로 열기"), titleBar);
        barLayout->addWidget(fullScreenButton_);
        barLayout->addWidget(openButton_);
        connect(fullScreenButton_, &QToolButton::clicked, this, &PdfPreviewDialog::openFullScreen);
        connect(openButton_, &QToolButton::clicked, this, [this] { openExternally(this, bytes_, fileName_); });
    }
    closeButton_ = barButton(QStringLiteral("close"), QString(), titleBar);
    barLayout->addWidget(closeButton_);
    layout->addWidget(titleBar);

    pages_ = new PdfPagesView(bytes_, fileName_, panel_);
    layout->addWidget(pages_, 1);

    connect(closeButton_, &QToolButton::clicked, this, &QDialog::reject);

    // The dialog covers the caller's whole window, so the scrim darkens all of it; without a
    // caller it takes a fixed size.
    if (QWidget* window = caller ? caller->window() : nullptr)
        setGeometry(window->geometry());
    else
        resize(1440, 900);
}

void PdfPreviewDialog::openFullScreen()
{
    // The viewer takes the title before the file name, the reverse of this dialog's constructor.
    // All are strings, so the compiler won't notice a swap.
    auto* viewer = new FullscreenPdfViewer(bytes_, title_, fileName_, this);
    // The viewer deletes itself on closing, and viewer_, a QPointer, then turns null by itself.
    // showFullScreen() returns at once, unlike exec().
    viewer->setAttribute(Qt::WA_DeleteOnClose);
    viewer_ = viewer;
    viewer->showFullScreen();
}

void PdfPreviewDialog::placePanel()
{
    // 0.92 (the archive's: 0.9) of the width and 0.9 of the height, never closer than 20
    // to an edge.
    const double widthShare = kind_ == Kind::archive ? 0.9 : 0.92;
    // At 1440 x 900 a document's panel is 1324 x 810, placed at (58, 45). The 40 pixel limit takes
    // over in small windows: at a width of 400 the share would be 368, so 360 is used.
    const int w = std::min(int(width() * widthShare), width() - 40);
    const int h = std::min(int(height() * 0.9), height() - 40);
    panel_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void PdfPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), AppColors::previewScrim);
}

void PdfPreviewDialog::mousePressEvent(QMouseEvent* event)
{
    // A tap outside the panel dismisses the dialog.
    if (!panel_->geometry().contains(event->position().toPoint()))
        reject();
    else
        QDialog::mousePressEvent(event);
}

void PdfPreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    placePanel();
}

void PdfPreviewDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    placePanel();
}

void showPdfFilePreview(QWidget* caller, const QByteArray& bytes, const QString& fileName, const QString& title)
{
    // The dialog lives on the stack, which works because exec() returns only after it has closed.
    PdfPreviewDialog dialog(caller, bytes, fileName, title);
    dialog.exec();
}

void showArchivePdfPreview(QWidget* caller, const QByteArray& bytes, const QString& fileName)
{
    // The file name serves as the title too.
    PdfPreviewDialog dialog(caller, bytes, fileName, fileName, PdfPreviewDialog::Kind::archive);
    dialog.exec();
}

// ---------------------------------------------------------------- zoomable page

ZoomablePageView::ZoomablePageView(PageZoom& zoom, QWidget* parent) : QWidget(parent), zoom_(zoom)
{
    // Without tracking, move events come only while a button is held, which is all that panning
    // needs.
    setMouseTracking(false);
    // Qt no longer clears the background, so paintEvent must fill the whole widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ZoomablePageView::setPage(int index, const QImage& image)
{
    // rebuild() calls this for every arriving page, neighbours included; the cache key tells
    // whether the picture shown really changed and spares a repaint.
    if (index == index_ && image.cacheKey() == image_.cacheKey())
        return;
    index_ = index;
    image_ = image;
    update();
}

void ZoomablePageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (image_.isNull())
        return;
    // The whole image is fitted and centred first. In a view of 1000 x 1000, an image of 1191 x
    // 1684 becomes 707 x 1000 at x = 146.
    const QSize fitted = image_.size().scaled(size(), Qt::KeepAspectRatio);
    const QRect target((width() - fitted.width()) / 2, (height() - fitted.height()) / 2, fitted.width(),
                       fitted.height());
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Set after the black fill, so that zooming and panning move the page but not the background.
    painter.setTransform(zoom_.transformFor(index_));
    painter.drawImage(target, image_);
}

void ZoomablePageView::wheelEvent(QWheelEvent* event)
{
    // The index is -1 until the first setPage, and there is no page whose zoom could change.
    if (index_ < 0)
        return;
    // The power makes equal turns up and down cancel out: a usual wheel notch of 120 gives about
    // 1.2, and -120 gives its inverse. Small touchpad steps multiply up to the same factor.
    const double factor = std::pow(1.0015, event->angleDelta().y());
    zoom_.zoomBy(index_, factor, event->position(), size());
    update();
    emit zoomChanged();
}

void ZoomablePageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (index_ < 0)
        return;
    zoom_.toggleZoom(index_, event->position());
    update();
    emit zoomChanged();
}

// Keeps the point from which mouseMoveEvent measures its first step.
void ZoomablePageView::mousePressEvent(QMouseEvent* event) { lastDrag_ = event->position(); }

void ZoomablePageView::mouseMoveEvent(QMouseEvent* event)
{
    if (index_ < 0 || !(event->buttons() & Qt::LeftButton))
        return;
    // Each move passes only the step since the last one, so lastDrag_ must follow: a drag through
    // x = 10, 14 and 20 pans by 4 and then 6.
    zoom_.panBy(index_, event->position() - lastDrag_, size());
    lastDrag_ = event->position();
    update();
}

// ---------------------------------------------------------------- full-screen viewer

FullscreenPdfViewer::FullscreenPdfViewer(QByteArray bytes, QString title, QString fileName, QWidget* parent)
    : QDialog(parent, Qt::Window), bytes_(std::move(bytes)), title_(std::move(title)), fileName_(std::move(fileName))
{
    setWindowTitle(title_);
    setModal(true);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::black);
    setPalette(palette);
    // Black, not the white the sheet gives plain dialogs: its header is white on black.
    setRole(this, "darkWindow");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QWidget(this);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 6, 8, 6);
    header_ = new QLabel(title_, bar);
    setRole(header_, "pdfTitle");
    barLayout->addWidget(header_, 1);
    previousButton_ = barButton(QStringLiteral("chevron_left"), QStringLiteral("이전 쪽"), bar);
    nextButton_ = barButton(QStringLiteral("chevron_right"), QStringLiteral("다음 쪽"), bar);
    auto* print = barButton(QStringLiteral("print"), QStringLiteral("인쇄"), bar);
    auto* close = barButton(QStringLiteral("close"), QString(), bar);
    for (QToolButton* b : {previousButton_, nextButton_, print, close})
        barLayout->addWidget(b);
    layout->addWidget(bar);

    body_ = new QStackedWidget(this);
    auto* spinner = new QProgressBar(body_);
    // An empty range makes the bar a busy indicator with no percentage.
    spinner->setRange(0, 0);
    spinner->setTextVisible(false);
    spinner->setFixedSize(160, 6);
    auto* spinnerPage = new QWidget(body_);
    auto* spinnerLayout = new QVBoxLayout(spinnerPage);
    spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
    errorLabel_ = new QLabel(body_);
    errorLabel_->setAlignment(Qt::AlignCenter);
    errorLabel_->setWordWrap(true);
    setRole(errorLabel_, "onDarkError");
    pageView_ = new ZoomablePageView(zoom_, body_);
    // The spinner must be added first, because rebuild() selects it by index 0; the other two are
    // selected by pointer.
    body_->addWidget(spinnerPage);
    body_->addWidget(errorLabel_);
    body_->addWidget(pageView_);
    layout->addWidget(body_, 1);

    connect(previousButton_, &QToolButton::clicked, this, [this] { showPage(index_ - 1); });
    connect(nextButton_, &QToolButton::clicked, this, [this] { showPage(index_ + 1); });
    // The print service's default job name, not the file name.
    connect(print, &QToolButton::clicked, this, [this] { printShowingFailure(this, bytes_, QString()); });
    connect(close, &QToolButton::clicked, this, &QDialog::close);

    renderer_ = new pdf::PdfPageRenderer(bytes_, this);
    connect(renderer_, &pdf::PdfPageRenderer::opened, this, [this](const QList<QSizeF>& pagePoints) {
        pagePoints_ = pagePoints;
        // A document without pages will never deliver an image, so loading ends here and rebuild()
        // replaces the spinner.
        if (pagePoints_.isEmpty())
            loading_ = false;
        followPage();
        rebuild();
        emit pagesChanged();
    });
    connect(renderer_, &pdf::PdfPageRenderer::pageReady, this, &FullscreenPdfViewer::takePage);
    connect(renderer_, &pdf::PdfPageRenderer::failed, this, &FullscreenPdfViewer::fail);
    connect(renderer_, &pdf::PdfPageRenderer::pageFailed, this, [this](int index, const QString& error) {
        // Noted before fail(), so that followPage leaves the page out when the user pages back to
        // it.
        failedPages_.append(index);
        fail(error);
    });
    // Puts the spinner, the title and the disabled page buttons in place before the document
    // opens.
    rebuild();
    renderer_->open();
}

// Covers destruction without done(). After done() the pointer is already null, and deleting null
// does nothing.
FullscreenPdfViewer::~FullscreenPdfViewer() { stopRendering(); }

QString FullscreenPdfViewer::headerText() const
{
    // The page number appears only once a page has been shown: the first of 12 pages reads "title
    // (1/12)".
    if (!shownOne_)
        return title_;
    return QStringLiteral("%1  (%2/%3)").arg(title_).arg(index_ + 1).arg(pageCount());
}

QString FullscreenPdfViewer::bodyMessage() const
{
    // Asks the stack what is visible and not error_, which may be set while a page is on show.
    return body_->currentWidget() == errorLabel_ ? errorLabel_->text() : QString();
}

QList<int> FullscreenPdfViewer::heldPages() const
{
    QList<int> held = images_.keys();
    std::sort(held.begin(), held.end());
    return held;
}

void FullscreenPdfViewer::followPage()
{
    // renderer_ is null after done(), and there are no sizes before the document opens.
    if (!renderer_ || pagePoints_.isEmpty())
        return;
    bool dropped = false;
    for (auto it = images_.begin(); it != images_.end();) {
        // With index_ at 4, the images of pages 3, 4 and 5 stay.
        if (std::abs(it.key() - index_) > 1) {
            it = images_.erase(it);
            dropped = true;
        } else {
            ++it;
        }
    }
    QList<pdf::PdfPageAsk> asks;
    // The page shown comes first, then the next and then the previous one. At the first or last
    // page the missing neighbour is filtered out.
    for (int index : {index_, index_ + 1, index_ - 1})
        if (index >= 0 && index < pageCount() && !images_.contains(index) && !failedPages_.contains(index))
            asks.append({index, pdf::pagePixels(pagePoints_[index], renderDpi, largestPageArea)});
    renderer_->ask(asks);
    if (dropped)
        emit pagesChanged();
}

void FullscreenPdfViewer::takePage(int index, const QImage& image)
{
    // Paged on meanwhile: the page is no neighbour any more.
    if (std::abs(index - index_) > 1 || index >= pageCount())
        return;
    images_.insert(index, image);
    // Only the page shown ends the loading state; a neighbour arriving earlier is stored while the
    // spinner stays.
    if (index == index_) {
        shownOne_ = true;
        loading_ = false;
    }
    rebuild();
    emit pagesChanged();
}

void FullscreenPdfViewer::fail(const QString& error)
{
    loading_ = false;
    // Set before rebuild(), which reads it. Once a page has been shown, rebuild() keeps the page
    // view, and the toast alone reports the error.
    error_ = error;
    rebuild();
    Toast::show(this, QStringLiteral("PDF 렌더 실패: ") + error);
}

void FullscreenPdfViewer::stopRendering()
{
    delete renderer_;
    renderer_ = nullptr;
}

void FullscreenPdfViewer::showPage(int index)
{
    // The arrow keys call this without checking, so stepping past either end is ignored here.
    // Before the document opens the count is 0 and every index is refused.
    if (index < 0 || index >= pageCount())
        return;
    // The index must change first, since followPage decides from it what to drop and what to ask
    // for.
    index_ = index;
    followPage();
    rebuild();
}

void FullscreenPdfViewer::rebuild()
{
    header_->setText(headerText());
    previousButton_->setEnabled(index_ > 0);
    nextButton_->setEnabled(index_ + 1 < pageCount());
    // Spinner until something happens, message if loading ended with no page shown, page view
    // otherwise. shownOne_ is never reset, so later pages don't bring the spinner back.
    if (!shownOne_ && loading_) {
        body_->setCurrentIndex(0);
    } else if (!shownOne_) {
        errorLabel_->setText(QStringLiteral("미리보기를 불러오지 못했습니다\n") + error_);
        body_->setCurrentWidget(errorLabel_);
    } else {
        // value() gives a null image for a page not drawn yet, which shows as black until takePage
        // calls this again.
        pageView_->setPage(index_, images_.value(index_));
        body_->setCurrentWidget(pageView_);
    }
}

void FullscreenPdfViewer::done(int result)
{
    // Every way out (close button, Escape, window close) ends here.
    stopRendering();
    images_.clear();
    zoom_.clear();
    // Comes last, because with WA_DeleteOnClose set this call also has the viewer deleted.
    QDialog::done(result);
}

// Other keys must reach QDialog, whose handling of Escape leads to done().
void FullscreenPdfViewer::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Left)
        showPage(index_ - 1);
    else if (event->key() == Qt::Key_Right)
        showPage(index_ + 1);
    else
        QDialog::keyPressEvent(event);
}

} // namespace veltaro

#include "moc_pdf_preview_dialog.cpp"
