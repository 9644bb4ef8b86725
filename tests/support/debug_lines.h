#pragma once

#include <QMutex>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace veltaro::test {

// Collects the debug lines written while it lives (qDebug and friends, from any thread),
// so a test can show which failure line an operation wrote.
//
//   test::DebugLines lines;
//   DocSourceDelete::softDelete("기타", "x");
//   EXPECT_TRUE(lines.contains("DocSourceDelete: 알 수 없는 docType=기타"));
class DebugLines {
public:
    DebugLines() { previous() = qInstallMessageHandler(&DebugLines::capture); }
    ~DebugLines()
    {
        qInstallMessageHandler(previous());
        clear();
    }
    DebugLines(const DebugLines&) = delete;
    DebugLines& operator=(const DebugLines&) = delete;

    QStringList all() const
    {
        QMutexLocker lock(&mutex());
        return lines();
    }
    // Whether a line contains `text`.
    bool contains(const QString& text) const
    {
        QMutexLocker lock(&mutex());
        for (const QString& line : lines())
            if (line.contains(text))
                return true;
        return false;
    }
    void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    static void capture(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&mutex());
        lines().append(message);
    }
};

} // namespace veltaro::test
