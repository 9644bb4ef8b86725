#pragma once

// Turns PDF bytes into page images with QtPdf (a module opened on first use): in order, one
// page at a time, cancellable; or the pages asked for, as a viewer scrolls to them.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSize>
#include <QSizeF>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <stdexcept>

namespace veltaro::pdf {

class PdfRenderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PdfRasterizer {
public:
    // Called for each page as it is ready; answer false to stop.
    using PageSink = std::function<bool(int index, int pageCount, const QImage& page)>;

    // Renders every page at `dpi` on the calling thread. Stops early when `cancelled`
    // becomes true or the sink answers false. Throws PdfRenderError for bytes that are no PDF.
    static void rasterize(const QByteArray& pdf, double dpi, const PageSink& sink,
                          const std::atomic_bool* cancelled = nullptr);
    // All pages as PNG bytes, in order (evidence PDFs turned into images).
    static QList<QByteArray> toPngPages(const QByteArray& pdf, double dpi);
    static QByteArray encodePng(const QImage& image);
};

// The pixels of a page of `points` drawn at `dpi`, smaller as a whole where it would pass
// `largestArea` square pixels: a poster-sized page would cost its full size in memory.
QSize pagePixels(QSizeF points, double dpi, double largestArea);

// A page a viewer wants drawn, and the size in pixels to draw it at.
struct PdfPageAsk {
    int index = 0;
    QSize pixels;
    bool operator==(const PdfPageAsk&) const = default;
};

// One PDF whose pages are drawn when asked: opened once on the thread pool, then every page
// asked drawn there, one at a time and in the order of the latest ask, so a viewer gets the
// pages in view first and never the ones it scrolled past. Made, reporting and deleted on the
// application's thread. Deleting it stops the work after the page being drawn; nothing is
// reported afterwards, and the document is closed on the pool.
class PdfPageRenderer : public QObject {
    Q_OBJECT
public:
    explicit PdfPageRenderer(QByteArray pdf, QObject* parent = nullptr);
    ~PdfPageRenderer() override;

    // Opens the document on the pool: `opened` with every page's size in points, or `failed`.
    void open();
    // Replaces the pages still waiting to be drawn with `pages`, drawn in that order; a page
    // being drawn at that size, or whose report is on its way, is not drawn again. Safe from
    // any thread.
    void ask(const QList<PdfPageAsk>& pages);

    // Runs on the drawing thread before each page is drawn, with its index.
    static void setDrawObserverForTesting(std::function<void(int index)> observer);

    struct Session;

signals:
    void opened(const QList<QSizeF>& pagePoints);
    void pageReady(int index, const QImage& page);
    // The document could not be opened (no page is drawn then), or one page could not be drawn.
    void failed(const QString& error);
    void pageFailed(int index, const QString& error);

private:
    std::shared_ptr<Session> session_;
};

} // namespace veltaro::pdf
