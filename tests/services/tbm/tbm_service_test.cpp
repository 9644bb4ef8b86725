/*
 * Runs TbmService against the fixture's backend and checks the pool of risk lines it draws from a
 * site's ad-hoc assessments, its list of logs, its partial updates and its replacement of pairs
 * and attendees. Rows are stored first through addLog, addSusi or the service itself, and the
 * outcome is read back through the service's list methods. Where a failure or a request body
 * matters, a test puts a hook on the backend with refuseWhen, which sees requests before they are
 * carried out and may turn them down.
 */
#include "services/tbm/tbm_service.h"

#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "services/risk/risk_assessment_service.h"
#include "services/tbm/tbm_fixture.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonDocument>

namespace veltaro {
namespace {

struct TbmServiceTest : test::TbmFixture {
    // An ad-hoc assessment of the site with (work, sub-work, hazard, measure) lines in order.
    QString addSusi(const QDate& assessedAt, const QList<QStringList>& lines)
    {
        RaSusi susi;
        susi.siteId = site.id;
        susi.siteName = site.name;
        susi.assessedAt = assessedAt;
        // The assessment goes in before its lines because they carry the id that this insert
        // returns.
        const QString id = test::insertRow(RiskAssessmentService::susiTable, susi.toInsert());
        QJsonArray rows;
        for (int i = 0; i < lines.size(); ++i) {
            RaSusiItem item;
            item.susiId = id;
            // value() yields an empty string for a line with fewer than four entries, where an
            // index would run past the end.
            item.repWork = lines[i].value(0);
            item.subWork = lines[i].value(1);
            item.hazard = lines[i].value(2);
            item.measure = lines[i].value(3);
            item.sortOrder = i;
            rows.append(item.toInsert());
        }
        test::insertRows(RiskAssessmentService::susiItemsTable, rows);
        return id;
    }

    // Hazards are returned untrimmed, so a test can tell from the blanks which of two equal lines
    // was kept.
    static QStringList hazards(const QList<RaSusiItem>& pool)
    {
        QStringList list;
        for (const RaSusiItem& line : pool)
            list << line.hazard;
        return list;
    }
};

TEST_F(TbmServiceTest, PoolKeepsTheNewerOfEqualLinesDropsBlanksAndSortsByWork)
{
    // The rebar line is stored in both assessments and differs only in outer blanks, so the two
    // count as one. The second assessment also holds a line whose hazard is just blanks, which is
    // dropped, and one with an empty measure, which stays.
    const QString older =
        addSusi(QDate(2025, 1, 10), {{"철근", "", "감전", "누전차단기 "}, {"골조", "", "추락", "안전대"}});
    addSusi(QDate(2025, 3, 1),
            {{" 철근", "", " 감전", "누전차단기"}, {"", "", "   ", "빈 위험요인"}, {"가설", "비계", "붕괴", ""}});
    const QList<RaSusiItem> pool = TbmService::getSusiPool(site.id);
    // The order follows the work with its blanks ignored: 가설, 골조, 철근. Sorting the raw text would
    // put " 철근" first because of its leading blank.
    EXPECT_EQ(hazards(pool), (QStringList{"붕괴", "추락", " 감전"}));
    EXPECT_EQ(pool.last().repWork, QStringLiteral(" 철근")) << "the newer assessment's line, as stored";

    // Without the older assessment its 추락 line goes, while the rebar line stays because it came
    // from the newer one.
    RiskAssessmentService::softDeleteSusi(older);
    EXPECT_EQ(hazards(TbmService::getSusiPool(site.id)), (QStringList{"붕괴", " 감전"}));
    EXPECT_TRUE(TbmService::getSusiPool(test::saveSite(QStringLiteral("빈 현장")).id).isEmpty());
}

TEST_F(TbmServiceTest, ListsLiveLogsNewestFirstUndatedLastAndKeepsChildrenOfDeletedOnes)
{
    // Stored first although it must list last, so insertion order cannot pass for the sort by
    // date.
    addLog(std::nullopt, QStringLiteral("날짜 없음"), true);
    const TbmLog march = addLog(QDate(2025, 3, 5), QStringLiteral("3월"));
    addLog(QDate(2025, 5, 7), QStringLiteral("5월"));
    addLog(QDate(2025, 6, 1), QStringLiteral("다른 현장"), false, test::saveSite(QStringLiteral("B")).id);
    addAttendees(march.id, {{QStringLiteral("철근공"), QStringLiteral("갑")}});

    QStringList names;
    for (const TbmLog& log : TbmService::listLogs(site.id))
        names << *log.workName;
    EXPECT_EQ(names, (QStringList{"5월", "3월", "날짜 없음"}));
    EXPECT_TRUE(TbmService::listLogs(site.id).last().isDraft);
    // Without a site the list spans both sites: three logs here and one at B.
    EXPECT_EQ(TbmService::listLogs().size(), 4);

    TbmService::softDeleteLog(march.id);
    EXPECT_EQ(TbmService::listLogs(site.id).size(), 2);
    EXPECT_EQ(TbmService::listAttendees(march.id).size(), 1);
}

TEST_F(TbmServiceTest, UpdateWithoutSiteAndDateLeavesThemAndNeverTouchesThePdfAddress)
{
    const TbmLog stored = addLog(QDate(2025, 3, 5), QStringLiteral("타설"));
    // The address is written straight to the table because updateLog is expected to leave that
    // column alone.
    test::updateRows(TbmLog::table, "id", stored.id, {{"pdf_url", "https://tablet.example/a.pdf"}});
    // Site, date and address stay unset in the edit, so writing it over the whole row would wipe
    // the stored values.
    TbmLog edit;
    edit.workName = QStringLiteral("양생");
    TbmService::updateLog(stored.id, edit.toInsert());
    const TbmLog after = TbmService::listLogs(site.id).first();
    EXPECT_EQ(after.siteId, site.id);
    EXPECT_EQ(after.tbmDate, QDate(2025, 3, 5));
    EXPECT_EQ(after.workName, QStringLiteral("양생"));
    EXPECT_EQ(after.pdfUrl, QStringLiteral("https://tablet.example/a.pdf"));
}

TEST_F(TbmServiceTest, ReplacementNumbersRowsUnderTheLogAndSendsNoSignatureKeyWithoutOne)
{
    const TbmLog log = addLog(QDate(2025, 3, 5));
    QList<QByteArray> inserts;
    // The hook returns false for every request and so refuses none; it merely records the bodies
    // of attendee inserts.
    backend.refuseWhen([&](const HttpRequest& r) {
        if (test::isTableRequest(r, TbmAttendee::table, "POST"))
            inserts << test::bodyOf(r);
        return false;
    });
    // The given positions 5, 5 and 9 hold a duplicate and a gap, and no log id is set. The stored
    // rows must carry 0, 1, 2 from their place in the list, and the id passed as the first
    // argument.
    TbmService::replacePairs(log.id, {{.cause = QStringLiteral("가"), .sortOrder = 5},
                                      {.measure = QStringLiteral("나"), .sortOrder = 5},
                                      {.cause = QStringLiteral("다"), .sortOrder = 9}});
    TbmService::replaceAttendees(log.id, {{.name = QStringLiteral("홍길동")},
                                          {.name = QStringLiteral("서명함"), .signature = QStringLiteral("iVBOR")}});
    const QList<TbmPair> pairs = TbmService::listPairs(log.id);
    ASSERT_EQ(pairs.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pairs[i].sortOrder, i);
        EXPECT_EQ(pairs[i].tbmLogId, log.id);
    }
    EXPECT_EQ(pairs[1].measure, QStringLiteral("나"));
    EXPECT_FALSE(pairs[1].cause);
    // Both attendees travel in one request, so they are stored together or not at all.
    ASSERT_EQ(inserts.size(), 1);
    const QJsonArray sent = QJsonDocument::fromJson(inserts.first()).object().value("new_rows").toArray();
    EXPECT_FALSE(sent[0].toObject().contains("signature"));
    EXPECT_EQ(sent[1].toObject().value("signature").toString(), QStringLiteral("iVBOR"));

