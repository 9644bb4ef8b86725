/*
 * Checks the assessment service as a whole: listing and deleting ad-hoc, regular and initial
 * records, importing and storing files, and the library of hazards. Records are inserted straight
 * into the tables or created through the service, then read back and compared. A hook that watches
 * requests shows how the library is read page by page. The last tests switch between the
 * administrator and two site managers to check who sees and who may change an entry. Creation
 * times order several lists and storage keys contain the time, so those tests pin the clock and
 * must release it again.
 */
#include <gtest/gtest.h>

#include "models/risk/ra_library_item.h"
#include "models/risk/ra_line_items.h"
#include "models/risk/risk_assessment.h"
#include "platform/embedded/embedded_project.h"
#include "services/kit/row_writes.h"
#include "services/risk/ra_excel_parser.h"
#include "services/risk/ra_templates.h"
#include "services/risk/risk_assessment_service.h"
#include "support/embedded_backend.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QSet>
#include <QUrlQuery>

namespace veltaro {
namespace {

using test::insertRow;

// Signs in the administrator before adding the sites, so tests run with full rights until they
// sign in someone else.
struct RiskAssessmentEmbedded : ::testing::Test {
    test::EmbeddedBackend backend;
    test::SiteRef siteA;
    test::SiteRef siteB;

    RiskAssessmentEmbedded()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        siteA = test::SampleSites::addSite(QStringLiteral("가 현장"));
        siteB = test::SampleSites::addSite(QStringLiteral("나 현장"));
    }
};

TEST_F(RiskAssessmentEmbedded, SusiListsLiveHeadersOfTheSiteNewestFirstAndUndatedLast)
{
    const QString undated = insertRow("ra_susi", {{"site_id", siteA.id}, {"site_name", siteA.name}});
    const QString older = insertRow("ra_susi", {{"site_id", siteA.id}, {"assessed_at", "2026-03-01"}});
    const QString newer = insertRow("ra_susi", {{"site_id", siteA.id}, {"assessed_at", "2026-05-01"}});
    // Has the latest date, so it would come first if the soft delete did not hide it.
    const QString deleted = insertRow("ra_susi", {{"site_id", siteA.id}, {"assessed_at", "2026-06-01"}});
    const QString other = insertRow("ra_susi", {{"site_id", siteB.id}, {"assessed_at", "2026-04-01"}});
    RiskAssessmentService::softDeleteSusi(deleted);

    QStringList ids;
    for (const RaSusi& susi : RiskAssessmentService::listSusi(siteA.id))
        ids << susi.id;
    EXPECT_EQ(ids, QStringList({newer, older, undated}));
    // Four are left: the three live headers of site A and the one of site B.
    EXPECT_EQ(RiskAssessmentService::listSusi().size(), 4) << "without a site: every site's live headers";
    EXPECT_EQ(RiskAssessmentService::listSusi(siteB.id).value(0).id, other);
}

TEST_F(RiskAssessmentEmbedded, SoftDeletesFailWhenNoRowChangedAndKeepTheLines)
{
    const QString susi = insertRow("ra_susi", {{"site_id", siteA.id}});
    // Inserted in reverse, with order 1 before order 0, so the check further down proves that
    // lines are sorted by their order column.
    insertRow("ra_susi_items", {{"susi_id", susi}, {"hazard", "둘째"}, {"sort_order", 1}});
    insertRow("ra_susi_items", {{"susi_id", susi}, {"hazard", "첫째"}, {"sort_order", 0}, {"frequency", 3}});
    const QString regular = insertRow("ra_regular", {{"site_id", siteA.id}, {"year", 2026}});
    insertRow("ra_regular_items", {{"regular_id", regular}, {"hazard", "감전"}});
    const QString initial = insertRow("ra_initial", {{"site_id", siteA.id}});
    const QString missing = QStringLiteral("00000000-0000-4000-8000-000000000000");

    RiskAssessmentService::softDeleteSusi(susi);
    RiskAssessmentService::softDeleteRegular(regular);
    RiskAssessmentService::softDeleteInitial(initial);
    // The three deletes are static and share one signature, so their addresses fit in one list and
    // a single loop holds all of them to the same rule: matching no row is an error and not a
    // silent success.
    for (const auto softDelete : {&RiskAssessmentService::softDeleteSusi, &RiskAssessmentService::softDeleteRegular,
                                  &RiskAssessmentService::softDeleteInitial}) {
        try {
            softDelete(missing);
            ADD_FAILURE() << "a delete that changed no row passed";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), noRowChangedMessage);
        }
    }

    EXPECT_TRUE(RiskAssessmentService::listSusi(siteA.id).isEmpty());
    EXPECT_TRUE(RiskAssessmentService::listRegular(siteA.id).isEmpty());
    EXPECT_TRUE(RiskAssessmentService::listInitial(siteA.id).isEmpty());
    // Only the headers were deleted. Their lines can still be read by parent id, in order and with
    // their values.
    const QList<RaSusiItem> lines = RiskAssessmentService::listSusiItems(susi);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].hazard, QStringLiteral("첫째"));
    EXPECT_EQ(lines[0].frequency, 3);
    EXPECT_EQ(lines[1].hazard, QStringLiteral("둘째"));
    EXPECT_EQ(RiskAssessmentService::listRegularItems(regular).size(), 1);
}

