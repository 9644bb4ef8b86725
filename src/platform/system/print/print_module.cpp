// The print module: QPrintDialog and QPrinter behind PrintJob.
#include "platform/system/print_job.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
#include <stdexcept>
#include <utility>

namespace {

using veltaro::PrintDialogResult;

class PrinterJob final : public veltaro::PrintJob {
public:
    explicit PrinterJob(const QString& jobName) : printer_(QPrinter::HighResolution)
    {
        printer_.setPageSize(QPageSize(QPageSize::A4));
        printer_.setFullPage(true);
        if (!jobName.isEmpty())
            printer_.setDocName(jobName);
    }

    bool choose(QWidget* parent)
    {
        QPrintDialog dialog(&printer_, parent);
        return dialog.exec() == QDialog::Accepted;
    }
    int resolution() const override { return printer_.resolution(); }

    // Each page goes out in its own orientation: a landscape form is never shrunk onto
    // the top half of a portrait sheet.
    void addPage(const QImage& page) override
    {
        printer_.setPageOrientation(page.width() > page.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        if (!std::exchange(started_, true)) {
            if (!painter_.begin(&printer_))
                throw std::runtime_error("프린터를 열 수 없습니다");
        } else {
            printer_.newPage();
        }
        const QRect area = printer_.pageLayout().fullRectPixels(printer_.resolution());
        const QSize fitted = page.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter_.setViewport(0, 0, fitted.width(), fitted.height());
        painter_.setWindow(page.rect());
        painter_.drawImage(0, 0, page);
    }

    void finish() override
    {
        if (painter_.isActive())
            painter_.end();
    }

private:
    QPrinter printer_;
    QPainter painter_;
    bool started_ = false;
};

} // namespace

extern "C" Q_DECL_EXPORT veltaro::PrintJob* veltaroOpenPrintJob(QWidget* parent, const QString& jobName,
                                                                PrintDialogResult* result)
{
    auto job = std::make_unique<PrinterJob>(jobName);
    // The printer is opened with the first page, in that page's orientation.
    *result = job->choose(parent) ? PrintDialogResult::Accepted : PrintDialogResult::Cancelled;
    return *result == PrintDialogResult::Accepted ? job.release() : nullptr;
}
