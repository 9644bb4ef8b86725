#pragma once

#include "models/daily/safety_work_log.h"

#include <QString>

namespace veltaro {

// Where the list's "PDF" and the detail view's "PDF 저장" put a log.
class SafetyWorkLogOutput {
public:
    // Builds the PDF and writes it into the Downloads folder as "3월 7일 안전업무일지.pdf",
    // replacing a file of that name; answers the path. Blocking, for a worker thread;
    // throws on a failed build or write.
    static QString saveToFile(const SafetyWorkLog& log);
};

} // namespace veltaro
