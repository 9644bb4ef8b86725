#pragma once

#include "support/embedded_backend.h"
#include "support/site_ref.h"

#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

namespace veltaro {
class RebuildRun;
}

namespace veltaro::test {

// What most tests of sites start from: a fresh embedded project with the administrator
// signed in and the site scope cleared. Given `now`, the clock starts there and moves a
// second at every reading, so rows written one after the other list in that order while
// "today" stays put. The clock and the scope are put back at the end.
//
//   test::SampleSites sample(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
//   const SiteRef site = sample.addSite("한빛 현장");
//   sample.backend.signInAsNewUser("mgr@site", "김현장", "site_manager", site.id);
class SampleSites {
public:
    static constexpr const char* adminEmail = "admin@hq";

    explicit SampleSites(std::optional<QDateTime> now = std::nullopt,
                         const QString& adminName = QStringLiteral("관리자"));
    ~SampleSites();
    SampleSites(const SampleSites&) = delete;
    SampleSites& operator=(const SampleSites&) = delete;

    // Saved by the signed-in account (the administrator unless the test signed in another).
    static SiteRef addSite(const QString& name);
    static SiteRef addSite(const SiteSaveArgs& args);

    // A site manager of `siteId` (none when empty), not signed in; answers the user id.
    QString addManager(const QString& email, const QString& displayName, const QString& siteId = {});
    void signInAdmin();

    EmbeddedBackend backend;

private:
    bool clockPinned_;
};

// A rebuild over the sites the signed-in account sees, as the archive's backfill starts one.
std::unique_ptr<RebuildRun> rebuildRunOfVisibleSites();

} // namespace veltaro::test
