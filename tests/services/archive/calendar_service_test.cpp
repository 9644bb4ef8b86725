/*
 * Files documents through DocumentArchiveService and reads them back by month through
 * CalendarService, so the tests cover the path from an archive entry to a calendar row. The
 * fixture signs in an administrator who can file for both sites; one test then switches accounts
 * to see the list narrow. The last test needs no backend and parses rows directly.
 */
#include <gtest/gtest.h>

#include "services/archive/archive_entry.h"
#include "services/archive/calendar_service.h"
#include "services/archive/document_archive_service.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"

namespace veltaro {
namespace {

struct Calendar : ::testing::Test {
    test::EmbeddedBackend backend;
    test::SiteRef siteA;
    test::SiteRef siteB;

    Calendar()
    {
        // Signing in comes first, because the sites are saved under the current account.
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        siteA = test::saveSite(QStringLiteral("현장A"));
        siteB = test::saveSite(QStringLiteral("현장B"));
    }

    // The id doubles as the title, so a test can name the documents it expects in a list.
    void archive(const test::SiteRef& site, const QString& type, const QString& id, const QDate& day)
    {
        // A failed assertion here leaves only this helper, and the calling test runs on.
        ASSERT_TRUE(DocumentArchiveService::upsert({.docType = type,
                                                    .siteId = site.id,
                                                    .siteName = site.name,
                                                    .sourceDocId = id,
                                                    .title = id,
                                                    .workDate = day},
                                                   "%PDF-1.4"));
    }
    static QStringList titles(const QList<CalendarDoc>& docs)
    {
        QStringList out;
        for (const CalendarDoc& doc : docs)
            out << doc.title;
        return out;
    }
};

TEST_F(Calendar, AMonthRunsFromItsFirstDayUpToTheNextMonthsFirst)
{
    const QString tbm = QStringLiteral("TBM 일지");
    // Filed out of date order, with one day on either side of December, so both the sorting and
    // the month's two borders are tested.
    archive(siteA, tbm, "nov30", QDate(2025, 11, 30));
    archive(siteA, tbm, "dec31", QDate(2025, 12, 31));
    archive(siteA, tbm, "dec01", QDate(2025, 12, 1));
    archive(siteB, QStringLiteral("안전업무일지"), "dec15", QDate(2025, 12, 15));
    archive(siteA, tbm, "jan01", QDate(2026, 1, 1));

    const QList<CalendarDoc> december = CalendarService::listMonth(2025, 12);
    // Without a site the list spans both sites: dec15 belongs to site B.
    EXPECT_EQ(titles(december), (QStringList{"dec01", "dec15", "dec31"}));
    EXPECT_EQ(december.first().docType, "tbm");
    // The label is the type as it was filed, while docType is a short code derived from it.
    EXPECT_EQ(december.first().docLabel, tbm);
    EXPECT_EQ(december.first().dayKey(), "2025-12-01");
    EXPECT_TRUE(december.first().hasPdf());
    EXPECT_EQ(december.at(1).docType, "safety_work");
    EXPECT_EQ(titles(CalendarService::listMonth(2025, 12, siteB.id)), (QStringList{"dec15"}));
    EXPECT_EQ(titles(CalendarService::listMonth(2026, 1)), (QStringList{"jan01"}));
}

TEST_F(Calendar, TheViewFollowsTheArchivesSiteRuleAndIsReadOnly)
{
    archive(siteA, QStringLiteral("TBM 일지"), "a", QDate(2025, 3, 7));
    archive(siteB, QStringLiteral("TBM 일지"), "b", QDate(2025, 3, 7));
    backend.signInAsNewUser("kim@veltaro.test", QStringLiteral("김현장"), "site_manager", siteA.id);
    EXPECT_EQ(titles(CalendarService::listMonth(2025, 3)), (QStringList{"a"})) << "no filter, still only the own site";
    // Naming a foreign site gives an empty list, not an error.
    EXPECT_TRUE(CalendarService::listMonth(2025, 3, siteB.id).isEmpty());
    EXPECT_ANY_THROW(test::removeRows("document_calendar", "doc_id", "a"));
    // Back as administrator, both documents are still there, so the refused removal took nothing
    // away.
    backend.signIn("admin@veltaro.test");
    EXPECT_EQ(CalendarService::listMonth(2025, 3).size(), 2);
}

TEST(CalendarDocRow, ADateThatIsNotOneFailsTheMonthAndAnEmptyUrlIsNoPdf)
{
    const CalendarDoc doc = CalendarDoc::fromMap(
        {{"doc_type", "x"}, {"doc_label", "L"}, {"doc_date", "2025-03-07"}, {"title", "t"}, {"pdf_url", ""}});
    EXPECT_FALSE(doc.hasPdf());
    // Without a URL the key is built from type, day and title; with one, as in the next case, type
    // and URL are enough.
    EXPECT_EQ(doc.key(), "x_2025-03-07_t");
    EXPECT_EQ(CalendarDoc::fromMap({{"doc_type", "x"}, {"doc_date", "2025-03-07"}, {"pdf_url", "u"}}).key(), "x_u");
    // A day in another format and a missing day both throw, so a bad row cannot slip into a month
    // undated.
    EXPECT_ANY_THROW(CalendarDoc::fromMap({{"doc_date", "07.03.2025"}}));
    EXPECT_ANY_THROW(CalendarDoc::fromMap({{"title", "no date"}}));
    EXPECT_EQ(CalendarDoc::fromMap({{"doc_type", "heat_index"}, {"doc_date", "2025-03-07"}}).color(),
              QColor(0xD8, 0x5A, 0x30));
}

} // namespace
} // namespace veltaro
