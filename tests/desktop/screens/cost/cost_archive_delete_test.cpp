/*
 * Deletes two archived documents of one site through the archive screen, against an embedded
 * backend: one whose source id matches no statement, and one whose statement was really created.
 * The failing deletion goes first, so the second also shows that the same screen still works after
 * a failure. Results are read from the toast, from the archive list and, for the real statement,
 * from its stored row. Deleting is asynchronous, so the test waits for the screen's actionFinished
 * signal before it reads them.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/doc_archive_screen.h"
#include "models/archive/document_archive_row.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/cost/cost_statement_services.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "widgets/toast.h"

namespace veltaro {
namespace {

// The archive screen's bin deletes a cost statement's source first; an entry whose statement
// cannot be deleted stays.
TEST(CostArchiveDelete, MarksTheStatementDeletedAndKeepsAnEntryWhoseSourceIsMissing)
{
    test::EmbeddedBackend backend;
    backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
    const test::SiteRef site = test::saveSite(QStringLiteral("현장A"));
    SafetyHealthCost statement = SafetyHealthCost::fromJson({{"id", ""}});
    statement.siteId = site.id;
    statement.yearMonth = "2025-03";
    const QString id = SafetyHealthCostService::create(statement);
    const QString missing = QStringLiteral("00000000-0000-4000-8000-000000000000");
    for (const auto& [type, source] :
         {std::pair{QStringLiteral("산업안전보건관리비"), id}, std::pair{QStringLiteral("환경관리비"), missing}})
        ASSERT_TRUE(DocumentArchiveService::upsert({.docType = type,
                                                    .siteId = site.id,
                                                    .siteName = site.name,
                                                    .sourceDocId = source,
                                                    .title = type,
                                                    .workDate = QDate(2025, 3, 1)},
                                                   "%PDF-1.4"));

    DocArchiveScreen screen;
    screen.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isLoading(); }));
    // Searches the rows at the moment of the call, since a deletion can change them. With no match
    // it returns an empty row, not an error.
    const auto rowOf = [&](const QString& type) {
        for (const DocumentArchiveRow& r : screen.rows())
            if (r.docType == type)
                return r;
        return DocumentArchiveRow{};
    };
    const auto toastText = [&] {
        Toast* toast = Toast::current(screen.window());
        return toast ? toast->text() : QString();
    };
    bool finished = false;
    QObject::connect(&screen, &DocArchiveScreen::actionFinished, [&] { finished = true; });

    test::answerNextDialog("actionButton");
    screen.deleteRow(rowOf(QStringLiteral("환경관리비")));
    ASSERT_TRUE(test::waitUntil([&] { return finished; }));
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("삭제 실패: "))) << toastText().toStdString();
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(DocumentArchiveService::listBySite(site.id).size(), 2);

    // The flag is still true from the first deletion; left so, the wait below would not wait for
    // the second one's signal.
    finished = false;
    test::answerNextDialog("actionButton");
    screen.deleteRow(rowOf(QStringLiteral("산업안전보건관리비")));
    ASSERT_TRUE(test::waitUntil([&] { return finished && !screen.isLoading(); }));
    EXPECT_EQ(toastText(), QStringLiteral("삭제되었습니다."));
    // The statement leaves the service's list while its row stays in the table with deleted_at
    // filled in.
    EXPECT_TRUE(SafetyHealthCostService::list(QStringList{site.id}).isEmpty());
    EXPECT_FALSE(test::storedRow("safety_health_costs", id).value("deleted_at").isNull());
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(DocumentArchiveService::listBySite(site.id).size(), 1);
}

} // namespace
} // namespace veltaro
