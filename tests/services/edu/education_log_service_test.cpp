/*
 * Runs the education log and photo services against a sample backend and checks what they store,
 * list, refuse and throw. Most tests go through the services and read the result back. Rows that
 * the services would not write are inserted straight into the table, storage and delete failures
 * are produced by telling the backend which requests to refuse, and access rules are tested by
 * changing the signed-in user. A refusal or a sign-in holds until it is replaced, so the order of
 * the steps matters.
 */
#include "models/kit/json_fields.h"
#include "services/edu/education_log_photo_service.h"
#include "services/edu/education_log_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "support/image_bytes.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonArray>

using namespace veltaro;

namespace {

class EducationLogServiceTest : public ::testing::Test {
protected:
    // Builds a described log that is not a draft. The instructor serves as a marker by which the
    // tests recognise a log in a list.
    EducationLog logOf(const test::SiteRef& site, QDate date, const QString& instructor = {}) const
    {
        EducationLog log;
        log.siteId = site.id;
        log.logDate = date;
        log.eduCategory = "hire";
        if (!instructor.isEmpty())
            log.instructor = instructor;
        return log;
    }
    // A log without an instructor contributes an empty text, so drafts keep their place in the
    // compared order.
    QStringList instructorsOf(const QList<EducationLog>& logs) const
    {
        QStringList names;
        for (const EducationLog& log : logs)
            names << log.instructor.value_or("");
        return names;
    }

