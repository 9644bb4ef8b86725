#include "platform/system/print_service.h"

#include "platform/files/file_names.h"
#include "platform/pdf/pdf_rasterizer.h"
#include "platform/program_module.h"
#include "platform/system/print_job.h"

#include <QMutex>

#include <algorithm>
#include <stdexcept>

namespace veltaro {

namespace {

// Above this a page image only costs memory: printers do not resolve more from a raster.
constexpr int kMaxPrintDpi = 300;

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
    pdf::PdfRasterizer::rasterize(pdf, dpi, [&](int, int, const QImage& page) {
        job->addPage(page);
        return true;
    });
    job->finish();
    return true;
}

} // namespace veltaro
