/*
 * Forwards each request to the inner transport and numbers it by what had completed when it began.
 * send() works out the wave under the lock, releases the lock for the waits and the inner call so
 * that requests can overlap, and records the completion afterwards.
 */
#include "support/request_waves.h"

#include "platform/http/http_types.h"

#include <QThread>

#include <algorithm>

namespace veltaro::test {

HttpResponse WaveCountingTransport::send(const HttpRequest& request)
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
    // Done in a destructor so that it follows the inner send() even when that throws. Subtracting
    // the first half keeps odd delays whole: 25 ms is split into 12 before and 13 after.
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

} // namespace veltaro::test