    // Must stay above the two sites, whose initializers call it. GoogleTest builds a new fixture
    // for each test, so sites and rows are set up afresh.
    test::SampleSites sample{QDateTime(QDate(2025, 3, 7), QTime(9, 0))};
    test::SiteRef siteA = sample.addSite("현장 A");
    test::SiteRef siteB = sample.addSite("현장 B");
};

TEST_F(EducationLogServiceTest, ListsNewestDateThenNewestCreatedAndFiltersSites)
{
    // The first two logs share a date, so only the order of creation can separate them, and the
    // later one is expected first.
    EducationLogService::create(logOf(siteA, QDate(2025, 3, 4), "먼저"));
    EducationLogService::create(logOf(siteA, QDate(2025, 3, 4), "나중"));
    EducationLogService::create(logOf(siteA, QDate(2025, 3, 5), "다음날"));
    EducationLogService::create(logOf(siteB, QDate(2025, 3, 6), "B 현장"));
    EducationLog draft;
    draft.siteId = siteA.id;
    const QString draftId = EducationLogService::create(draft);

    EXPECT_EQ(instructorsOf(EducationLogService::list()), (QStringList{"B 현장", "다음날", "나중", "먼저", ""}))
        << "drafts included, undated last";
    EXPECT_EQ(instructorsOf(EducationLogService::list(QStringList{siteA.id})),
              (QStringList{"다음날", "나중", "먼저", ""}));
    // An empty list of sites means no site and finds nothing, whereas leaving the argument out
    // means no filter.
    EXPECT_TRUE(EducationLogService::list(QStringList{}).isEmpty());
    // These two dates lie one day outside March on either side. The list is then asked with the
    // 31st, which shows that the day passed only names its month.
    EducationLogService::create(logOf(siteA, QDate(2025, 2, 28), "지난달"));
    EducationLogService::create(logOf(siteA, QDate(2025, 4, 1), "다음달"));
    EXPECT_EQ(instructorsOf(EducationLogService::list(QStringList{siteA.id, siteB.id}, QDate(2025, 3, 31))),
              (QStringList{"B 현장", "다음날", "나중", "먼저"}))
        << "a month's logs only, from its first day to its last";

    EducationLogService::softDelete(draftId);
    // Site A had three dated logs and the draft. Two more were added and the draft was removed,
    // which leaves 5.
    EXPECT_EQ(EducationLogService::list(QStringList{siteA.id}).size(), 5);
    EXPECT_EQ(EducationLogService::getById(draftId).id, draftId) << "a deleted log is still read by id";
}

TEST_F(EducationLogServiceTest, WritesReachTheRowOrFail)
{
    EXPECT_ANY_THROW(EducationLogService::getById("00000000-0000-0000-0000-000000000000"));
    // Caught by hand because the message is compared too. FAIL leaves the test, so an update that
    // passes silently is reported at once.
    try {
        EducationLogService::update("00000000-0000-0000-0000-000000000000", logOf(siteA, QDate(2025, 3, 4)));
        FAIL() << "an update of no row passed";
    } catch (const std::exception& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
    }

    EducationLog log = logOf(siteA, QDate(2025, 3, 4));
    log.sealSafety = "c2VhbA==";
    log.sealManager = "c2VhbA==";
    log.contents = {"가", "나"};
    log.specialWorkNo = 3;
    const QString id = EducationLogService::create(log);
    EducationLog stored = EducationLogService::getById(id);
    EXPECT_EQ(stored.sealSafety, "c2VhbA==");
    EXPECT_EQ(stored.contents, (QStringList{"가", "나"}));
    EXPECT_EQ(stored.specialWorkNo, 3);

    // An update has to write unset fields as well. If it skipped them, the old seals would survive
    // and the checks below would find them.
    log.sealSafety.reset();
    log.sealManager.reset();
    EducationLogService::update(id, log);
    stored = EducationLogService::getById(id);
    EXPECT_EQ(stored.sealSafety, std::nullopt);
    EXPECT_EQ(stored.sealManager, std::nullopt);

    // Only growth is checked, not the size of the step, so the value must be read before the PDF
    // is recorded.
    const int before = EducationLogService::revision().value();
    EducationLogService::setPdf(id, "https://x/a.pdf", QDateTime(QDate(2025, 3, 7), QTime(10, 0)));
    EXPECT_GT(EducationLogService::revision().value(), before);
    // Reads the column from the table itself, so the check does not depend on how the service
    // reads a log.
    const QJsonObject row = test::rowWhere("education_logs", "id", id, "pdf_url");
    EXPECT_EQ(row["pdf_url"], "https://x/a.pdf");
}

TEST_F(EducationLogServiceTest, OneUnreadableRowFailsTheList)
{
    EducationLogService::create(logOf(siteA, QDate(2025, 3, 4)));
    // Inserted directly, since the log type holds its contents as a list of texts and could not
    // carry an object.
    test::insertRow("education_logs",
                    {{"site_id", siteA.id}, {"contents", QJsonArray{QJsonObject{{"a", 1}}}}, {"edu_category", "hire"}});
    // A list element that is an object reads as its JSON; a number where text belongs fails.
    EXPECT_EQ(EducationLogService::list().size(), 2);
    // Here the contents are a text that looks like a list, not a list. The two readable rows do
    // not come back either: the whole call throws.
    test::insertRow("education_logs", {{"site_id", siteA.id}, {"contents", "[]"}, {"edu_category", "hire"}});
    EXPECT_THROW(EducationLogService::list(), json::RowFormatError) << "contents stored as text";
}

TEST_F(EducationLogServiceTest, ManagersReachOnlyTheirSitesLogsPhotosAndKeys)
{
    const QString logA = EducationLogService::create(logOf(siteA, QDate(2025, 3, 4)));
    const QString logB = EducationLogService::create(logOf(siteB, QDate(2025, 3, 4)));
    const QByteArray picture = test::imageBytes(QSize(4, 4));
    // Stored before the manager signs in, so the empty photo list below means that an existing
    // photo is hidden.
    EducationLogPhotoService::upload(logB, "b.png", picture, 0);
    sample.addManager("a@site", "A 소장", siteA.id);
    sample.backend.signIn("a@site");

    EXPECT_EQ(instructorsOf(EducationLogService::list()).size(), 1);
    EXPECT_ANY_THROW(EducationLogService::getById(logB));
    // Listing another site's photos gives an empty result, while reading its log by id or adding a
    // photo to it throws.
    EXPECT_TRUE(EducationLogPhotoService::list(logB).isEmpty());
    EXPECT_ANY_THROW(EducationLogPhotoService::upload(logB, "x.png", picture, 1));
    EXPECT_NO_THROW(EducationLogPhotoService::upload(logA, "a.png", picture, 0));
    EducationLog draft;
    draft.siteId = siteA.id;
    EXPECT_NO_THROW(EducationLogService::create(draft)) << "a draft carrying the manager's site";
    EXPECT_ANY_THROW(EducationLogService::create(EducationLog{})) << "a siteless row is no row of the manager's site";
    // The record PDFs share their bucket with the tablet app's TBM PDFs: adding is open,
    // overwriting is not.
    EXPECT_NO_THROW(test::putObject("tbm-pdfs", "education/" + siteA.id + "/a.pdf", "%PDF", "application/pdf"));
    EXPECT_ANY_THROW(test::putObject("tbm-pdfs", "education/" + siteA.id + "/a.pdf", "%PDF2", "application/pdf"));

    sample.signInAdmin();
    // Only the manager's own upload to log A is there.
    EXPECT_EQ(EducationLogPhotoService::list(logA).size(), 1);
    EXPECT_NO_THROW(EducationLogPhotoService::upload(logB, "y.png", picture, 1));
    EXPECT_NO_THROW(test::putObject("tbm-pdfs", "education/nosite/x.pdf", "%PDF", "application/pdf"));
}

TEST_F(EducationLogServiceTest, PhotosKeepTheirOrderAndGoWithTheirObjects)
{
    const QString logId = EducationLogService::create(logOf(siteA, QDate(2025, 3, 4)));
    const QByteArray picture = test::imageBytes(QSize(4, 4));
    const EducationLogPhoto first = EducationLogPhotoService::upload(logId, "a.JPG", picture, 0);
    EducationLogPhotoService::upload(logId, "noext", picture, 1);
    EducationLogPhotoService::upload(logId, "c.png", picture, 2);
    EXPECT_TRUE(first.storagePath.startsWith(logId + "/")) << first.storagePath.toStdString();
    EXPECT_TRUE(first.storagePath.endsWith(".JPG"));
    EXPECT_TRUE(first.fileUrl.endsWith("/storage/v1/object/public/edu-photos/" + first.storagePath));
    // This copy is used to the end of the test, including for photos that have been removed by
    // then.
    QList<EducationLogPhoto> photos = EducationLogPhotoService::list(logId);
    ASSERT_EQ(photos.size(), 3);
    EXPECT_EQ(photos[0], first);
    // A file name without an extension gives a path without one, while .JPG above keeps its
    // capitals.
    EXPECT_FALSE(photos[1].storagePath.contains('.'));

    EducationLogPhotoService::updateCaption(first.id, "2025-03-04|굴착기 특별교육");
    EXPECT_EQ(EducationLogPhotoService::list(logId)[0].caption, "2025-03-04|굴착기 특별교육");

    // With storage refused, remove still deletes the row and does not throw, leaving the object
    // behind.
    sample.backend.refuseWhen(test::isStorageRequest);
    EXPECT_NO_THROW(EducationLogPhotoService::remove(photos[0]));
    // An empty predicate lifts the refusal. Without this the next removal could not delete its
    // object.
    sample.backend.refuseWhen({});
    EXPECT_EQ(EducationLogPhotoService::list(logId).size(), 2) << "the row went although its object stayed";
    EXPECT_TRUE(sample.backend.objectKeys("edu-photos").contains(first.storagePath));

    EducationLogPhotoService::remove(photos[1]);
    EXPECT_FALSE(sample.backend.objectKeys("edu-photos").contains(photos[1].storagePath));
    // Refuses only the row's deletion. Now remove throws and the object stays, so a photo that is
    // still listed keeps its file. Of three photos two are gone, which leaves 1.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "education_log_photos", "DELETE"); });
    EXPECT_ANY_THROW(EducationLogPhotoService::remove(photos[2]));
    sample.backend.refuseWhen({});
    EXPECT_EQ(EducationLogPhotoService::list(logId).size(), 1);
    EXPECT_TRUE(sample.backend.objectKeys("edu-photos").contains(photos[2].storagePath))
        << "a refused delete leaves the photo with its file";
}

} // namespace
