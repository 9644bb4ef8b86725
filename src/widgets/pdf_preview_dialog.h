#pragma once

// Output kit: the PDF preview dialog, the full-screen page viewer and opening a document
// in another application. None of it knows which document it shows.

#include "platform/pdf/pdf_rasterizer.h"
#include "widgets/pdf_page_zoom.h"

#include <QByteArray>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QScrollArea>

#include <utility>

class QLabel;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace veltaro {

// Shows the preview dialog of a built PDF and returns when it closes.
void showPdfFilePreview(QWidget* caller, const QByteArray& bytes, const QString& fileName, const QString& title);
// The archive's own preview of a stored PDF: a blue title bar with the file name and only a
// close button (no full screen, no other app), 90 % of the window; returns when it closes.
void showArchivePdfPreview(QWidget* caller, const QByteArray& bytes, const QString& fileName);

// The temporary copy's name: \ / : * ? " < > | become "_", and ".pdf" is added unless the
// name already ends with it in any case.
QString temporaryPdfName(const QString& fileName);
// Writes the temporary copy (replacing an earlier one) and opens it with the associated
// application; failures become the toast "열기 실패: ..." while `dialog` is open.
void openExternally(QWidget* dialog, const QByteArray& bytes, const QString& fileName);

// The pages one below the other on grey, with the print action under them. Only the pages
// in view and near it are drawn (on the thread pool, at the size shown) and kept; the rest
// are blank pages of their size, so a document of hundreds of pages shows its first page at
// once and holds the images of a few.
class PdfPagesView : public QWidget {
    Q_OBJECT
public:
    static constexpr double previewDpi = 96;
    // A page larger than this many square pixels at 96 dpi (four A4 pages) is shown smaller.
    static constexpr double largestPageArea = 4.0 * 794 * 1123;

    PdfPagesView(QByteArray bytes, QString jobName, QWidget* parent = nullptr);
    ~PdfPagesView() override;

    // The document's pages, 0 until it is opened.
    int pageCount() const { return int(frames_.size()); }
    // The pages whose images are held now, in order.
    QList<int> heldPages() const;
    int renderedPageCount() const { return int(images_.size()); }
    // The image held for page `index`, null while there is none.
    QImage pageImage(int index) const { return images_.value(index); }
    // Where page `index` is shown, in the coordinates of the scrolled column.
    QRect pageRect(int index) const;
    QScrollArea* scrollArea() const { return scroll_; }
    // The error shown in place of the pages, empty while there is none.
    QString errorText() const { return error_; }
    QToolButton* printButton() const { return printButton_; }

signals:
    // A page's image came or went, or the document opened.
    void pagesChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class PdfPageColumn;

    void layOutPages(const QList<QSizeF>& pagePoints);
    void takePage(int index, const QImage& image);
    void showError(const QString& error);
    // Page ranges [first, last) around the view.
    struct Bands {
        std::pair<int, int> shown, nearby, kept;
    };
    Bands bands() const;
    // Asks for the pages in and near the view and lets go of those far from it.
    void followView();
    QSize pixelsOf(int index) const;

    QByteArray bytes_;
    QString jobName_;
    QScrollArea* scroll_ = nullptr;
    class PdfPageColumn* column_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QToolButton* printButton_ = nullptr;
    pdf::PdfPageRenderer* renderer_ = nullptr;
    QList<QRect> frames_; // each page with its edge; x is set when painted
    QHash<int, QImage> images_;
    QHash<int, QString> pageErrors_;
    QList<pdf::PdfPageAsk> asked_;
    QString error_;
};

class PdfPreviewDialog : public QDialog {
    Q_OBJECT
public:
    // A document preview (green bar, full screen and another app offered) or the archive's.
    enum class Kind { document, archive };

    PdfPreviewDialog(QWidget* caller, QByteArray bytes, QString fileName, QString title, Kind kind = Kind::document);

    QWidget* panel() const { return panel_; }
    PdfPagesView* pagesView() const { return pages_; }
    // Null in the archive's preview.
    QToolButton* fullScreenButton() const { return fullScreenButton_; }
    QToolButton* openExternallyButton() const { return openButton_; }
    QToolButton* closeButton() const { return closeButton_; }
    // The full-screen viewer pushed over the dialog, while it is open.
    class FullscreenPdfViewer* viewer() const { return viewer_; }

    void openFullScreen();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void placePanel();

    QByteArray bytes_;
    QString fileName_;
    QString title_;
    Kind kind_ = Kind::document;
    QWidget* panel_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QToolButton* fullScreenButton_ = nullptr;
    QToolButton* openButton_ = nullptr;
    QToolButton* closeButton_ = nullptr;
    PdfPagesView* pages_ = nullptr;
    QPointer<FullscreenPdfViewer> viewer_;
};

// One page: its image fitted to the view, zoomed and panned by the page's own transform.
class ZoomablePageView : public QWidget {
    Q_OBJECT
public:
    ZoomablePageView(PageZoom& zoom, QWidget* parent = nullptr);

    // A null image leaves the page black until it is drawn.
    void setPage(int index, const QImage& image);
    int pageIndex() const { return index_; }

signals:
    void zoomChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PageZoom& zoom_;
    int index_ = -1;
    QImage image_;
    QPointF lastDrag_;
};

// One page at a time, at 144 dpi, zoomed and paged. The page shown and the next and previous
// ones are drawn on the thread pool and kept; the others are not drawn until paged to.
class FullscreenPdfViewer : public QDialog {
    Q_OBJECT
public:
    static constexpr double renderDpi = 144;
    // A page larger than four A4 pages at 144 dpi is drawn smaller.
    static constexpr double largestPageArea = 4.0 * 1191 * 1684;

    FullscreenPdfViewer(QByteArray bytes, QString title, QString fileName, QWidget* parent = nullptr);
    ~FullscreenPdfViewer() override;

    QString headerText() const;
    // The document's pages, 0 until it is opened.
    int pageCount() const { return int(pagePoints_.size()); }
    // The pages whose images are held now, in order.
    QList<int> heldPages() const;
    int currentIndex() const { return index_; }
    bool isLoading() const { return loading_; }
    QString errorText() const { return error_; }
    // The message shown in place of the pages, empty while there is none.
    QString bodyMessage() const;
    bool isRendering() const { return renderer_ != nullptr; }
    PageZoom& zoom() { return zoom_; }
    ZoomablePageView* pageView() const { return pageView_; }

    void showPage(int index);
    void done(int result) override;

signals:
    // A page's image came or went, or the document opened.
    void pagesChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void takePage(int index, const QImage& image);
    void fail(const QString& error);
    // Asks for the page shown and its neighbours and lets go of the others.
    void followPage();
    void rebuild();
    void stopRendering();

    QByteArray bytes_;
    QString title_;
    QString fileName_;
    QList<QSizeF> pagePoints_;
    QHash<int, QImage> images_;
    QList<int> failedPages_; // not asked for again
    bool shownOne_ = false;  // a page was drawn
    bool loading_ = true;
    QString error_;
    int index_ = 0;
    PageZoom zoom_;
    pdf::PdfPageRenderer* renderer_ = nullptr;

    QLabel* header_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    ZoomablePageView* pageView_ = nullptr;
    QToolButton* previousButton_ = nullptr;
    QToolButton* nextButton_ = nullptr;
};

} // namespace veltaro
