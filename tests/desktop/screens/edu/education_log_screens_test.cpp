/*
 * Runs the education log editor and list as pages of a real router, against a sample backend whose
 * rows and stored objects can be read back. A test puts rows in or lets the editor store its
 * draft, opens a page by its address, works it through its buttons and fields, and then compares
 * the toast, the router's location and the stored row. Results arrive after the call that starts
 * them, so they are awaited with waitUntil, while settle() gives late work time to finish before a
 * check that something did not happen. Failures come from refuseWhen, which stays in force until
 * it is given an empty condition.
 */
#include "constants/edu/edu_kind.h"
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/screens/edu/education_log_list_screen.h"
#include "desktop/screens/edu/education_log_write_screen.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/kit/shc_page_nav.h"
#include "services/edu/education_log_service.h"
#include "services/sites/site_service.h"
#include "support/stored_rows.h"
#include "theme/app_theme.h"
#include "widgets/time_picker.h"
#include "widgets/toast.h"

#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shell_routes.h"
#include "support/shown_text.h"
#include "support/temp_dir.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

QJsonObject storedLog(const QString& id) { return test::storedRow(QStringLiteral("education_logs"), id); }

QJsonArray allLogs() { return test::tableRows(QStringLiteral("education_logs")); }

// The program's routes in a window of their own, a site manager of "한빛 현장" signed in;
// "today" is 2025-03-14.
struct EducationLogScreens : ::testing::Test {
    // Members are initialised in the order they are declared, so the sample backend and its clock
    // exist before the site is added. The 09:00 matters too: the PDF names checked further down
    // begin with this date and hour.
    test::SampleSites sample{QDateTime(QDate(2025, 3, 14), QTime(9, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 현장"));
    test::ScopedFakeSystemServices system;
    test::TempDir downloads;
    DesktopRouter router{test::shellRoutesAlone(), [] { return true; }};

    EducationLogScreens()
    {
        system->downloads = downloads.path();
        sample.addManager(QStringLiteral("mgr@site.test"), QStringLiteral("김현장"), site.id);
        sample.backend.signIn(QStringLiteral("mgr@site.test"));
        router.view()->setStyleSheet(AppTheme::desktopTheme().styleSheet);
        router.view()->resize(1440, 900);
        router.view()->show();
    }
    // The time picker is set through a free function and is not tied to this fixture. A test may
    // install a lambda that refers to its own local variables, so it has to be taken out before
    // the next test runs.
    ~EducationLogScreens() override { setTimePicker({}); }

    // Goes by way of the forms page so that the address is entered afresh even when the router
    // already stands on it, as when openList() follows a save that led back to the list. A page of
    // another type fails the expectation and comes back as null.
    template <typename Page>
    Page* open(const QString& address)
    {
        router.go(QStringLiteral("/desktop/forms"));
        router.go(address);
        auto* page = dynamic_cast<Page*>(router.currentPage());
        EXPECT_NE(page, nullptr) << address.toStdString();
        return page;
    }
    EducationLogWriteScreen* openEditor(const QString& address)
    {
        auto* editor = open<EducationLogWriteScreen>(address);
        // The null check comes first in the condition, so a page that did not open ends in a
        // failed wait and not in a call through a null pointer.
        EXPECT_TRUE(test::waitUntil([&] { return editor && !editor->isPreparing(); }));
        return editor;
    }
    EducationLogListScreen* openList()
    {
        auto* list = open<EducationLogListScreen>(QStringLiteral("/desktop/edu"));
        EXPECT_TRUE(test::waitUntil([&] { return list && !list->isLoading(); }));
        return list;
    }
    // The site is filled in only when the key is absent. A row that names site_id with a JSON null
    // therefore stays without a site, which the siteless case below depends on.
    QString addLog(QJsonObject row)
    {
        if (!row.contains("site_id"))
            row.insert("site_id", site.id);
        return test::insertRow(QStringLiteral("education_logs"), row);
    }
    bool leftTo(const QString& address)
    {
        return test::waitUntil([&] { return router.location() == address; });
    }
};

TEST_F(EducationLogScreens, ANewLogKeepsItsDraftWithTheSiteAndIsNeverListed)
{
    auto* editor = openEditor(QStringLiteral("/desktop/edu/new"));
    ASSERT_TRUE(editor->docId().has_value()) << "the draft is stored as the page opens";
    const QJsonObject draft = storedLog(*editor->docId());
    EXPECT_EQ(draft.value("log_date").toString(), "2025-03-14");
    EXPECT_EQ(draft.value("doc_no").toInt(), 1);
    EXPECT_EQ(draft.value("edu_place").toString(), "안전교육장");
    EXPECT_EQ(draft.value("site_id").toString(), site.id) << "a site manager's row needs its site";
    // The missing kind is what marks the row as a draft: it is stored like any other log, but the
    // list leaves it out.
    EXPECT_TRUE(draft.value("edu_category").isNull());
    EXPECT_EQ(draft.value("contents").toArray(), QJsonArray());
    EXPECT_EQ(editor->findChild<QLabel*>("siteName")->text(), "한빛 현장");
    EXPECT_EQ(editor->hoursButton()->text(), "시간 선택");

    editor->backButton()->click();
    ASSERT_TRUE(leftTo("/desktop/edu"));
    EXPECT_EQ(allLogs().size(), 1) << "leaving keeps the draft";
    auto* list = openList();
    EXPECT_TRUE(list->shown().isEmpty());
    EXPECT_EQ(list->messageText(), "2025년 3월 교육일지가 없습니다.");
}

TEST_F(EducationLogScreens, WithoutASiteTheSaveStops)
{
    sample.addManager(QStringLiteral("nosite@site.test"), QStringLiteral("무현장"));
    sample.backend.signIn(QStringLiteral("nosite@site.test"));
    auto* editor = openEditor(QStringLiteral("/desktop/edu/new"));
    EXPECT_EQ(editor->findChild<QLabel*>("siteName")->text(), "배정된 현장 없음");
    editor->chooseKind(QStringLiteral("hire"));
    // A site manager without a site has no draft either: the rules refuse a row without one,
    // and the editor says so as it opens, read-only, rather than after the typing.
    EXPECT_FALSE(editor->docId().has_value());
    EXPECT_EQ(editor->readOnlyReason(), "현장이 지정되지 않은 계정이라 저장할 수 없습니다.");
    editor->saveLog();
    EXPECT_TRUE(test::waitUntil([&] {
        return toastText(editor) == DocEditor::readOnlyLead + editor->readOnlyReason();
    })) << toastText(editor).toStdString();

    // The administrator without any site has a draft, and the save asks for a site.
    sample.signInAdmin();
    // The fixture's site is the only one, so deleting it leaves the administrator with none to
    // fall back on. The editor opened next can still store a draft, which is the difference from
    // the site manager above.
    SiteService::softDelete(site.id);
    editor = openEditor(QStringLiteral("/desktop/edu/new"));
    ASSERT_TRUE(editor->docId().has_value());
    EXPECT_EQ(editor->findChild<QLabel*>("siteName")->text(), "배정된 현장 없음");
    editor->chooseKind(QStringLiteral("hire"));
    editor->saveLog();
    EXPECT_TRUE(test::waitUntil([&] {
        return toastText(editor) == "현장이 지정되지 않았습니다. 관리자에게 문의하세요.";
    })) << toastText(editor).toStdString();
    EXPECT_EQ(router.location(), "/desktop/edu/new");
}

// What a stored log opens as, and what the form writes back.
TEST_F(EducationLogScreens, AStoredLogOpensAsItsKindAndWritesTheFormBack)
{
    struct Case {
        const char* stored;
        std::optional<QString> opened;
    };
    for (const Case& c : {Case{"cb_general", QStringLiteral("hire")}, Case{"hire", QStringLiteral("hire")},
                          Case{"nonsense", std::nullopt}}) {
        // Each row combines several readings. The older code cb_general opens as hire, hire stays
        // itself, and an unknown code opens as no kind. The empty place falls back to the default,
        // and hours that end before they start are still read as two times.
        const QString id = addLog({{"log_date", "2025-03-07"},
                                   {"edu_category", c.stored},
                                   {"edu_hours", "10:00 ~ 09:00"},
                                   {"edu_method", "토의식, 강의식"},
                                   {"edu_place", ""},
                                   {"reviewer_safety", "박검토"}});
        auto* editor = openEditor(QStringLiteral("/desktop/edu/") + id);
        EXPECT_EQ(editor->kindCode(), c.opened) << c.stored;
        EXPECT_EQ(editor->hoursButton()->text(), "10:00 ~ 09:00") << "no total unless the end is later";
        EXPECT_EQ(editor->chosenMethods(), QStringList({"토의식", "강의식"}));
        EXPECT_EQ(editor->placeField()->text(), "안전교육장");
        const EducationLog written = editor->currentLog();
        EXPECT_EQ(written.eduCategory, c.opened);
        EXPECT_EQ(written.eduMethod, QStringLiteral("토의식, 강의식"));
        EXPECT_EQ(written.reviewerSafety, QStringLiteral("박검토"));
    }

    // A log stored without a site is not given one.
    sample.signInAdmin();
    // The explicit null keeps addLog() from filling in the fixture's site. The editor has to show
    // the row as it is, because a site assumed on opening would be written back with the next
    // save.
    const QString siteless = addLog({{"site_id", QJsonValue()}, {"log_date", "2025-03-07"}, {"edu_category", "hire"}});
    auto* editor = openEditor(QStringLiteral("/desktop/edu/") + siteless);
    EXPECT_FALSE(editor->hasLoadFailed());
    EXPECT_EQ(editor->siteId(), std::nullopt);
}

TEST_F(EducationLogScreens, KindHoursPlaceAndMethodsAsTheFormWritesThem)
{
    auto* editor = openEditor(QStringLiteral("/desktop/edu/new"));
    editor->chooseKind(EduKind::specialCode);
    EXPECT_EQ(editor->specialLine()->text(), "특별교육 작업(호수)을 선택하세요.");
    editor->chooseSpecialWork(3);
    // Only the number at the front is compared; the text after the dash is left open.
    EXPECT_TRUE(editor->specialLine()->text().startsWith("제3호 — "));
    EXPECT_EQ(editor->specialButton()->text(), "변경");
    EXPECT_EQ(editor->currentLog().specialWorkNo, 3);
    editor->chooseKind(QStringLiteral("change"));
    EXPECT_EQ(editor->specialWorkNo(), std::nullopt) << "another kind clears the work";
    editor->chooseKind(EduKind::specialCode);
    // Coming back to the special kind does not bring work 3 back, so the line asks for a choice
    // again.
    EXPECT_EQ(editor->specialLine()->text(), "특별교육 작업(호수)을 선택하세요.");

    // A start picked and the end cancelled: no hours yet.
    QList<std::optional<QTime>> answers{QTime(9, 0), std::nullopt};
    setTimePicker([&](QWidget*, const QString&, QTime) { return answers.takeFirst(); });
    editor->pickHours();
    EXPECT_EQ(editor->hoursButton()->text(), "시간 선택");
    EXPECT_EQ(editor->currentLog().eduHours, QString());
    // The picker refers to this same list, so refilling it is enough and the lambda need not be
    // installed again.
    answers = {QTime(9, 0), QTime(10, 30)};
    editor->pickHours();
    EXPECT_EQ(editor->hoursButton()->text(), "09:00 ~ 10:30 (총 1시간 30분)");

    editor->placeField()->setText("   ");
    // The third chip is clicked before the first, and the stored text follows the clicks: 토의식
    // comes before 강의식, whatever the order of the chips on the page.
    editor->methodChip(2)->click();
    editor->methodChip(0)->click();
    const EducationLog log = editor->currentLog();
    EXPECT_EQ(log.eduPlace, QStringLiteral("안전교육장"));
    EXPECT_EQ(log.eduMethod, QStringLiteral("토의식, 강의식"));
}

TEST_F(EducationLogScreens, HoursTexts)
{
    // The total appears only when the end is later than the start. From 9:00 to 10:30 is 90
    // minutes, written as 1 hour 30 minutes; a full two hours drops the minutes, while 45 minutes
    // keeps its zero hours. Equal times count as not later, and a missing end gives an empty text.
    const struct {
        std::optional<QTime> start, end;
        const char* text;
    } cases[] = {
        {QTime(9, 0), QTime(10, 30), "09:00 ~ 10:30 (총 1시간 30분)"},
        {QTime(13, 0), QTime(15, 0), "13:00 ~ 15:00 (총 2시간)"},
        {QTime(9, 0), QTime(9, 45), "09:00 ~ 09:45 (총 0시간 45분)"},
        {QTime(10, 0), QTime(9, 0), "10:00 ~ 09:00"},
        {QTime(9, 0), QTime(9, 0), "09:00 ~ 09:00"},
        {QTime(9, 0), std::nullopt, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EducationLogWriteScreen::hoursText(c.start, c.end), QString::fromUtf8(c.text));
    // A text without two clock times gives no pair at all. In the next line the pair is found
    // between other words, the hour may have a single digit, and the remark in brackets is passed
    // over, so the second time is 12:30.
    EXPECT_EQ(EducationLogWriteScreen::parseHours("오전 중"), std::nullopt);
    EXPECT_EQ(EducationLogWriteScreen::parseHours("교육 9:05~12:30 (3h)")->second, QTime(12, 30));
}

TEST_F(EducationLogScreens, AnUnreadableStoredHoursTextIsWrittenBackUnchanged)
{
    // This text gives a length but no clock times, so the button has nothing to show. The log must
    // still carry the original wording, or opening and saving an old record would erase its hours.
    const QString id = addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}, {"edu_hours", "오후 2시간"}});
    auto* editor = openEditor(QStringLiteral("/desktop/edu/") + id);
    EXPECT_EQ(editor->hoursButton()->text(), "시간 선택");
    EXPECT_EQ(editor->currentLog().eduHours, QStringLiteral("오후 2시간"));
}

// Follows one log through the whole save. The kind is checked first, then the work number that
// only the special kind needs, then the row is written; the PDF and the archive entry come after
// that. Each refusal leaves the editor open with its values, so the same page is used until the
// save succeeds.
TEST_F(EducationLogScreens, TheSaveChecksInOrderThenPublishesArchivesAndLeaves)
{
    auto* editor = openEditor(QStringLiteral("/desktop/edu/new"));
    const QString id = *editor->docId();
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor) == "교육종류를 선택해주세요"; }));
    editor->chooseKind(EduKind::specialCode);
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor) == "특별교육 작업(호수)을 선택해주세요"; }));
    editor->chooseSpecialWork(1);
    editor->instructorField()->setText(QStringLiteral("  이강사 "));
    test::saveShot(router.view(), "edu_log_editor_special.png");

    // Only PATCH requests for this table are refused. The draft is already stored, so the save is
    // an update of that row and fails exactly there, after both checks have passed.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "education_logs", "PATCH"); });
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor).startsWith("저장 실패: "); }));
    EXPECT_EQ(editor->instructorField()->text(), "  이강사 ") << "a failed save keeps the form";
    sample.backend.refuseWhen({});

    editor->saveLog();
    ASSERT_TRUE(leftTo("/desktop/edu"));
    // Leaving the page does not mean the save's later work is done. Without this wait the PDF, its
    // address in the row and the archive entry might not be there yet.
    ASSERT_TRUE(test::settle()); // published and archived after the save ended
    const QJsonObject row = storedLog(id);
    EXPECT_EQ(row.value("edu_category").toString(), "special");
    EXPECT_EQ(row.value("special_work_no").toInt(), 1);
    EXPECT_EQ(row.value("instructor").toString(), "이강사");
    const QStringList pdfs = sample.backend.objectKeys(EducationLogService::pdfBucket);
    ASSERT_EQ(pdfs.size(), 1);
    // The object's key is built from the site, the log's id and a time stamp. The clock stands at
    // 2025-03-14 09:00, hence 2025031409; the comparison stops at the hour and leaves the rest of
    // the stamp open.
    EXPECT_TRUE(pdfs.first().startsWith("education/" + site.id + "/" + id + "_2025031409"))
        << pdfs.first().toStdString();
    EXPECT_TRUE(pdfs.first().endsWith(".pdf"));
    EXPECT_TRUE(row.value("pdf_url").toString().endsWith(pdfs.first()));
    const QJsonObject archived = test::rowWhere("document_archive", "source_doc_id", id);
    EXPECT_EQ(archived.value("title").toString(), "교육일지");
    EXPECT_EQ(archived.value("site_name").toString(), "한빛 현장");

    // Every save adds another object and moves the address.
    auto* again = openEditor(QStringLiteral("/desktop/edu/") + id);
    again->saveLog();
    ASSERT_TRUE(leftTo("/desktop/edu"));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(sample.backend.objectKeys(EducationLogService::pdfBucket).size(), 2);
    // The row must point at the newer object, so its address has to differ from the one read after
    // the first save.
    EXPECT_NE(storedLog(id).value("pdf_url").toString(), row.value("pdf_url").toString());
}

