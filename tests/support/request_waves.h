#pragma once

#include "platform/async/together.h"
#include "platform/http/http_transport.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

namespace veltaro {
struct HttpRequest;
struct HttpResponse;
} // namespace veltaro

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
        QString path;  // "/rest/v1/sites"
        QString query; // "select=...&id=eq.x"
        int wave = 0;
    };

    explicit WaveCountingTransport(std::shared_ptr<HttpTransport> inner) : inner_(std::move(inner)) {}

    HttpResponse send(const HttpRequest& request) override;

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
