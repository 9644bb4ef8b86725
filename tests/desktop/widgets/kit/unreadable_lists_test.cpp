/*
 * Runs one test over several screens that list rows written by others. For each entry of kLists a
 * writer account stores a good, a malformed and another good row, then a manager opens the screen
 * and the test counts rows read and rows marked unreadable. If one was marked, it is deleted
 * through its button and the screen is opened again to see that it is gone. An entry supplies
 * write, which inserts a row, and open, which builds the screen, waits for it and returns a Shown.
 */
#include "desktop/screens/cost/action_report_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/screens/qr/qr_store_screen.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/iso_offset.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <functional>

namespace veltaro {
namespace {

// The fixed time handed to the sample data; the stored dates are set to fit it, such as the upload
// one day earlier.
const QDateTime kNow(QDate(2025, 7, 10), QTime(9, 0));

// What a list shows of its site's rows: those it read, those it marked, and whether it
// failed in place of the list.
struct Shown {
    // Kept alive with the results, because the test goes on to use the widgets inside it.
    std::unique_ptr<QWidget> page;
    int read = 0;
    QList<UnreadableRow> marked;
};

// Each list of rows that outside writers store, with one row as its writer stores it and one
// of a shape the program does not write, both sent over REST by an account that may write
// them: the list shows the rows it can read and marks the one it cannot, never failing whole.
struct ListCase {
    const char* name;
    const char* writerRole; // "worker" or "site_manager"
    std::function<void(const QString& site, bool malformed)> write;
    std::function<Shown()> open;
};

// Inserts through the shared client, so the row goes out as whichever account is signed in at that
// moment, and returns the id of the stored row.
QString sent(const QString& table, const QJsonObject& row)
{
    return Backend::client()
        .from(table)
        .insert(row)
        .select(QStringLiteral("id"))
        .execute()[0]
        .toObject()
        .value("id")
        .toString();
}

// Shows a page, waits until it has loaded and hands it back. It fits pages that offer isLoading();
// a timeout is recorded as a failure but the page is still returned.
template <typename Page>
std::unique_ptr<Page> shownPage(std::unique_ptr<Page> page)
{
    page->resize(1200, 800);
    page->show();
    EXPECT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
    return page;
}

const ListCase kLists[] = {
    {"QR저장", "worker",
     [](const QString& site, bool malformed) {
         QJsonObject row{{"site_id", site},         {"qr_type", "common"},
                         {"form_key", "scaffold"},  {"form_title", "비계 점검표"},
                         {"writer_name", "김근로"}, {"payload", QJsonObject{{"answers", QJsonArray{}}}}};
         // insert replaces the value of a key already present, so the row stays complete and
         // differs just in the types: text where an object belongs, a number where text does.
         if (malformed) {
             row.insert("payload", "답 대신 글");
             row.insert("form_title", 12345);
         }
         sent("qr_submissions", row);
     },
     [] {
         auto page = shownPage(std::make_unique<QrStoreScreen>());
         // The counts are read while page still owns the screen. Moving it in the same initializer
         // would empty page before the later members are evaluated, so the pointer starts null and
         // is filled afterwards.
         Shown shown{nullptr, int(page->submissions().size()), page->unreadable()};
         shown.page = std::move(page);
         return shown;
     }},
    {"위험 및 조치확인서", "worker",
     [](const QString& site, bool malformed) {
         QJsonObject row{{"site_id", site},
                         {"content", "추락 위험"},
                         {"risk_level", "high"},
                         {"report_pdf_url", "https://files.example/a.pdf"},
                         {"report_uploaded_at", isoWithOffset(kNow.addDays(-1))}};
         if (malformed) {
             // A number in place of the level's text, and below it a boolean for the reporter's
             // name, a key the good row leaves out.
             row.insert("risk_level", 3);
             row.insert("reporter_name", true);
         }
         sent("hazards", row);
     },
     [] {
         auto page = shownPage(std::make_unique<ActionReportScreen>());
         Shown shown{nullptr, int(page->shownRows().size()), page->unreadable()};
         shown.page = std::move(page);
         return shown;
     }},
    {"체감온도 자가점검표", "worker",
     [](const QString& site, bool malformed) {
         QJsonObject row{{"site_id", site},
                         {"template_key", "heat_illness"},
                         {"category", "c"},
                         {"title", "자가점검"},
                         {"check_date", "2025-07-10"},
                         {"author_name", "김근로"},
                         {"answers", QJsonObject{{"q1", "예"}}}};
         if (malformed)
             row.insert("answers", "응답 대신 글");
         sent("checklist_records", row);
     },
     [] {
         auto screen = std::make_unique<HeatIndexWriteScreen>(std::nullopt, kNow.date());
         screen->resize(1200, 900);
         screen->show();
         // The self checks belong to an editor that may not exist yet, so the wait covers both its
         // creation and the end of its preparation.
         EXPECT_TRUE(test::waitUntil([&] { return screen->editor() && !screen->editor()->isPreparing(); }));
         Shown shown{nullptr, int(screen->editor()->selfChecks().size()), screen->editor()->unreadableSelfChecks()};
         shown.page = std::move(screen);
         return shown;
     }},
};

// The parameter is an index into kLists. The sample backend and the fake system services are
// members, so each entry starts with its own.
class UnreadableLists : public ::testing::TestWithParam<int> {
protected:
    test::SampleSites sample{kNow};
    test::ScopedFakeSystemServices system;
};

TEST_P(UnreadableLists, ShowTheRowsTheyReadAndMarkTheOneTheyCannot)
{
    const ListCase& list = kLists[GetParam()];
    SCOPED_TRACE(list.name);
    const test::SiteRef site = test::SampleSites::addSite(QStringLiteral("현장A"));
    sample.backend.signInAsNewUser("writer@site", QStringLiteral("김근로"), list.writerRole, site.id);
    list.write(site.id, false);
    // The malformed row goes between two good ones, so a list that gave up at the bad row would
    // miss the last one and fail the count.
    list.write(site.id, true);
    list.write(site.id, false);
    // From here on the screens load as the manager, not as the account that wrote the rows.
    sample.backend.signInAsNewUser("manager@site", QStringLiteral("김현장"), "site_manager", site.id);

    Shown shown = list.open();
    EXPECT_EQ(shown.read + shown.marked.size(), 3) << "every row is listed, read or marked";
    EXPECT_GE(shown.read, 2) << "the well-formed rows are read";
    EXPECT_EQ(test::toastText(shown.page.get()), "") << "no failure in place of the list";
    if (shown.marked.isEmpty())
        return; // the list reads the odd row as best it can
    // Looked up by object name; the delete button further down is found by its caption inside this
    // box.
    auto* box = shown.page->findChild<QWidget*>("unreadableRows");
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisibleTo(shown.page.get()));
    auto* reason = box->findChild<QLabel*>("unreadableReason");
    ASSERT_NE(reason, nullptr);
    // The reason is meant for the user, so it must hold no Latin letters, as a raw parser message
    // or column name would.
    EXPECT_FALSE(reason->text().contains(QRegularExpression("[A-Za-z]"))) << reason->text().toStdString();
    QPushButton* remove = nullptr;
    for (QPushButton* button : box->findChildren<QPushButton*>())
        if (button->text() == "삭제")
            remove = button;
    ASSERT_NE(remove, nullptr);
    // Must be set up before the click, since the dialog it answers comes up as a result of it.
    test::answerNextDialog("actionButton");
    remove->click();
    ASSERT_TRUE(test::waitUntil([&] { return shown.page->findChildren<QWidget*>("unreadableRows").isEmpty(); }));
    // Opens a second screen that loads the rows afresh, so a row merely hidden on the first one
    // would show up here.
    EXPECT_EQ(list.open().marked.size(), 0) << "the marked row is gone for good";
}

// Range leaves out its end and takes it from the array's size, so a new entry in kLists gets its
// test without a change here.
INSTANTIATE_TEST_SUITE_P(EveryListOfOutsideRows, UnreadableLists, ::testing::Range(0, int(std::size(kLists))));

} // namespace
} // namespace veltaro