TEST_F(RiskAssessmentEmbedded, InitialRecordsKeepTheirRowsAndListNewestFirst)
{
    // The two records are created a day apart, so newest first has one clear answer; two records
    // with the same creation time would not.
    test::pinClock(QDateTime(QDate(2026, 1, 1), QTime(9, 0)));
    RaInitial first;
    first.siteId = siteA.id;
    first.rows = {QJsonObject{{"hazard", "떨어짐"}, {"frequency", 2}, {"severity", 3}}};
    const RaInitial stored = RiskAssessmentService::createInitial(first);
    test::pinClock(QDateTime(QDate(2026, 1, 2), QTime(9, 0)));
    // The bytes are kept as they are and not parsed as a sheet; the file name becomes the title.
    const RaInitial original =
        RiskAssessmentService::importOriginalOnly("hwp", "X.HWP", siteA.id, RaInitial::sourceDirect);
    test::unpinClock();

    const QList<RaInitial> listed = RiskAssessmentService::listInitial(siteA.id);
    ASSERT_EQ(listed.size(), 2);
    // Compares whole records, so the list has to return the same field values as the calls that
    // created them.
    EXPECT_EQ(listed[0], original);
    EXPECT_EQ(listed[1], stored);
    // No source was set on the first record, so this is the default.
    EXPECT_EQ(stored.source, QStringLiteral("용역"));
    EXPECT_EQ(stored.rows.value(0).value("hazard").toString(), QStringLiteral("떨어짐"));
    EXPECT_EQ(original.title, QStringLiteral("X.HWP"));
    EXPECT_TRUE(original.isOriginal());
    EXPECT_EQ(RiskAssessmentService::downloadInitialFile(*original.storagePath), "hwp");
}

TEST_F(RiskAssessmentEmbedded, OriginalFilesAreKeyedByExtension)
{
    // The pinned milliseconds reappear in each storage key. The 32 hex digits after them vary, so
    // the pattern checks only their shape.
    test::pinClock(QDateTime::fromMSecsSinceEpoch(1767225600000));
    struct Case {
        const char* name;
        const char* keySuffix;
        const char* contentType;
    };
    // Covers the edges of finding an extension: upper case is lowered, a name without a dot counts
    // as .xlsx, and a name ending in a dot keeps an empty extension and gets the generic content
    // type. A null content type in the table stands for the one of .xlsx.
    for (const Case& c : {Case{"X.HWP", ".hwp", "application/x-hwp"}, Case{"평가서", ".xlsx", nullptr},
                          Case{"old.xls", ".xls", "application/vnd.ms-excel"}, Case{"a.pdf", ".pdf", "application/pdf"},
                          Case{"ends.", ".", "application/octet-stream"}}) {
        const QString name = QString::fromUtf8(c.name);
        // Without a site the file goes into the "common" folder and the record has no site id.
        const RaInitial record = RiskAssessmentService::importOriginalOnly("bytes", name, std::nullopt, "용역");
        // Escaping the suffix keeps its dot literal, otherwise it would match any character.
        const QRegularExpression key("^common/orig_1767225600000_[0-9a-f]{32}"
                                     + QRegularExpression::escape(QString::fromUtf8(c.keySuffix)) + "$");
        EXPECT_TRUE(key.match(*record.storagePath).hasMatch()) << record.storagePath->toStdString();
        EXPECT_FALSE(record.siteId);
        const QString type = c.contentType ? QString::fromUtf8(c.contentType) : RiskAssessmentService::xlsxContentType;
        EXPECT_EQ(RiskAssessmentService::contentTypeForExtension(RiskAssessmentService::originalExtension(name)), type);
    }
    test::unpinClock();
}

