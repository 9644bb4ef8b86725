// The print module: QPrintDialog and QPrinter behind PrintJob.
#include "platform/system/print_job.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include <memory>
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
    bool begin() { return painter_.begin(&printer_); }

    int resolution() const override { return printer_.resolution(); }

    void addPage(const QImage& page) override
    {
        if (std::exchange(started_, true))
            printer_.newPage();
        const QRect area = painter_.viewport();
        const QSize fitted = page.size().scaled(area.size(), Qt::KeepAspectRatio);
        painter_.setViewport(area.x(), area.y(), fitted.width(), fitted.height());
        painter_.setWindow(page.rect());
        painter_.drawImage(0, 0, page);
        painter_.setViewport(area);
        painter_.setWindow(area);
    }

    void finish() override { painter_.end(); }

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
    if (!job->choose(parent))
        *result = PrintDialogResult::Cancelled;
    else if (!job->begin())
        *result = PrintDialogResult::PrinterNotOpened;
    else
        *result = PrintDialogResult::Accepted;
    return *result == PrintDialogResult::Accepted ? job.release() : nullptr;
}
