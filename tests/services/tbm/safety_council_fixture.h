/*
 * Gives the safety council tests a signed-in administrator, one saved site and short builders for
 * minutes and their rows. addLog stores minutes through the service and returns them with their
 * id, while attendee and extra only build values that a test hands on itself.
 */
#pragma once

#include "models/tbm/safety_council.h"
#include "services/tbm/safety_council_service.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"

#include <gtest/gtest.h>

namespace veltaro::test {

// An administrator signed in on a fresh embedded project with one site.
struct SafetyCouncilFixture : ::testing::Test {
    EmbeddedBackend backend;
    SiteRef site;

    SafetyCouncilFixture()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = saveSite(QStringLiteral("한빛 신축공사"));
    }

    SafetyCouncilLog addLog(const std::optional<QDate>& date, const QString& round = {},
                            const std::optional<QString>& siteId = std::nullopt)
    {
        SafetyCouncilLog log;
        // Without a site id the minutes belong to the fixture's site. The site name below stays
        // that site's even when another id is given.
        log.siteId = siteId.value_or(site.id);
        log.siteName = site.name;
        log.meetDate = date;
        log.round = round;
        log.statutory = SafetyCouncilLog::pad({});
        return SafetyCouncilService::createLog(log);
    }

    // A signature left out stays nullopt, which is different from an empty one.
    static SafetyCouncilAttendee attendee(const QString& workType, const QString& name,
                                          const std::optional<QString>& signature = std::nullopt)
    {
        return {.workType = workType, .name = name, .signature = signature};
    }

    static SafetyCouncilExtraRow extra(const QString& item, const QString& content = {}, const QString& note = {})
    {
        return {.item = item, .content = content, .note = note};
    }
};

} // namespace veltaro::test
