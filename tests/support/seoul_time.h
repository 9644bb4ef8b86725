#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace veltaro::test {

// Local time is the zone of the sites (UTC+9) while it lives, as where the program runs.
class SeoulTime {
public:
    SeoulTime() { set("Asia/Seoul"); }
    ~SeoulTime()
    {
        if (previous_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }
    SeoulTime(const SeoulTime&) = delete;
    SeoulTime& operator=(const SeoulTime&) = delete;

private:
    static void set(const QByteArray& zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    QByteArray previous_ = qgetenv("TZ");
};

} // namespace veltaro::test
