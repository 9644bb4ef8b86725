#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

namespace veltaro::test {

// The machine's local zone is `zone` (an IANA name, "UTC") while it lives.
class LocalZone {
public:
    explicit LocalZone(const char* zone)
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (previous_.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", previous_);
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray previous_ = qgetenv("TZ");
};

// Local time is the zone of the sites (UTC+9) while it lives, as where the program runs.
class SeoulTime : public LocalZone {
public:
    SeoulTime() : LocalZone("Asia/Seoul") {}
};

} // namespace veltaro::test
