/*
 * Renders the log to PDF bytes in memory before touching the disk, so a failed build leaves a file
 * already saved under that day's name as it was.
 */
#include "desktop/screens/daily/safety_work_log_output.h"

#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "platform/system/system_services.h"
#include "services/daily/safety_work_log_pdf.h"

namespace veltaro {

QString SafetyWorkLogOutput::saveToFile(const SafetyWorkLog& log)
{
    const QByteArray bytes = SafetyWorkLogPdf::buildBytes(log);
    const QString path =
        pathInsideFolder(SystemServices::instance().downloadsFolder(), SafetyWorkLogPdf::fileName(log.logDate));
    writeFileReplacing(path, bytes);
    return path;
}

} // namespace veltaro
