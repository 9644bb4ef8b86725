#pragma once

#include "platform/http/http_types.h"

#include <QList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>

namespace veltaro::test {

// Counts the requests of an action and how many of them had to wait for one another. A
// request's wave is 1 + the highest wave among the requests that had completed before it
// started (a logical clock, no timing): requests sent together share a wave, a request
// sent with the answer of another comes a wave later. On a project 100 ms away an action
// takes about its waves times 100 ms.
class WaveCountingTransport final : public HttpTransport {
public:
    struct Sent {
        QByteArray method;
        QString path;    // "/rest/v1/sites"
        QString query;   // "select=...&id=eq.x"
        int wave = 0;
    };

    explicit WaveCountingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}

    HttpResponse send(const HttpRequest& request) override
    {
        int wave = 0;
        int generation = 0;
        std::chrono::milliseconds delay{};
        {
            std::lock_guard lock(mutex_);
            wave = completedWave_ + 1;
            generation = generation_;
            delay = delay_;
            ++count_;
            highestWave_ = std::max(highestWave_, wave);
            if (recording_)
                sent_.append({request.method, request.url.path(), request.url.query(), wave});
        }
        // Half the round trip before the project answers, half after: an answer can then
        // not come back before a request sent at the same moment has arrived.
        if (delay.count() > 0)
            QThread::msleep(static_cast<unsigned long>(delay.count() / 2));
        struct Complete {
            WaveCountingTransport& self;
            int wave, generation;
            std::chrono::milliseconds delay;
            ~Complete()
            {
                if (delay.count() > 0)
                    QThread::msleep(static_cast<unsigned long>(delay.count() - delay.count() / 2));
                std::lock_guard lock(self.mutex_);
                if (generation == self.generation_)
                    self.completedWave_ = std::max(self.completedWave_, wave);
            }
        } complete{*this, wave, generation, delay};
        return inner_->send(request);
    }

    // Starts a new action: requests still under way from before count in none.
    void reset()
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        completedWave_ = 0;
        highestWave_ = 0;
        count_ = 0;
        sent_.clear();
    }

    QList<Sent> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }
    int requests() const
    {
        std::lock_guard lock(mutex_);
        return count_;
    }
    int waves() const
    {
        std::lock_guard lock(mutex_);
        return highestWave_;
    }
    // Memory measurements turn the log off (the counts go on).
    void recordRequests(bool on)
    {
        std::lock_guard lock(mutex_);
        recording_ = on;
        if (!on)
            sent_ = {};
    }

    // Holds every request for a round trip of `delay` (benchmarks): the action then takes
    // the time it would take against a project that far away.
    void setRoundTrip(std::chrono::milliseconds delay)
    {
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }

private:
    std::shared_ptr<HttpTransport> inner_;
    mutable std::mutex mutex_;
    QList<Sent> sent_;
    int completedWave_ = 0;
    int highestWave_ = 0;
    int count_ = 0;
    int generation_ = 0;
    bool recording_ = true;
    std::chrono::milliseconds delay_{};
};

} // namespace veltaro::test
