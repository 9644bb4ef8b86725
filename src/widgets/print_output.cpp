/*
 * Turns whatever exception the print service throws into a failure toast and a false result.
 */
#include "widgets/print_output.h"

#include "platform/system/print_service.h"
#include "widgets/toast.h"

#include <QPointer>
#include <QWidget>

namespace veltaro {

bool printShowingFailure(QWidget* page, const QByteArray& pdf, const QString& jobName, const QString& action)
{
    // Taken before the call: a plain pointer could not tell afterwards that the page was deleted.
    const QPointer<QWidget> alive(page);
    try {
        return PrintService::instance().printPdf(page, pdf, jobName);
    } catch (...) {
        if (alive)
            Toast::showFailure(alive, action, std::current_exception());
        return false;
    }
}

} // namespace veltaro