TEST_F(RiskAssessmentEmbedded, ImportInitialStoresTheSheetItsRowsAndItsLibraryEntries)
{
    test::pinClock(QDateTime::fromMSecsSinceEpoch(1767225600000));
    // The service's own blank template is the input, so this also checks that the parser can read
    // what the template writer produces.
    const QByteArray bytes = RaInitialTemplate::buildBytes();
    const RaInitialParseResult parsed = RiskAssessmentService::parseInitialExcel(bytes, siteA.id);
    // The same bytes and parse result are imported twice, once for a site and once without one, so
    // the two records differ by their arguments and not by their content.
    const RaInitial record = RiskAssessmentService::importInitial(bytes, "양식.xlsx", parsed, siteA.id, "직접");
    const RaInitial common = RiskAssessmentService::importInitial(bytes, "공용.xlsx", parsed, std::nullopt, "용역");
    test::unpinClock();

    EXPECT_TRUE(QRegularExpression("^" + siteA.id + "/1767225600000_[0-9a-f]{32}\\.xlsx$")
                    .match(*record.storagePath)
                    .hasMatch())
        << record.storagePath->toStdString() << ": 128 random bits keep the public URL from being guessed";
    EXPECT_EQ(record.source, QStringLiteral("직접"));
    EXPECT_FALSE(record.title);
    EXPECT_EQ(record.fileName, QStringLiteral("양식.xlsx"));
    // The record holds the parsed rows, while the file is stored unchanged and downloads byte for
    // byte.
    EXPECT_EQ(record.rows, parsed.rows);
    EXPECT_EQ(RiskAssessmentService::downloadInitialFile(*record.storagePath), bytes);
    EXPECT_TRUE(QRegularExpression("^common/1767225600000_[0-9a-f]{32}\\.xlsx$").match(*common.storagePath).hasMatch());
    EXPECT_NE(record.storagePath, common.storagePath);
    EXPECT_FALSE(common.siteId);

    const QList<RaLibraryItem> library = RiskAssessmentService::listLibrary();
    ASSERT_EQ(library.size(), 2);
    EXPECT_EQ(library[0].source, QStringLiteral("최초"));
    EXPECT_EQ(library[0].siteId, siteA.id);
    EXPECT_FALSE(library[0].createdBy) << "the administrator's entries are shared";
}

// Counts the library reads that reach the embedded project, keeping the last one's query.
struct LibraryReads {
    int reads = 0;
    QString lastQuery;

    // Uses the refusal hook as an observer: it returns false for each request, so nothing is
    // blocked. The hook holds a pointer to this object, so a test has to clear it with an empty
    // function before the counter goes out of scope.
    explicit LibraryReads(test::EmbeddedBackend& backend)
    {
        backend.refuseWhen([this](const HttpRequest& r) {
            if (test::isTableRequest(r, RiskAssessmentService::libraryTable, "GET")) {
                ++reads;
                // Decoded so that tests can search the query as plain text, without percent
                // escapes.
                lastQuery = QUrl::fromPercentEncoding(test::queryOf(r).toUtf8());
            }
            return false;
        });
    }
};