    TbmService::replacePairs(log.id, {});
    EXPECT_TRUE(TbmService::listPairs(log.id).isEmpty());
}

TEST_F(TbmServiceTest, AFailedReplacementNeverLosesTheStoredRows)
{
    const TbmLog log = addLog(QDate(2025, 3, 5));
    const auto named = [](QStringList names) {
        QList<TbmAttendee> rows;
        for (const QString& name : names)
            rows.append({.name = name});
        return rows;
    };
    const auto storedNames = [&] {
        QStringList names;
        for (const TbmAttendee& a : TbmService::listAttendees(log.id))
            names << a.name.value_or(QString());
        return names;
    };
    TbmService::replaceAttendees(log.id, named({"갑", "을"}));

    // With inserts refused the replacement must throw and leave the earlier two names in place.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, TbmAttendee::table, "POST"); });
    EXPECT_ANY_THROW(TbmService::replaceAttendees(log.id, named({"병"})));
    EXPECT_EQ(storedNames(), (QStringList{"갑", "을"}));

    // Here the refused step is the removal of rows, which must also surface as an exception. The
    // next replacement has to end with its own two names alone, whatever the failed attempt left
    // behind.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, TbmAttendee::table, "DELETE"); });
    EXPECT_ANY_THROW(TbmService::replaceAttendees(log.id, named({"병"})));
    backend.refuseWhen({});
    TbmService::replaceAttendees(log.id, named({"정", "무"}));
    EXPECT_EQ(storedNames(), (QStringList{"정", "무"}));
}

TEST_F(TbmServiceTest, WritesToAMissingLogFail)
{
    // No log has this id. An update that matches no row must throw, or the caller would take a
    // lost edit for a saved one.
    EXPECT_ANY_THROW(TbmService::updateLog(QStringLiteral("00000000-0000-0000-0000-000000000000"), {{"notice", "x"}}));
    EXPECT_ANY_THROW(TbmService::softDeleteLog(QStringLiteral("00000000-0000-0000-0000-000000000000")));
}

} // namespace
} // namespace veltaro
