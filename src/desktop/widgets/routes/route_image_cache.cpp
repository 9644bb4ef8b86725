/*
 * Loads images by URL in the background and remembers each outcome. The first state() call for a
 * URL records a loading entry and starts the fetch; the completion handlers settle the entry,
 * lower the pending count and then emit the signal, so listeners already see the final state.
 */
#include "desktop/widgets/routes/route_image_cache.h"

#include "platform/async/async.h"
#include "platform/http/image_fetch.h"
#include "platform/image/scaled_image.h"

namespace veltaro {

RouteImageCache::RouteImageCache(int maxSide, qint64 maxBytes, QObject* parent)
    : QObject(parent), maxSide_(maxSide), maxBytes_(maxBytes)
{
}

RouteImageCache::State RouteImageCache::state(const QString& url)
{
    const auto found = entries_.constFind(url);
    if (found != entries_.constEnd())
        return found->state;
    // Recorded before the load starts, so repeated calls do not fetch twice. Broken entries stay
    // too, so a failed URL is not retried.
    entries_.insert(url, Entry{});
    ++pending_;
    runAsync(
        this,
        [url, maxSide = maxSide_, maxBytes = maxBytes_] {
            const std::optional<QByteArray> bytes = fetchImage(url, maxBytes);
            return bytes ? decodeToFit(*bytes, QSize(maxSide, maxSide)) : QImage();
        },
        [this, url](QImage image) {
            Entry& entry = entries_[url];
            entry.state = image.isNull() ? State::broken : State::loaded;
            entry.image = image;
            --pending_;
            emit imageSettled(url);
        },
        [this, url](std::exception_ptr) {
            entries_[url].state = State::broken;
            --pending_;
            emit imageSettled(url);
        });
    return State::loading;
}

QImage RouteImageCache::image(const QString& url) const { return entries_.value(url).image; }

} // namespace veltaro

#include "moc_route_image_cache.cpp"
