#include "platform/system/print_service.h"

#include "platform/pdf/pdf_rasterizer.h"

#include <QMutex>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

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

void printPages(QPrinter& printer, const QByteArray& pdf)
{
    QPainter painter;
    if (!painter.begin(&printer))
        throw std::runtime_error("프린터를 열 수 없습니다");
    const int dpi = std::min(printer.resolution(), kMaxPrintDpi);
    pdf::PdfRasterizer::rasterize(pdf, dpi, [&](int index, int, const QImage& page) {
        if (index > 0)
            printer.newPage();
        const QRect area = painter.viewport();
        const QSize fitted = page.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter.setViewport(area.x(), area.y(), fitted.width(), fitted.height());
        painter.setWindow(page.rect());
        painter.drawImage(0, 0, page);
        painter.setViewport(area);
        painter.setWindow(area);
        return true;
    });
    painter.end();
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

bool DesktopPrintService::printPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setFullPage(true);
    if (!jobName.isEmpty())
        printer.setDocName(jobName);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    printPages(printer, pdf);
    return true;
}

} // namespace veltaro
