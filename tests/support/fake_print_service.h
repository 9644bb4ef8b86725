#pragma once

#include "platform/system/print_service.h"

#include <QList>

namespace veltaro::test {

// Records print requests instead of showing the print dialog.
class FakePrintService : public PrintService {
public:
    struct Job {
        QByteArray pdf;
        QString jobName;
    };
    QList<Job> jobs;
    bool printed = true;

    bool printPdf(QWidget*, const QByteArray& pdf, const QString& jobName) override
    {
        jobs.append({pdf, jobName});
        return printed;
    }
};

// Installs a fake for the scope of a test and restores the desktop service after it.
class ScopedFakePrintService {
public:
    ScopedFakePrintService() : fake_(std::make_shared<FakePrintService>()) { PrintService::setInstance(fake_); }
    ~ScopedFakePrintService() { PrintService::setInstance(nullptr); }
    FakePrintService* operator->() { return fake_.get(); }

private:
    std::shared_ptr<FakePrintService> fake_;
};

} // namespace veltaro::test