TEST_F(EducationLogScreens, PageTwoAndOutputWriteTheFormFirst)
{
    auto* editor = openEditor(QStringLiteral("/desktop/edu/new"));
    const QString id = *editor->docId();
    editor->instructorField()->setText(QStringLiteral("이강사"));
    // The answer to the dialog is registered before output() opens it, because nothing else in the
    // test would press its button.
    test::onNextDialog<OutputSectionDialog>([](OutputSectionDialog* dialog) { dialog->saveButton()->click(); });
    editor->output();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor).startsWith("저장됨: "); }));
    EXPECT_EQ(storedLog(id).value("instructor").toString(), "이강사") << "written before the PDF, even without a kind";

    editor->companyField()->setText(QStringLiteral("갑건설"));
    // The next button writes the form before it moves on, so the company name typed a moment ago
    // is already in the row when the photo page is reached.
    editor->pageNav()->nextButton()->click();
    ASSERT_TRUE(leftTo("/desktop/edu/" + id + "/photos"));
    EXPECT_EQ(storedLog(id).value("company_name").toString(), "갑건설");
}

// A page change whose write fails stays on the form, as typed, with the failure on a bar
// that stays until the person acts; the next try goes on.
TEST_F(EducationLogScreens, AFailedWriteOnAPageChangeStaysWithTheForm)
{
    auto* editor = openEditor(QStringLiteral("/desktop/edu/new"));
    const QString id = *editor->docId();
    editor->companyField()->setText(QStringLiteral("갑건설"));
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "education_logs", "PATCH"); });
    editor->pageNav()->nextButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor).startsWith("저장 실패: "); }));
    sample.backend.refuseWhen({});
    // Gives a page change that was wrongly still under way the time to happen, so that the
    // unchanged location below means something. The refusal is lifted before this, so a late
    // second write would not be stopped by the backend either.
    test::settle();
    EXPECT_EQ(router.location(), "/desktop/edu/new");
    EXPECT_EQ(editor->companyField()->text(), "갑건설");
    Toast* failure = Toast::current(router.view()->window());
    // Stops the test here when no toast is left, since the next line calls through the pointer.
    ASSERT_NE(failure, nullptr);
    EXPECT_TRUE(failure->isVisible());
    EXPECT_TRUE(toastText(editor).startsWith("저장 실패: ")) << "the failure stays until the person acts";

    editor->pageNav()->nextButton()->click();
    ASSERT_TRUE(leftTo("/desktop/edu/" + id + "/photos"));
    EXPECT_EQ(storedLog(id).value("company_name").toString(), "갑건설");
}

