#pragma once

#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

namespace veltaro::test {

// What one run of the veltaro-admin program answered: its exit code (-1 after a crash),
// its output lines and its error text.
struct ToolRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

inline ToolRun runAdmin(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(VELTARO_ADMIN_TOOL), arguments);
    EXPECT_TRUE(process.waitForFinished(120000));
    ToolRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace veltaro::test
