/*
 * Answers which sites a document list may show, through a replaceable loader that a mutex guards.
 */
#include "services/core/scoped_site_source.h"

#include "services/core/site_service.h"

#include <QMutex>

namespace veltaro {

namespace {
QMutex loaderMutex;

ScopedSiteSource::Loader& installed()
{
    static ScopedSiteSource::Loader loader;
    return loader;
}
} // namespace

QList<Site> ScopedSiteSource::load()
{
    Loader loader;
    {
        // The loader is copied under the lock and called after its release, so a blocking load
        // never holds up set() or another load().
        QMutexLocker lock(&loaderMutex);
        loader = installed();
    }
    return loader ? loader() : SiteService::getScoped();
}

void ScopedSiteSource::set(Loader loader)
{
    QMutexLocker lock(&loaderMutex);
    installed() = std::move(loader);
}

} // namespace veltaro
