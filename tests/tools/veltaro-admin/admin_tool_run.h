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

// `input` goes to its standard input (a password line).
inline ToolRun runAdmin(const QStringList& arguments, const QByteArray& input = {})
{
    QProcess process;
    process.start(QStringLiteral(VELTARO_ADMIN_TOOL), arguments);
    process.write(input);
    process.closeWriteChannel();
    EXPECT_TRUE(process.waitForFinished(120000));
    ToolRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace veltaro::test
