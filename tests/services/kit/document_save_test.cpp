/*
 * Checks that saving a document together with its child rows is all or nothing when the connection
 * or the server gives out. The fixture hooks the embedded backend so that a save_document request
 * meets one Moment, and saveAt runs a save under that hook, removes it and returns the error text.
 * The tests loop over kMoments, compare the stored rows with applies() and the text with fails(),
 * then put the starting document back, because the moments share one backend and the next pass
 * counts on that state.
 */
#include "services/kit/document_save.h"

#include "services/kit/ensure_id.h"

#include "models/edu/education_log.h"
#include "models/sites/worker_profile.h"
#include "platform/async/user_errors.h"
#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "platform/http/network_error.h"
#include "services/cost/cost_statement_services.h"
#include "services/edu/education_log_service.h"
#include "services/sites/worker_profile_service.h"
#include "services/tbm/tbm_service.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {
namespace {

// Where the connection (or the server) gives out during a save.
enum class Moment {
    beforeTheServer, // the request never arrived
    answerLost,      // applied and committed, the answer dropped on its way back
    failedHalfway,   // the server stopped after the document's writes, before its commit
    sentTwice,       // the answer lost and the request sent again: applied twice, answered once
};

// Labels the assertion messages: the checks sit in loops, so the line of a failure alone would not
// tell which moment it belongs to.
const char* nameOf(Moment moment)
{
    switch (moment) {
    case Moment::beforeTheServer: return "dropped before the server";
    case Moment::answerLost: return "answer lost after the commit";
    case Moment::failedHalfway: return "failed before the commit";
    case Moment::sentTwice: return "applied twice";
    }
    return "";
}

// The embedded project with an administrator and a site; saves meet `moment` when asked.
struct DocumentSaveTest : ::testing::Test {
    test::EmbeddedBackend backend;
    test::SiteRef site;

    DocumentSaveTest()
    {
        // Signing in comes first, so the site is saved as this administrator.
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::saveSite(QStringLiteral("한빛 신축공사"));
    }
    // The hook captures `this`, so it is dropped while the members it uses still exist.
    ~DocumentSaveTest() override { backend.intercept({}); }

    void breakSavesAt(Moment moment)
    {
        backend.intercept([this, moment](const HttpRequest& r) -> std::optional<HttpResponse> {
            // Only the save call meets the moment; the reads that check the result pass through
            // this same hook whenever it is set and must not be hit.
            if (r.url.path() != QStringLiteral("/rest/v1/rpc/save_document"))
                return std::nullopt;
            switch (moment) {
            case Moment::beforeTheServer: throw NetworkError(NetworkFailure::unreachable);
            // The request is applied and its response thrown away, so the caller gets the same
            // NetworkError as when nothing arrived and cannot tell the two cases apart.
            case Moment::answerLost: backend.project().send(r); throw NetworkError(NetworkFailure::unreachable);
            case Moment::sentTwice:
                EXPECT_EQ(r.repeat, RepeatPolicy::Idempotent) << "a save is marked safe to send again";
                // The first response is dropped and the second one returned, so a refusal of the
                // repeated request would reach the caller as a failed save.
                backend.project().send(r);
                return backend.project().send(r);
            case Moment::failedHalfway: {
                // One more write that fails once every write of the document was applied.
                HttpRequest failing = r;
                QJsonObject body = QJsonDocument::fromJson(r.body).object();
                QJsonArray ops = body.value("ops").toArray();
                // No site has this id, so the update fails as the last operation. Placed first, it
                // would stop the request before any write of the document had been made, and there
                // would be nothing to roll back.
                ops.append(QJsonObject{{"op", "update"},
                                       {"table", "sites"},
                                       {"id", "00000000-0000-4000-8000-000000000000"},
                                       {"values", QJsonObject{{"name", "x"}}}});
                // toArray() gave a copy, so the longer list has to be put back into the body
                // before it is serialized.
                body.insert("ops", ops);
                failing.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
                return backend.project().send(failing);
            }
            }
            // Every case above returns or throws, so this is reached only by a value outside the
            // enumerators.
            return std::nullopt;
        });
    }

