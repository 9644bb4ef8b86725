#pragma once

#include "models/site.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>

namespace veltaro {

// What the worker-profile screens need of the site scope and the site's registration
// token. Screens call WorkerSiteAccess::instance(); tests install their own.
class WorkerSiteAccess {
public:
    virtual ~WorkerSiteAccess() = default;

    // At most one site: the one the screen works on.
    virtual QList<Site> getScoped() = 0;
    // The site ids lists filter by.
    virtual QStringList scopedSiteIds() = 0;
    // The stored token, issued first when the site has none.
    virtual QString ensureQrToken(const QString& siteId) = 0;
    // Stores a new token; fails when no site row took it.
    virtual QString rotateQrToken(const QString& siteId) = 0;

    static WorkerSiteAccess& instance();
    // nullptr restores the backend one.
    static void setInstance(std::shared_ptr<WorkerSiteAccess> access);
};

// Over the backend: the sites the signed-in user may read (the backend's row rules keep a
// site manager to their own site), the administrator's selection among them or the newest.
class BackendWorkerSiteAccess final : public WorkerSiteAccess {
public:
    QList<Site> getScoped() override;
    QStringList scopedSiteIds() override;
    QString ensureQrToken(const QString& siteId) override;
    QString rotateQrToken(const QString& siteId) override;
};

} // namespace veltaro
