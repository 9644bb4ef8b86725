#pragma once

#include "models/site.h"

#include <QList>

#include <functional>

namespace veltaro {

// Where document lists get the sites they may show (at most one: the administrator's
// selected or newest site, anyone else's profile site). The default reads the signed-in
// profile and the sites from the backend and applies the scoping rules of site_scope.h;
// the shell or a test may install another loader.
class ScopedSiteSource {
public:
    using Loader = std::function<QList<Site>()>;

    // Blocking; throws what the backend throws.
    static QList<Site> load();
    // An empty loader restores the default.
    static void set(Loader loader);
};

} // namespace veltaro
