#pragma once

#include "models/core/site.h"

#include <QList>

#include <functional>

namespace veltaro {

// Where document lists get the sites they may show (at most one). The default is
// SiteService::getScoped; a preview or a test may install another loader.
class ScopedSiteSource {
public:
    using Loader = std::function<QList<Site>()>;

    // Blocking; throws what the backend throws.
    static QList<Site> load();
    // An empty loader restores the default.
    static void set(Loader loader);
};

} // namespace veltaro