    // The save under the moment: what the window would say (empty when it succeeded).
    template <typename Save>
    QString saveAt(Moment moment, Save save)
    {
        breakSavesAt(moment);
        QString said;
        try {
            save();
        } catch (...) {
            // current_exception() holds the error only inside the handler. Catching everything
            // also lets the hook be removed below, so the checks and saves that follow run
            // undisturbed.
            said = userErrorText(std::current_exception());
        }
        backend.intercept({});
        return said;
    }
};

constexpr Moment kMoments[] = {Moment::beforeTheServer, Moment::answerLost, Moment::failedHalfway, Moment::sentTwice};

// Whether the new document is stored after the moment, and whether the save said it failed.
bool applies(Moment moment) { return moment == Moment::answerLost || moment == Moment::sentTwice; }
// answerLost is true here and in applies(): the document is stored although the save reports a
// failure, so the user's next save lands on data that is already new.
bool fails(Moment moment) { return moment != Moment::sentTwice; }

bool isKorean(const QString& text)
{
    // The range is the block of Hangul syllables. One such character is enough, and an empty text
    // gives false, which is how a successful save compares equal to fails() being false.
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0xAC00 && c.unicode() <= 0xD7A3; });
}

// The old log has three pairs and attendees, the new one two, each text built from the log's name.
// A mixture is therefore visible: the new name over the old lines would read "새 옛0,옛1,옛2 3".
TEST_F(DocumentSaveTest, ATbmSaveCutAtAnyMomentStoresTheOldLogOrTheNewWhole)
{
    QString id;
    // Calls create only while no id is known and hands out the same id from then on, so a retry
    // addresses the same log. If create throws, id stays empty and the next save asks again.
    const EnsureId keep = [&](const std::function<QString()>& create) {
        if (id.isEmpty())
            id = create();
        return id;
    };
    auto form = [&](const QString& name, int lines) {
        TbmForm f;
        f.log.siteId = site.id;
        f.log.siteName = site.name;
        f.log.tbmDate = QDate(2025, 3, 7);
        f.log.workName = name;
        for (int i = 0; i < lines; ++i) {
            TbmPair pair;
            pair.cause = name + QString::number(i);
            f.pairs.append(pair);
            TbmAttendee attendee;
            attendee.name = name + QString::number(i);
            f.attendees.append(attendee);
        }
        return f;
    };
    auto stored = [&] {
        QString workName;
        for (const TbmLog& log : TbmService::listLogs(site.id))
            if (log.id == id)
                workName = log.workName.value_or(QString());
        const TbmChildren children = TbmService::children(id);
        QStringList causes;
        for (const TbmPair& pair : children.pairs)
            causes << pair.cause.value_or(QString());
        // Name, causes in the order they come back, and the number of attendees. The name part
        // stays empty when no listed log has the id.
        return QStringLiteral("%1 %2 %3").arg(workName, causes.join(',')).arg(children.attendees.size());
    };
    // The first save fails before the server: nothing stored, the id kept; the retry stores it.
    EXPECT_FALSE(saveAt(Moment::beforeTheServer, [&] {
                     TbmService::save(keep, form(QStringLiteral("옛"), 3), false);
                 }).isEmpty());
    EXPECT_TRUE(TbmService::listLogs(site.id).isEmpty());
    TbmService::save(keep, form(QStringLiteral("옛"), 3), false);
    ASSERT_EQ(stored(), QStringLiteral("옛 옛0,옛1,옛2 3"));

    for (Moment moment : kMoments) {
        const QString said = saveAt(moment, [&] { TbmService::save(keep, form(QStringLiteral("새"), 2), false); });
        EXPECT_EQ(isKorean(said), fails(moment)) << nameOf(moment) << ": " << said.toStdString();
        EXPECT_EQ(stored(), applies(moment) ? QStringLiteral("새 새0,새1 2") : QStringLiteral("옛 옛0,옛1,옛2 3"))
            << nameOf(moment);
        // "저장" again after the failure: the new log whole, on the same row.
        TbmService::save(keep, form(QStringLiteral("새"), 2), false);
        EXPECT_EQ(stored(), QStringLiteral("새 새0,새1 2")) << nameOf(moment);
        // After answerLost the retry meets a log that is already stored; a single row shows that
        // it was overwritten and not added again.
        EXPECT_EQ(TbmService::listLogs(site.id).size(), 1);
        // Restores the three-line log that the next moment expects to find if its save is not
        // applied.
        TbmService::save(keep, form(QStringLiteral("옛"), 3), false);
    }
}

