/*
 * Tests the list of TBM logs for a site: its order and texts, opening the editor from it,
 * deleting, and printing or saving a log. Logs are put in through the service and shown by the
 * tab, either reached through the router or built alone. The tab loads in the background, so each
 * test waits for it before touching rows. The fixture pins a ticking clock, signs in an
 * administrator and adds the site that the tests share; dialog answers are queued before the click
 * that opens the dialog.
 */
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/ra_tbm_write.h"

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/form_page_shell.h"
#include "models/archive/document_archive_row.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/tbm/tbm_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

// The backend is declared ahead of the printer, the system services and the files, so it is the
// last of them to be destroyed.
struct RaTbmTabTest : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    test::SiteRef site;

    // The clock is pinned before any row is made, so a draft started in a test is dated
    // 2025-03-07. It is shared by the whole process, which is why the destructor lets it go again.
    RaTbmTabTest()
    {
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));
    }
    ~RaTbmTabTest() override { test::unpinClock(); }

    // Stores a log directly, without the editor, so a test can make shapes that matter to the
    // list, such as a log with no date. An empty siteId means the fixture's site.
    TbmLog add(const std::optional<QDate>& date, const QString& workName, const QString& location = {},
               const QString& company = {}, const QString& siteId = {})
    {
        TbmLog log;
        log.siteId = siteId.isEmpty() ? site.id : siteId;
        log.siteName = site.name;
        log.tbmDate = date;
        log.workName = workName;
        log.location = location;
        log.workCompany = company;
        return TbmService::createLog(log);
    }

    // Joins title and subtitle into one string for each row, so that a single comparison covers
    // the order and the texts.
    static QStringList titles(const RaTbmTab& tab)
    {
        QStringList list;
        for (DocListRow* row : tab.rows())
            list << row->titleText() + " / " + row->subtitleText();
        return list;
    }
};

// Reaches the tab by its route, so the page frame and its title are tested as well, then starts a
// new log and comes back to the list.
TEST_F(RaTbmTabTest, ListsTheSitesLogsNewestFirstWithTheirSubtitles)
{
    // This log has neither a date nor texts: its title shows a dash for the date and its subtitle
    // falls back to the site's name.
    add(std::nullopt, {});
    add(QDate(2025, 3, 5), QStringLiteral("거푸집 설치"), QStringLiteral("B동 2층"), QStringLiteral("가나건설"));
    add(QDate(2025, 3, 6), {}, QStringLiteral("A동"), {});
    DesktopRouter router(desktopRoutes(), [] { return true; });
    QWidget* view = router.view();
    view->resize(1280, 860);
    view->show();
    router.go("/desktop/tbm");
    auto* frame = qobject_cast<FormPageShell*>(router.currentPage());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), QStringLiteral("TBM 일지"));
    auto* tab = qobject_cast<RaTbmTab*>(frame->child());
    ASSERT_TRUE(tab);
    ASSERT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("3건"));
    // Dated logs come newest first and the undated one last, although it was stored first. A
    // subtitle joins the parts that are filled in, so the log with just a location shows A동
    // without separators.
    EXPECT_EQ(titles(*tab),
              (QStringList{"2025-03-06 TBM 일지 / A동", "2025-03-05 TBM 일지 / 거푸집 설치 · B동 2층 · 가나건설",
                           "- TBM 일지 / 한빛 신축공사"}));
    const DocListRow* row = tab->rows().first();
    EXPECT_EQ(row->outputButton()->toolTip(), QStringLiteral("출력"));
    EXPECT_EQ(row->deleteButton()->toolTip(), QStringLiteral("삭제"));
    EXPECT_EQ(row->editButton()->toolTip(), QStringLiteral("편집"));
    test::saveShot(view, "tbm_list.png");

    // "새 TBM 일지" shows the editor in place of the list; its back button brings the list
    // back with the new draft listed like any other log.
    QPushButton* newButton = nullptr;
    for (QPushButton* button : tab->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("새 TBM 일지"))
            newButton = button;
    ASSERT_TRUE(newButton);
    newButton->click();
    auto* editor = qobject_cast<RaTbmWrite*>(tab->editor());
    ASSERT_TRUE(editor);
    // The draft's row is made while the editor prepares. Going back earlier could miss the fourth
    // row expected below.
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
    editor->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !tab->isEditing() && tab->rows().size() == 4; }));
    // The draft carries the pinned day, later than the other dates, and so heads the list.
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("2025-03-07 TBM 일지"));
}