TEST_F(RiskAssessmentEmbedded, LibraryPagesReturnEveryEntryOfOneBulkInsertOnce)
{
    // One insert: every row gets the same created_at, so only the id orders them.
    test::pinClock(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
    QList<RaLibraryItem> items;
    for (int i = 0; i < 2500; ++i) {
        RaLibraryItem item;
        item.hazard = QStringLiteral("위험 %1").arg(i);
        items << item;
    }
    EXPECT_EQ(RiskAssessmentService::bulkInsertLibrary(items), 2500);
    test::unpinClock();

    LibraryReads counting(backend);
    const QList<RaLibraryItem> listed = RiskAssessmentService::listLibrary();
    backend.refuseWhen({});

    // Pages hold 1000 entries, so 2500 take three reads of 1000, 1000 and 500. The short last page
    // ends the loop.
    EXPECT_EQ(counting.reads, 3);
    // The id has to follow the creation time as a tie-breaker. With equal times alone, the order
    // could change between two page reads, and an entry could come twice or not at all.
    EXPECT_TRUE(counting.lastQuery.contains("order=created_at.asc.nullslast,id.asc.nullslast"))
        << counting.lastQuery.toStdString();
    // The set removes repeats, so 2500 in both the list and the set means that every entry came
    // exactly once.
    QSet<QString> ids;
    for (const RaLibraryItem& entry : listed)
        ids.insert(entry.id);
    EXPECT_EQ(listed.size(), 2500);
    EXPECT_EQ(ids.size(), 2500);
}

TEST_F(RiskAssessmentEmbedded, ExactlyOnePageMakesASecondEmptyRequest)
{
    EXPECT_EQ(RiskAssessmentService::bulkInsertLibrary(QList<RaLibraryItem>(1000)), 1000);
    // An empty list is accepted and reports that nothing was inserted.
    EXPECT_EQ(RiskAssessmentService::bulkInsertLibrary({}), 0);
    LibraryReads counting(backend);
    EXPECT_EQ(RiskAssessmentService::listLibrary().size(), 1000);
    backend.refuseWhen({});
    // A full page cannot tell whether more entries follow, so a second read is needed, and its
    // empty answer ends the loop.
    EXPECT_EQ(counting.reads, 2);
}

// Adds one library entry as the administrator and two managers, one for each site. The entry
// carries the id of site A on purpose of the first check: being shared depends on who created it,
// not on the site.
struct LibraryRights : RiskAssessmentEmbedded {
    QString managerA;
    QString managerB;
    RaLibraryItem shared;

    LibraryRights()
    {
        // Distinct created_at values: the list order is the order of adding.
        test::pinTickingClock(QDateTime(QDate(2026, 2, 1), QTime(8, 0)));
        RaLibraryItem entry;
        entry.siteId = siteA.id;
        entry.source = RaLibraryItem::sourceInitial;
        entry.hazard = QStringLiteral("공용 위험");
        shared = RiskAssessmentService::addLibraryItem(entry);
        managerA = backend.createUser("a@veltaro.test", QStringLiteral("가 소장"), "site_manager", siteA.id);
        managerB = backend.createUser("b@veltaro.test", QStringLiteral("나 소장"), "site_manager", siteB.id);
    }
    // Unpinning in the destructor also covers a test that ends early on a failed assertion.
    ~LibraryRights() override { test::unpinClock(); }

    // Leaves the given user signed in, so a test that goes on as someone else has to sign in
    // again.
    RaLibraryItem addAs(const QString& email, const QString& hazard)
    {
        backend.signIn(email);
        RaLibraryItem entry;
        entry.hazard = hazard;
        entry.source = RaLibraryItem::sourceDirect;
        return RiskAssessmentService::addLibraryItem(entry);
    }

    static QStringList hazards(const QList<RaLibraryItem>& entries)
    {
        QStringList out;
        for (const RaLibraryItem& e : entries)
            out << e.hazard;
        return out;
    }

    // Reads with the rights of whoever is signed in. A row that user cannot see gives an empty
    // string, so checks on other people's entries sign in the administrator first.
    static QString storedHazard(const QString& id)
    {
        return test::rowWhere("ra_library", "id", id, "hazard").value("hazard").toString();
    }
};

TEST_F(LibraryRights, EntriesOfTheAdministratorAreSharedAndOthersAreOwned)
{
    EXPECT_FALSE(shared.createdBy) << "shared even with a site id";
    EXPECT_EQ(shared.siteId, siteA.id);
    const RaLibraryItem own = addAs("a@veltaro.test", QStringLiteral("가의 위험"));
    EXPECT_EQ(own.createdBy, managerA);
    addAs("b@veltaro.test", QStringLiteral("나의 위험"));

    backend.signIn("a@veltaro.test");
    // The manager sees the shared entry and the own one, in the order of adding, but not the other
    // manager's. The administrator sees all three.
    EXPECT_EQ(hazards(RiskAssessmentService::listLibrary()), QStringList({"공용 위험", "가의 위험"}));
    backend.signIn("admin@veltaro.test");
    EXPECT_EQ(RiskAssessmentService::listLibrary().size(), 3);
}

TEST_F(LibraryRights, OnlyTheOwnerOrTheAdministratorChangesAnEntry)
{
    const RaLibraryItem mine = addAs("a@veltaro.test", QStringLiteral("가의 위험"));
    const QJsonObject change{{"hazard", "바뀜"}};

    backend.signIn("b@veltaro.test");
    // Tries a shared entry and one of another manager. Both are refused with the same message, so
    // the answer does not reveal which of the two cases applied.
    for (const QString& id : {shared.id, mine.id}) {
        try {
            RiskAssessmentService::updateLibraryItem(id, change);
            ADD_FAILURE() << "update allowed";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("이 위험요인을 수정할 권한이 없습니다. (기본 항목은 개발자만)"));
        }
        try {
            RiskAssessmentService::softDeleteLibrary(id);
            ADD_FAILURE() << "delete allowed";
        } catch (const std::exception& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()),
                      QStringLiteral("이 위험요인을 삭제할 권한이 없습니다. (기본 항목은 개발자만)"));
        }
    }
    // Sent directly, past the program's own check, the rules change no row either.
    for (const QString& id : {shared.id, mine.id}) {
        // The call returns the rows it changed, so an empty result means that the backend itself
        // refused, without help from the service.
        EXPECT_TRUE(test::updatedRows("ra_library", "id", id, change).isEmpty());
    }
    EXPECT_TRUE(test::rowsWhere("ra_library", "id", mine.id, "id").isEmpty())
        << "another manager's entry is not even seen";
    // Back to the administrator, who can see both entries, to confirm that neither text changed.
    backend.signIn("admin@veltaro.test");
    EXPECT_EQ(storedHazard(shared.id), QStringLiteral("공용 위험"));
    EXPECT_EQ(storedHazard(mine.id), QStringLiteral("가의 위험"));

    backend.signIn("a@veltaro.test");
    // Seeing a shared entry does not include the right to edit it: manager A fails here and
    // succeeds with the own entry on the next line.
    EXPECT_THROW(RiskAssessmentService::updateLibraryItem(shared.id, change), std::runtime_error);
    RiskAssessmentService::updateLibraryItem(mine.id, change);
    EXPECT_EQ(storedHazard(mine.id), QStringLiteral("바뀜"));
    // A null creator is what marks an entry as shared, so clearing the column would give a private
    // entry to everyone.
    EXPECT_THROW(RiskAssessmentService::updateLibraryItem(mine.id, {{"created_by", QJsonValue()}}), std::runtime_error)
        << "an owner cannot make an entry shared";

    backend.signIn("admin@veltaro.test");
    // The administrator may edit the shared entry and delete one owned by a manager, which leaves
    // only the edited one in the list.
    RiskAssessmentService::updateLibraryItem(shared.id, change);
    RiskAssessmentService::softDeleteLibrary(mine.id);
    EXPECT_EQ(hazards(RiskAssessmentService::listLibrary()), QStringList({"바뀜"}));
}

TEST_F(LibraryRights, AnEntryThatDoesNotExistIsRefused)
{
    const QString missing = QStringLiteral("00000000-0000-4000-8000-000000000000");
    // Full rights do not help when the id matches nothing: a change that reaches no row is still
    // reported as an error.
    EXPECT_THROW(RiskAssessmentService::updateLibraryItem(missing, {{"hazard", "x"}}), std::runtime_error)
        << "the administrator too: no row changed";
    EXPECT_THROW(RiskAssessmentService::softDeleteLibrary(missing), std::runtime_error);
}

} // namespace
} // namespace veltaro
