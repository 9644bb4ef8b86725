/*
 * Stands in for the network in tests: send logs the request, then picks an answer. One mutex
 * guards the log, the queue and the handler, so a test may queue answers or read the log while
 * other threads send.
 */
#pragma once

#include "platform/http/http_transport.h"
#include "platform/http/http_types.h"

#include <QList>

#include <deque>
#include <functional>
#include <mutex>

namespace veltaro::test {

// An HttpTransport that records every request and answers from a queue of
// canned responses (or a handler); with neither it answers 200 "[]".
class FakeHttpTransport final : public HttpTransport {
public:
    using Handler = std::function<HttpResponse(const HttpRequest&)>;

    HttpResponse send(const HttpRequest& request) override
    {
        std::lock_guard lock(mutex_);
        requests_.append(request);
        // Queued replies go first, one per request in order: after reply(500) with a handler set,
        // the first send gets 500 and the second reaches the handler.
        if (!replies_.empty()) {
            HttpResponse next = replies_.front();
            replies_.pop_front();
            return next;
        }
        // Runs with the mutex held, so a handler must not call this object's methods.
        if (handler_)
            return handler_(request);
        return HttpResponse{200, {}, "[]"};
    }

    void reply(int status, const QByteArray& body = {}, const HttpHeaders& headers = {})
    {
        std::lock_guard lock(mutex_);
        replies_.push_back(HttpResponse{status, headers, body});
    }

    void onRequest(Handler handler)
    {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }

    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }

    HttpRequest last() const
    {
        std::lock_guard lock(mutex_);
        return requests_.isEmpty() ? HttpRequest{} : requests_.last();
    }

    // The handler stays installed.
    void clear()
    {
        std::lock_guard lock(mutex_);
        requests_.clear();
        replies_.clear();
    }

private:
    mutable std::mutex mutex_;
    QList<HttpRequest> requests_;
    std::deque<HttpResponse> replies_;
    Handler handler_;
};

} // namespace veltaro::test