TEST_F(DocumentSaveTest, AnEducationSaveFilesAllTickedAttendeesWithTheLogOrNone)
{
    EducationLog log;
    log.siteId = site.id;
    log.logDate = QDate(2025, 3, 7);
    log.companyName = QStringLiteral("옛 회사");
    const QString logId = EducationLogService::create(log);
    QStringList workers;
    for (const char* name : {"갑", "을", "병"}) {
        WorkerProfile profile;
        profile.siteId = site.id;
        profile.workerName = QString::fromUtf8(name);
        workers << WorkerProfileService::create(profile);
    }
    auto stored = [&] {
        QStringList filed;
        // The candidates may include workers who are not filed with this log, so they are filtered
        // by its id.
        for (const WorkerProfile& profile : WorkerProfileService::candidatesForLog(site.id, logId))
            if (profile.educationLogId == logId)
                filed << profile.workerName.value_or(QString());
        // Sorting makes the text independent of the order of the query. It goes by code point,
        // hence "갑,병,을" below although the workers were created as 갑, 을, 병.
        filed.sort();
        return EducationLogService::getById(logId).companyName.value_or(QString()) + " " + filed.join(',');
    };
    EducationLog changed = log;
    changed.companyName = QStringLiteral("새 회사");
    for (Moment moment : kMoments) {
        const QString said = saveAt(
            moment, [&] { EducationLogService::save(logId, changed, {.assign = workers, .unassign = {}}, site.name); });
        EXPECT_EQ(isKorean(said), fails(moment)) << nameOf(moment) << ": " << said.toStdString();
        EXPECT_EQ(stored(), applies(moment) ? QStringLiteral("새 회사 갑,병,을") : QStringLiteral("옛 회사 "))
            << nameOf(moment);
        // Undoes the pass: old company name, nobody filed. After a moment that stored nothing, it
        // unassigns workers who were not filed, which has to succeed as well.
        EducationLogService::save(logId, log, {.assign = {}, .unassign = workers}, site.name);
    }
    // An attendee that cannot be filed (gone meanwhile) fails the save whole: nobody is
    // filed and the log keeps its values, where before the others were filed in silence.
    const QString said = [&] {
        try {
            // The first id is a real worker and the second matches no profile, so a save that
            // filed only the first would show 갑 in the stored text below.
            EducationLogService::save(logId, changed,
                                      {.assign = {workers[0], "00000000-0000-4000-8000-000000000000"}, .unassign = {}},
                                      site.name);
        } catch (...) {
            return userErrorText(std::current_exception());
        }
        // Reached when nothing was thrown; the empty text then fails the comparison with the
        // expected message.
        return QString();
    }();
    EXPECT_EQ(said, QStringLiteral("해당 자료를 찾을 수 없습니다"));
    EXPECT_EQ(stored(), QStringLiteral("옛 회사 "));
}

TEST_F(DocumentSaveTest, ACostCopyCutAtAnyMomentLeavesNoCopyWithoutItsLines)
{
    SafetyHealthCost statement = SafetyHealthCost::fromJson({{"id", ""}});
    statement.siteId = site.id;
    statement.yearMonth = QStringLiteral("2025-03");
    statement.round = QStringLiteral("총괄분");
    statement.id = SafetyHealthCostService::create(statement);
    SafetyHealthCostItem line;
    line.categoryNo = 1;
    line.description = QStringLiteral("안전모");
    // Two lines make a complete copy read "2025-04:2" in the shapes below, while a copy stored
    // without its lines would read "2025-04:0".
    SafetyHealthCostService::replaceItems(statement.id, {line, line});
    for (Moment moment : kMoments) {
        const QString said = saveAt(moment, [&] { SafetyHealthCostService::copyToNextMonth(statement); });
        EXPECT_EQ(isKorean(said), fails(moment)) << nameOf(moment) << ": " << said.toStdString();
        QStringList shapes;
        for (const SafetyHealthCost& s : SafetyHealthCostService::list(QStringList{site.id}))
            shapes << s.yearMonth + ":" + QString::number(SafetyHealthCostService::listItems(s.id).size());
        shapes.sort();
        // sentTwice also expects a single April entry, so the same copy request applied twice must
        // not leave two statements.
        EXPECT_EQ(shapes, applies(moment) ? QStringList({"2025-03:2", "2025-04:2"}) : QStringList{"2025-03:2"})
            << nameOf(moment);
        // Removes the copy but keeps the source, so the next moment starts again from "2025-03:2"
        // alone.
        for (const SafetyHealthCost& s : SafetyHealthCostService::list(QStringList{site.id}))
            if (s.id != statement.id)
                SafetyHealthCostService::softDelete(s.id);
    }
}

} // namespace
} // namespace veltaro
