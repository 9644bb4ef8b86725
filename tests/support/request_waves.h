#pragma once

#include "platform/async/together.h"
#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"

#include <QList>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace veltaro::test {

// Counts the requests of an action and how many of them had to wait for one another. A
// request's wave is 1 + the highest wave among the requests that had completed before it
// started (a logical clock, no timing), leaving out those of another branch of a
// runTogether it runs in: requests sent together share a wave, a request sent with the
// answer of another comes a wave later. On a project 100 ms away an action takes about
// its waves times 100 ms. (The embedded project answers at once, so two requests that
// pages send at the same moment from threads of their own may count as two waves.)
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
        std::vector<TogetherBranch> path = togetherPath();
        {
            std::lock_guard lock(mutex_);
            for (const Done& done : completed_)
                if (!independent(done.path, path))
                    wave = std::max(wave, done.wave);
            ++wave;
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
            std::vector<TogetherBranch> path;
            ~Complete()
            {
                if (delay.count() > 0)
                    QThread::msleep(static_cast<unsigned long>(delay.count() - delay.count() / 2));
                std::lock_guard lock(self.mutex_);
                if (generation == self.generation_ && self.recording_)
                    self.completed_.push_back({wave, std::move(path)});
            }
        } complete{*this, wave, generation, delay, std::move(path)};
        return inner_->send(request);
    }

    // Starts a new action: requests still under way from before count in none.
    void reset()
    {
        std::lock_guard lock(mutex_);
        ++generation_;
        completed_.clear();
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
    // Memory measurements turn the log off, and the waves with it (the count goes on).
    void recordRequests(bool on)
    {
        std::lock_guard lock(mutex_);
        recording_ = on;
        if (!on) {
            sent_ = {};
            completed_ = {};
        }
    }

    // Holds every request for a round trip of `delay` (benchmarks): the action then takes
    // the time it would take against a project that far away.
    void setRoundTrip(std::chrono::milliseconds delay)
    {
        std::lock_guard lock(mutex_);
        delay_ = delay;
    }

private:
    struct Done {
        int wave;
        std::vector<TogetherBranch> path;
    };
    // Two branches of one runTogether, at whatever depth they part.
    static bool independent(const std::vector<TogetherBranch>& a, const std::vector<TogetherBranch>& b)
    {
        for (size_t k = 0; k < a.size() && k < b.size(); ++k) {
            if (a[k].group != b[k].group)
                return false;
            if (a[k].branch != b[k].branch)
                return true;
        }
        return false;
    }

    std::shared_ptr<HttpTransport> inner_;
    mutable std::mutex mutex_;
    QList<Sent> sent_;
    std::vector<Done> completed_;
    int highestWave_ = 0;
    int count_ = 0;
    int generation_ = 0;
    bool recording_ = true;
    std::chrono::milliseconds delay_{};
};

} // namespace veltaro::test