// Counts the requests that read the list around one save. The save writes several tables that each
// announce a change, and the tab should not read its list again for each of them.
TEST_F(RaTbmTabTest, ASaveFromTheListReadsTheListOnceWhenTheEditorCloses)
{
    add(QDate(2025, 3, 5), QStringLiteral("거푸집 설치"));
    RaTbmTab tab;
    tab.resize(1280, 860);
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading() && tab.rows().size() == 1; }));
    tab.rows().first()->editButton()->click();
    auto* editor = qobject_cast<RaTbmWrite*>(tab.editor());
    ASSERT_TRUE(editor);
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));

    // Counts the reads of the log table that filter by site, which is how the list asks for its
    // rows. A read of one log by its id is left out. The two conditions give a bool, so a request
    // adds 0 or 1.
    const auto listReads = [&] {
        int reads = 0;
        for (const HttpRequest& r : backend.requests())
            reads += test::isTableRequest(r, TbmLog::table, "GET") && test::queryOf(r).contains("site_id=eq.");
        return reads;
    };
    // Taken once the editor is ready, so that the reads made by opening it do not count.
    const int before = listReads();
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isEditing() && tab.rows().size() == 1; }));
    // The archive entry written after the save moves the archive's counter once more.
    ASSERT_TRUE(test::waitUntil([&] { return DocumentArchiveService::listBySite(site.id).size() == 1; }));
    // Lets late reloads arrive before the count; without it a surplus read could slip past the
    // check.
    test::settle();
    // One reload for each of the three child lists would already exceed the two allowed here.
    EXPECT_LE(listReads() - before, 2); // the pairs, potentials and attendees each raised the counter
}

// Checks that a confirmed deletion hides the log and takes its entry out of the archive, while the
// log's child rows remain. "Leaves the archive" means that the log is gone from there.
TEST_F(RaTbmTabTest, DeletingSoftDeletesAndLeavesTheArchive)
{
    const TbmLog log = add(QDate(2025, 3, 5), QStringLiteral("타설"));
    TbmService::replacePairs(log.id, {{.cause = QStringLiteral("추락")}});
    // The archive entry is filed by hand, since no editor saved this log; sourceDocId ties it to
    // the log being deleted.
    DocumentArchiveService::upsert({.docType = RaTbmTab::docType,
                                    .siteId = site.id,
                                    .siteName = site.name,
                                    .sourceDocId = log.id,
                                    .title = QStringLiteral("타설"),
                                    .workDate = *log.tbmDate},
                                   "%PDF");
    // Filing runs in the background, so it has to be finished before the entries are counted.
    ASSERT_TRUE(test::archivesFiled());
    ASSERT_EQ(DocumentArchiveService::listBySite(site.id).size(), 1);
    RaTbmTab tab;
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return tab.rows().size() == 1; }));

    // A cancelled confirmation comes first and must leave the log in place.
    test::answerNextDialog("cancelButton");
    tab.rows().first()->deleteButton()->click();
    EXPECT_EQ(TbmService::listLogs(site.id).size(), 1);

    test::answerNextDialog("actionButton");
    tab.rows().first()->deleteButton()->click();
    // The soft delete already reloads the list while the archive entry is being removed.
    ASSERT_TRUE(
        test::waitUntil([&] { return tab.rows().isEmpty() && DocumentArchiveService::listBySite(site.id).isEmpty(); }));
    EXPECT_EQ(tab.messageText(), QStringLiteral("작성한 TBM 일지가 없습니다."));
    EXPECT_TRUE(TbmService::listLogs(site.id).isEmpty());
    EXPECT_EQ(TbmService::listPairs(log.id).size(), 1) << "children stay with the soft-deleted log";
}

// Sends a stored log through the output dialog three times: to the printer, to a folder choice
// that is cancelled, and to a real folder.
TEST_F(RaTbmTabTest, OutputPrintsAndSavesTheStoredLog)
{
    const TbmLog log = add(QDate(2025, 3, 5), QStringLiteral("타설"));
    TbmService::replacePairs(log.id,
                             {{.cause = QStringLiteral("거푸집 붕괴"), .measure = QStringLiteral("동바리 점검")}});
    TbmService::replaceAttendees(log.id, {{.workType = QStringLiteral("형틀목공"), .name = QStringLiteral("홍길동")}});
    RaTbmTab tab;
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return tab.rows().size() == 1; }));

    test::answerNextDialog("printButton");
    tab.rows().first()->outputButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    // Reads the text back out of the printed PDF, which shows that the child rows were loaded from
    // the backend for the output, as the list row does not show them.
    const QString printed = test::pdfText(test::writeTestPdf("tbm-printed.pdf", printer->jobs.first().pdf));
    EXPECT_TRUE(printed.contains(QStringLiteral("거푸집 붕괴")));
    EXPECT_TRUE(printed.contains(QStringLiteral("홍길동")));

    // An empty folder stands for a cancelled choice.
    system->folderToChoose.clear();
    test::answerNextDialog("pdfButton");
    tab.rows().first()->outputButton()->click();
    EXPECT_TRUE(toastText(&tab).isEmpty()) << "a cancelled folder choice says nothing";

    system->folderToChoose = files.path();
    test::answerNextDialog("pdfButton");
    tab.rows().first()->outputButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(&tab).startsWith(QStringLiteral("저장됨: ")); }));
    // The file is named after the log's own date, 2025-03-05, and not after the pinned day.
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("03월 05일 TBM일지.pdf"))));
}

TEST_F(RaTbmTabTest, ASiteManagerWithoutASiteSeesOnlyTheHint)
{
    // Signing in again replaces the administrator from the fixture with a manager who belongs to
    // no site.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("현장관리자"), "site_manager");
    RaTbmTab tab;
    tab.show();
    ASSERT_TRUE(test::waitUntil([&] { return !tab.isLoading(); }));
    EXPECT_EQ(tab.messageText(), QStringLiteral("먼저 현장을 등록하세요."));
}

} // namespace
} // namespace veltaro
