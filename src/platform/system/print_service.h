#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QWidget;

namespace veltaro {

class PrintJob;

// The system print dialog, fed with finished PDF bytes. Screens call PrintService::instance();
// tests install a fake with setInstance().
class PrintService {
public:
    virtual ~PrintService() = default;

    // Shows the print dialog and prints every page; answers false when the user cancels.
    // An empty job name leaves the printer's default.
    virtual bool printPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName) = 0;
    // Whether documents can be handed to other apps from a share sheet (not on this desktop).
    virtual bool canShare() const { return false; }

    static PrintService& instance();
    // Replaces the process-wide service; nullptr restores the desktop one.
    static void setInstance(std::shared_ptr<PrintService> service);
};

// The job name the print dialog is given: it is also the default name of "파일로 인쇄(PDF)",
// so it is cleaned and cut as saved files are (a "/" of a site name would make it fail).
QString printJobName(const QString& title);

// Prints through QPrintDialog: each page rasterised at the printer's resolution (at most 300 dpi),
// by printPdfPages. The window's events are handled while it prints: the caller's widgets may be
// gone when it returns.
class DesktopPrintService final : public PrintService {
public:
    bool printPdf(QWidget* parent, const QByteArray& pdf, const QString& jobName) override;
};

// Hands every page of `pdf`, drawn at `dpi`, to `job` in order. The pages are drawn on the thread
// pool, at most two ahead of the one the job takes; the job takes each on the calling (the
// window's) thread, whose events are handled between pages. Throws when a page cannot be drawn
// or the job refuses one, and when the loop is ended from outside (the application quits).
void printPdfPages(const QByteArray& pdf, double dpi, PrintJob& job);

} // namespace veltaro