// After a failed read nothing of the form's defaults reaches the stored log.
TEST_F(EducationLogScreens, ARefusedLoadRefusesEveryWrite)
{
    const QString id = addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}, {"instructor", "원래 강사"}});
    // Only the read is refused, and only while the page opens. Once the refusal is lifted the
    // backend would accept a write again, so the old instructor can survive only because the
    // editor itself holds its writes back.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "education_logs", "GET"); });
    auto* editor = openEditor(QStringLiteral("/desktop/edu/") + id);
    sample.backend.refuseWhen({});
    ASSERT_TRUE(editor->hasLoadFailed());
    editor->chooseKind(QStringLiteral("hire"));
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor) == DocEditor::refusedAfterFailedLoad; }));
    // Output and a change of section each write the form first, so both must stop as the save did:
    // the location stays the same and the stored instructor is untouched.
    editor->output();
    editor->goSection(1);
    test::settle();
    EXPECT_EQ(router.location(), "/desktop/edu/" + id);
    EXPECT_EQ(storedLog(id).value("instructor").toString(), "원래 강사");
}

// ---- the list ----

TEST_F(EducationLogScreens, TheListFiltersTitlesAndSubtitles)
{
    // Seven rows are stored and four are listed. The one without a kind, the one without a date
    // and the one from February drop out, which leaves the 7th, 10th, 11th and 12th of March.
    addLog({{"log_date", "2025-03-07"},
            {"edu_category", "special"},
            {"special_work_no", 3},
            {"doc_no", 2},
            {"edu_count", "12"},
            {"instructor", "Kim"}});
    addLog({{"log_date", "2025-03-10"}, {"edu_category", "special"}});
    addLog({{"log_date", "2025-03-11"}, {"edu_category", "nonsense"}, {"company_name", "갑건설"}});
    addLog({{"log_date", "2025-03-12"}, {"edu_category", "cb_general"}, {"doc_no", 1}});
    addLog({{"log_date", "2025-03-13"}});                           // a draft
    addLog({{"log_date", QJsonValue()}, {"edu_category", "hire"}}); // undated
    addLog({{"log_date", "2025-02-20"}, {"edu_category", "hire"}});

    auto* list = openList();
    QStringList titles, subtitles;
    for (const EduListEntry& e : list->shown()) {
        titles << EducationLogListScreen::title(e.log);
        subtitles << EducationLogListScreen::subtitle(e.log, e.siteName);
    }
    // The newest log comes first, so the 12th leads and the 7th is last. An unknown kind gets the
    // general title, and the work and document numbers appear only where the row has them.
    EXPECT_EQ(titles, QStringList({"채용 시 교육 · 문서 1", "교육일지", "특별교육", "특별교육(제3호) · 문서 2"}));
    EXPECT_EQ(subtitles.last(), "특별교육   ·   3번 작업   ·   참석 12명   ·   한빛 현장   ·   2025.03.07");
    // Parts without a value are left out together with their separators. The unknown kind on the
    // 11th gives no label, so the line starts with the site, and its company name is not part of
    // the line.
    EXPECT_EQ(subtitles[1], "한빛 현장   ·   2025.03.11");
    EXPECT_FALSE(subtitles[2].contains("번 작업"));
    test::saveShot(router.view(), "edu_log_list.png");

    // The search covers the date as the list writes it, with dots, and also the instructor, whose
    // name does not appear in the subtitle.
    list->setSearch("2025.03.07");
    EXPECT_EQ(list->shown().size(), 1);
    list->setSearch("KIM");
    EXPECT_EQ(list->shown().size(), 1) << "Latin case folds";
    list->setSearch({});

    list->chooseKind(QStringLiteral("hire"));
    ASSERT_EQ(list->shown().size(), 1) << "an older code counts as its kind";
    EXPECT_EQ(list->shown().first().log.eduCategory, QStringLiteral("cb_general"));
    EXPECT_EQ(list->kindButton()->text(), "채용 시 교육");
    list->chooseKind(std::nullopt);

    // The first step reaches February, where one row is waiting. Two more steps pass January and
    // reach December of the year before; the shown month is given as its first day and is compared
    // without waiting for the rows.
    list->prevMonth();
    EXPECT_TRUE(test::waitUntil([&] { return list->shown().size() == 1; })) << "another month is read";
    for (int i = 0; i < 2; ++i)
        list->prevMonth();
    EXPECT_EQ(list->shownMonth(), QDate(2024, 12, 1)) << "January steps back to December";
}

