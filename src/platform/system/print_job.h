#pragma once

// What the print module offers the print service. QtPrintSupport is loaded only when a
// document is first printed, so the module is opened at run time (print_service.cpp)
// rather than linked in.

#include <QImage>
#include <QString>

class QWidget;

namespace veltaro {

// A print job on the printer the user chose: pages go out in order, each scaled to fit on a
// sheet of its own orientation (landscape when wider than high). addPage throws when the
// printer cannot be opened.
class PrintJob {
public:
    virtual ~PrintJob() = default;
    virtual int resolution() const = 0;
    virtual void addPage(const QImage& page) = 0;
    // Sends the job to the printer.
    virtual void finish() = 0;
};

enum class PrintDialogResult { Accepted, Cancelled, PrinterNotOpened };

// The module's one entry point: shows the print dialog for an A4 job named `jobName` (empty:
// the printer's default) and answers the job, or null with `result` saying why not.
using OpenPrintJob = PrintJob* (*)(QWidget* parent, const QString& jobName, PrintDialogResult* result);
inline constexpr char printModuleName[] = "veltaro_print";
inline constexpr char openPrintJobEntry[] = "veltaroOpenPrintJob";

} // namespace veltaro
