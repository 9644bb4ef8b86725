#include "platform/pdf/pdf_rasterizer.h"

#include "platform/pdf/pdf_page_reader.h"
#include "platform/program_module.h"

#include <QBuffer>
#include <QPainter>
#include <QTemporaryFile>
#include <QThreadPool>

#include <cmath>
#include <memory>

namespace veltaro::pdf {

namespace {

QString openErrorText(PdfOpenResult result)
{
    switch (result) {
    case PdfOpenResult::NotPdf: return QStringLiteral("PDF 형식이 아닙니다");
    case PdfOpenResult::Locked: return QStringLiteral("암호가 걸린 PDF는 열 수 없습니다");
    default: return QStringLiteral("PDF를 읽을 수 없습니다");
    }
}

OpenPdfPages loadReaderModule()
{
    if (auto open = programModuleFunction<OpenPdfPages>(pdfReaderModuleName, openPdfPagesSymbol))
        return open;
    throw PdfRenderError("PDF를 읽는 모듈을 불러올 수 없습니다");
}

// Loaded once, on first use, from any thread; a failed load is tried again next time.
OpenPdfPages readerModule()
{
    static const OpenPdfPages open = loadReaderModule();
    return open;
}

// Pages are drawn over white: a PDF page has no background of its own.
QImage renderPage(PdfPageReader& doc, int index, double dpi)
{
    const QSizeF points = doc.pagePointSize(index);
    const QSize pixels(std::max(1, int(std::lround(points.width() * dpi / 72))),
                       std::max(1, int(std::lround(points.height() * dpi / 72))));
    const QImage rendered = doc.render(index, pixels);
    if (rendered.isNull())
        throw PdfRenderError(QStringLiteral("%1쪽을 그리지 못했습니다").arg(index + 1).toStdString());
    QImage page(rendered.size(), QImage::Format_RGB32);
    page.fill(Qt::white);
    QPainter painter(&page);
    painter.drawImage(0, 0, rendered);
    return page;
}

} // namespace

void PdfRasterizer::rasterize(const QByteArray& pdf, double dpi, const PageSink& sink,
                              const std::atomic_bool* cancelled)
{
    if (!pdf.startsWith("%PDF"))
        throw PdfRenderError(openErrorText(PdfOpenResult::NotPdf).toStdString());
    // QtPdf reads a file synchronously; a device would load asynchronously.
    QTemporaryFile file;
    if (!file.open() || file.write(pdf) != pdf.size() || !file.flush())
        throw PdfRenderError("PDF 임시 파일을 쓰지 못했습니다");
    PdfOpenResult result = PdfOpenResult::Unreadable;
    const std::unique_ptr<PdfPageReader> doc(readerModule()(file.fileName(), &result));
    if (!doc)
        throw PdfRenderError(openErrorText(result).toStdString());
    const int count = doc->pageCount();
    for (int i = 0; i < count; ++i) {
        if (cancelled && cancelled->load())
            return;
        if (!sink(i, count, renderPage(*doc, i, dpi)))
            return;
    }
}

QList<QByteArray> PdfRasterizer::toPngPages(const QByteArray& pdf, double dpi)
{
    QList<QByteArray> pages;
    rasterize(pdf, dpi, [&](int, int, const QImage& page) {
        pages.append(encodePng(page));
        return true;
    });
    return pages;
}

QByteArray PdfRasterizer::encodePng(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

PdfRenderJob::PdfRenderJob(QByteArray pdf, double dpi, QObject* parent)
    : QObject(parent), pdf_(std::move(pdf)), dpi_(dpi)
{
}

PdfRenderJob::~PdfRenderJob() { cancel(); }

void PdfRenderJob::cancel() { cancelled_->store(true); }

namespace {

// Runs `report` on the job's thread unless the job is cancelled or gone by then.
void post(const QPointer<PdfRenderJob>& job, const std::shared_ptr<std::atomic_bool>& cancelled,
          std::function<void(PdfRenderJob*)> report)
{
    if (!job)
        return;
    QMetaObject::invokeMethod(
        job.data(),
        [job, cancelled, report = std::move(report)] {
            if (job && !cancelled->load())
                report(job.data());
        },
        Qt::QueuedConnection);
}

void renderInBackground(QPointer<PdfRenderJob> job, std::shared_ptr<std::atomic_bool> cancelled, QByteArray pdf,
                        double dpi)
{
    try {
        PdfRasterizer::rasterize(
            pdf, dpi,
            [&](int index, int count, const QImage& page) {
                const QByteArray png = PdfRasterizer::encodePng(page);
                post(job, cancelled, [index, count, png](PdfRenderJob* j) { emit j->pageReady(index, count, png); });
                return !cancelled->load();
            },
            cancelled.get());
        post(job, cancelled, [](PdfRenderJob* j) { emit j->finished(); });
    } catch (const std::exception& e) {
        const QString text = QString::fromUtf8(e.what());
        post(job, cancelled, [text](PdfRenderJob* j) { emit j->failed(text); });
    }
}

} // namespace

void PdfRenderJob::start()
{
    QThreadPool::globalInstance()->start(
        std::bind(&renderInBackground, QPointer<PdfRenderJob>(this), cancelled_, pdf_, dpi_));
}

} // namespace veltaro::pdf

#include "moc_pdf_rasterizer.cpp"
