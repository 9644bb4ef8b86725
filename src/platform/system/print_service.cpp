#include "platform/system/print_service.h"

#include "platform/files/file_names.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "platform/program_module.h"
#include "platform/system/print_job.h"

#include <QEventLoop>
#include <QMutex>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace veltaro {

namespace {

// Above this a page image only costs memory: printers do not resolve more from a raster.
constexpr int kMaxPrintDpi = 300;
// Pages drawn ahead of the one the printer takes (an A4 page at 300 dpi is 35 MB).
constexpr int kPagesAhead = 2;
// A page larger than A3 is drawn at an A3 page's pixels: a poster would cost its full size.
constexpr double kLargestPageSquareInches = 2 * (595.28 / 72) * (841.89 / 72);

QMutex instanceMutex;
std::shared_ptr<PrintService>& slot()
{
    static std::shared_ptr<PrintService> service = std::make_shared<DesktopPrintService>();
    return service;
}

OpenPrintJob loadPrintModule()
{
    if (auto open = programModuleFunction<OpenPrintJob>(printModuleName, openPrintJobEntry))
        return open;
    throw std::runtime_error("인쇄 모듈을 불러올 수 없습니다");
}

// Loaded once, on first use; a failed load is tried again next time, as the PDF reader is.
OpenPrintJob printModule()
{
    static const OpenPrintJob open = loadPrintModule();
    return open;
}

} // namespace

PrintService& PrintService::instance()
{
    QMutexLocker lock(&instanceMutex);
    return *slot();
}

void PrintService::setInstance(std::shared_ptr<PrintService> service)
{
    QMutexLocker lock(&instanceMutex);
    slot() = service ? std::move(service) : std::make_shared<DesktopPrintService>();
}

QString printJobName(const QString& title)
{
    return title.trimmed().isEmpty() ? QString() : fitFileName(cleanFileName(title.trimmed()));
}

bool DesktopPrintService::printPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName)
{
    PrintDialogResult result = PrintDialogResult::Cancelled;
    const std::unique_ptr<PrintJob> job(printModule()(parent, printJobName(jobName), &result));
    if (result == PrintDialogResult::PrinterNotOpened)
        throw std::runtime_error("프린터를 열 수 없습니다");
    if (!job)
        return false;
    const int dpi = std::min(job->resolution(), kMaxPrintDpi);
    printPdfPages(pdf, dpi, *job);
    job->finish();
    return true;
}

void printPdfPages(const QByteArray& pdf, double dpi, PrintJob& job)
{
    pdf::PdfPageRenderer renderer(pdf);
    QEventLoop loop;
    QList<QSizeF> points;
    bool opened = false;
    int next = 0; // the page the job takes next
    std::exception_ptr failure;
    const auto fail = [&](std::exception_ptr error) {
        failure = std::move(error);
        loop.quit();
    };
    const auto askAhead = [&] {
        QList<pdf::PdfPageAsk> asks;
        for (int i = next; i < std::min<int>(next + kPagesAhead, points.size()); ++i)
            asks.append({i, pdf::pagePixels(points[i], dpi, kLargestPageSquareInches * dpi * dpi)});
        renderer.ask(asks);
    };
    QObject::connect(&renderer, &pdf::PdfPageRenderer::opened, &loop, [&](const QList<QSizeF>& pagePoints) {
        opened = true;
        points = pagePoints;
        if (points.isEmpty())
            loop.quit();
        else
            askAhead();
    });
    QObject::connect(&renderer, &pdf::PdfPageRenderer::pageReady, &loop, [&](int index, const QImage& page) {
        if (index != next || failure)
            return; // pages are asked, and so drawn, in order
        try {
            job.addPage(page);
        } catch (...) {
            fail(std::current_exception());
            return;
        }
        if (++next == points.size())
            loop.quit();
        else
            askAhead();
    });
    QObject::connect(&renderer, &pdf::PdfPageRenderer::failed, &loop, [&](const QString& error) {
        fail(std::make_exception_ptr(pdf::PdfRenderError(error.toStdString())));
    });
    QObject::connect(&renderer, &pdf::PdfPageRenderer::pageFailed, &loop, [&](int, const QString& error) {
        fail(std::make_exception_ptr(pdf::PdfRenderError(error.toStdString())));
    });
    renderer.open();
    loop.exec();
    if (failure)
        std::rethrow_exception(failure);
    if (!opened || next < points.size())
        throw std::runtime_error("인쇄가 중단되었습니다");
}

} // namespace veltaro
