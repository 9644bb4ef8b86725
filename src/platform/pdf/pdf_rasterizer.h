#pragma once

// Turns PDF bytes into page images with QtPdf (a module opened on first use): in order, one page at a time, cancellable.

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QPointer>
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

// Rasterises on the thread pool and reports on the thread that created the job.
// Deleting the job, or cancel(), stops the work; nothing is reported afterwards.
class PdfRenderJob : public QObject {
    Q_OBJECT
public:
    PdfRenderJob(QByteArray pdf, double dpi, QObject* parent = nullptr);
    ~PdfRenderJob() override;

    void start();
    void cancel();
    bool isCancelled() const { return cancelled_->load(); }

signals:
    void pageReady(int index, int pageCount, const QByteArray& png);
    void finished();
    void failed(const QString& error);

private:
    QByteArray pdf_;
    double dpi_;
    std::shared_ptr<std::atomic_bool> cancelled_ = std::make_shared<std::atomic_bool>(false);
};

} // namespace veltaro::pdf