TEST_F(EducationLogScreens, TicksFollowSearchMonthAndKind)
{
    addLog({{"log_date", "2025-03-07"}, {"edu_category", "hire"}, {"company_name", "갑건설"}});
    addLog({{"log_date", "2025-03-08"}, {"edu_category", "change"}, {"company_name", "을건설"}});
    auto* list = openList();
    list->setSearch("갑건설");
    // The search hides the log of 을건설, so ticking all reaches one of the two. Clearing the search
    // later shows both rows but adds no tick.
    list->tickAll(true);
    EXPECT_EQ(list->tickedIds().size(), 1) << "only what the search shows";
    list->setSearch({});
    EXPECT_EQ(list->tickedIds().size(), 1) << "a search keeps the ticks";
    list->tickAll(false);
    EXPECT_TRUE(list->tickedIds().isEmpty());
    list->tickAll(true);
    list->chooseKind(QStringLiteral("change"));
    EXPECT_TRUE(list->tickedIds().isEmpty()) << "a kind change clears the ticks";
    // Ticks the log left under the new kind, so that the month change has something to clear.
    list->tickAll(true);
    list->nextMonth();
    EXPECT_TRUE(list->tickedIds().isEmpty()) << "a month change clears the ticks";
}

TEST_F(EducationLogScreens, ACopyIsDatedTodayWithoutNumberContentOrSignature)
{
    // The source lies in February and the copy is dated today, in March. The two therefore never
    // share a shown month: February still has one record after copying, and the copy turns up only
    // after stepping forward.
    addLog({{"log_date", "2025-02-07"},
            {"edu_category", "hire"},
            {"doc_no", 3},
            {"session_content", "내용"},
            {"instructor_signature", "c2ln"},
            {"instructor", "이강사"},
            {"seal_safety", "c2VhbA=="}});
    auto* list = openList();
    list->prevMonth();
    ASSERT_TRUE(test::waitUntil([&] { return list->shown().size() == 1; }));
    list->copy(list->shown().first());
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list) == "복사했습니다."; }));
    test::settle();
    EXPECT_EQ(list->records().size(), 1) << "only the shown month is read";
    list->nextMonth();
    ASSERT_TRUE(test::waitUntil([&] { return list->shown().size() == 1; }));
    const EducationLog copy = list->shown().first().log;
    EXPECT_EQ(copy.logDate, QDate(2025, 3, 14));
    // Number, content and signature belong to the one session that was held, so they come back as
    // having no value, not as empty texts. The instructor's name and the safety seal are carried
    // over.
    EXPECT_EQ(copy.docNo, std::nullopt);
    EXPECT_EQ(copy.sessionContent, std::nullopt);
    EXPECT_EQ(copy.instructorSignature, std::nullopt);
    EXPECT_EQ(copy.instructor, QStringLiteral("이강사"));
    EXPECT_EQ(copy.sealSafety, QStringLiteral("c2VhbA=="));
}

TEST_F(EducationLogScreens, TheListTabsAndButtonsLeadToTheirPages)
{
    auto* list = openList();
    // The button is found by its object name, so renaming it in the list screen makes this lookup
    // return null.
    list->findChild<QPushButton*>("newEducationLog")->click();
    ASSERT_TRUE(leftTo("/desktop/edu/new"));
    list = openList();
    list->goTo("/desktop/edu/status");
    ASSERT_TRUE(leftTo("/desktop/edu/status"));
}

} // namespace
} // namespace veltaro
