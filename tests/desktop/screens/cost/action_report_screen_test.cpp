/*
 * Exercises the action report page end to end: reports are inserted as backend rows, the page is
 * opened, and its visible widgets, toasts and dialogs are checked together with the rows and files
 * that result. The signed-in user decides which sites and buttons appear, so a test that needs
 * another role signs in before opening the page. Helpers look at visible widgets because a
 * replaced list lingers hidden for a while. Handlers for dialogs and refusals of requests are set
 * up ahead of the click or load they are meant for.
 */
#include <gtest/gtest.h>

#include "desktop/screens/cost/action_report_screen.h"
#include "platform/clock/iso_offset.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/cost/action_report_service.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/sample_pdf.h"
#include "support/sample_sites.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace veltaro {
namespace {

// The page opens on the month of this moment, so March 2025 is the starting point for counting
// month steps.
const QDateTime kNow(QDate(2025, 3, 10), QTime(9, 0));

// Gives a time in March 2025, the month the page opens on: at(3, 8) is 3 March, 08:00. Reports
// stamped this way are listed without any month step.
QString at(int day, int hour) { return isoWithOffset(QDateTime(QDate(2025, 3, day), QTime(hour, 0))); }

struct ActionReportPage : ::testing::Test {
    // Declared first because members are built in this order: the backend must exist before
    // addSite() stores the two sites below.
    test::SampleSites sample{kNow};
    test::ScopedFakeSystemServices system;
    test::SiteRef siteA = test::SampleSites::addSite(QStringLiteral("현장A"));
    test::SiteRef siteB = test::SampleSites::addSite(QStringLiteral("현장B"));

    // Stores one report and returns its row id. Site, content and upload time replace equal keys
    // in more, while the PDF address and reporter are filled in only if the key is absent. A key
    // holding null counts as present, so a test can store a report without a reporter.
    QString addReport(const test::SiteRef& site, const QString& content, const QString& uploaded, QJsonObject more = {})
    {
        more.insert("site_id", site.id);
        more.insert("content", content);
        more.insert("report_uploaded_at", uploaded);
        if (!more.contains("report_pdf_url"))
            more.insert("report_pdf_url", "https://files.example/" + content + ".pdf");
        if (!more.contains("reporter_name"))
            more.insert("reporter_name", QStringLiteral("김근로"));
        return test::insertRow(HazardReport::table, more);
    }

    // Returns once the first load has ended, so rows, sign-in and refusals meant for that load
    // have to be in place before the call.
    std::unique_ptr<ActionReportScreen> openPage()
    {
        auto page = std::make_unique<ActionReportScreen>();
        page->resize(1200, 760);
        page->show();
        EXPECT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
        QCoreApplication::processEvents(); // the list lays out its cards
        return page;
    }

    // The shown widgets of that name (a replaced list waits hidden for its deletion).
    template <typename W>
    static QList<W*> shown(QWidget* page, const QString& name)
    {
        QList<W*> out;
        for (W* w : page->findChildren<W*>(name)) {
            if (w->isVisible())
                out << w;
        }
        return out;
    }
    // Texts come in the order findChildren() yields the labels, which the tests compare with the
    // order of the list.
    static QStringList titles(QWidget* page)
    {
        QStringList out;
        for (QLabel* label : page->findChildren<QLabel*>("reportTitle")) {
            if (label->isVisible())
                out << label->text();
        }
        return out;
    }
    // Returns null when no visible button has exactly this text. Tests use that to prove a button
    // is not offered, so counts and tick marks in the caption matter.
    static QPushButton* button(QWidget* within, const QString& text)
    {
        for (QPushButton* b : within->findChildren<QPushButton*>()) {
            if (b->text() == text && b->isVisible())
                return b;
        }
        return nullptr;
    }
    static QString toast(QWidget* page)
    {
        Toast* current = Toast::current(page->window());
        return current ? current->text() : QString();
    }
    // Takes the first line edit found in the page. The tests read the result right after the call,
    // so the filter has to act within the change signal of setText().
    static void search(QWidget* page, const QString& text) { page->findChild<QLineEdit*>()->setText(text); }
};

TEST_F(ActionReportPage, ShowsTheMonthsCardsAndStepsAcrossTheYear)
{
    // Inserted oldest first, while the page lists newest first. The second is already registered,
    // and the third lacks both content and reporter to bring out the placeholder title.
    addReport(siteA, QStringLiteral("개구부 추락 위험"), at(3, 8), {{"risk_level", "high"}});
    addReport(siteA, QStringLiteral("자재 낙하"), at(5, 14), {{"risk_level", "medium"}, {"ra_reflected_at", at(6, 9)}});
    addReport(siteB, QString(), at(7, 10), {{"risk_level", "low"}, {"reporter_name", QJsonValue()}});
    auto page = openPage();

    EXPECT_EQ(titles(page.get()), (QStringList{"(내용 없음)", "자재 낙하", "개구부 추락 위험"}));
    EXPECT_EQ(page->findChildren<QLabel*>("reportReflected").size(), 1);
    QStringList levels;
    for (QLabel* chip : page->findChildren<QLabel*>("reportLevel")) {
        if (chip->isVisible())
            levels << chip->text();
    }
    // Same order as the titles: low, medium and high from the newest report to the oldest.
    EXPECT_EQ(levels, (QStringList{"위험도 하", "위험도 중", "위험도 상"}));
    // The last meta line belongs to the oldest report, so it shows 3 March, 08:00 from at(3, 8).
    const QList<QLabel*> metas = shown<QLabel>(page.get(), "reportMeta");
    EXPECT_EQ(metas.last()->text(), QStringLiteral("현장A   ·   김근로   ·   2025-03-03 08:00"));
    // The administrator manages: "반영등록" on each report not yet registered.
    int reflectButtons = 0;
    // Each match adds 1. Of three reports one has ra_reflected_at, which leaves two buttons.
    for (QPushButton* b : page->findChildren<QPushButton*>())
        reflectButtons += b->isVisible() && b->text() == QStringLiteral("반영등록");
    EXPECT_EQ(reflectButtons, 2);
    test::saveShot(page.get(), "action_reports_page.png");

    // December steps to January of the next year and back; a month without reports says so.
    auto click = [&](const QString& tip) {
        QToolButton* arrow = nullptr;
        for (QToolButton* b : page->findChildren<QToolButton*>()) {
            if (b->toolTip() == tip)
                arrow = b;
        }
        ASSERT_NE(arrow, nullptr);
        arrow->click();
        ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
    };
    // Nine steps from March reach December, and the next one has to change the year.
    for (int i = 0; i < 9; ++i)
        click(QStringLiteral("다음 달"));
    // The month label is recognised by its "role" property and not by an object name.
    const auto monthText = [&] {
        for (QLabel* l : page->findChildren<QLabel*>()) {
            if (l->property("role").toString() == QLatin1String("kitMonth"))
                return l->text();
        }
        return QString();
    };
    EXPECT_EQ(monthText(), QStringLiteral("2025년 12월"));
    click(QStringLiteral("다음 달"));
    EXPECT_EQ(monthText(), QStringLiteral("2026년 1월"));
    ASSERT_NE(page->findChild<QLabel*>("reportEmpty"), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("reportEmpty")->text(), QStringLiteral("이 달에 등록된 조치확인서가 없습니다."));
    click(QStringLiteral("이전 달"));
    EXPECT_EQ(monthText(), QStringLiteral("2025년 12월"));
}

TEST_F(ActionReportPage, TheAdministratorStartsOnEverySiteAndNarrowsToOne)
{
    addReport(siteA, QStringLiteral("A 보고"), at(3, 9));
    addReport(siteB, QStringLiteral("B 보고"), at(4, 9));
    auto page = openPage();
    auto* sites = page->findChild<QComboBox*>("reportSiteDropdown");
    ASSERT_NE(sites, nullptr);
    EXPECT_EQ(sites->currentText(), QStringLiteral("전체 현장"));
    EXPECT_EQ(titles(page.get()), (QStringList{"B 보고", "A 보고"}));
    // Entry 0 is "전체 현장" and findData() gives -1 for an unknown id, so a real site must come out
    // above 0.
    const int index = sites->findData(siteB.id);
    ASSERT_GT(index, 0);
    sites->setCurrentIndex(index);
    // setCurrentIndex() does not emit activated(), which Qt sends for a choice made by the user,
    // so the signal is sent by hand.
    emit sites->activated(index);
    ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading(); }));
    EXPECT_EQ(titles(page.get()).size(), 1);
}

TEST_F(ActionReportPage, AManagerWithoutASiteSeesNothingAndAsksForNothing)
{
    addReport(siteA, QStringLiteral("A 보고"), at(3, 9));
    // Signs in after the report is stored and before the page opens. No site is passed, which is
    // the case under test.
    sample.backend.signInAsNewUser("nosite@hq", QStringLiteral("무소속"), "site_manager");
    auto page = openPage();
    ASSERT_NE(page->findChild<QLabel*>("reportSiteFixed"), nullptr);
    EXPECT_EQ(page->findChild<QLabel*>("reportSiteFixed")->text(), QStringLiteral("내 현장"));
    ASSERT_NE(page->findChild<QLabel*>("reportEmpty"), nullptr);
    // An empty list would also appear if rows were fetched and then hidden. Going through the
    // recorded requests shows that the hazards table was never read.
    for (const HttpRequest& request : sample.backend.requests())
        EXPECT_FALSE(test::isTableRequest(request, "hazards", "GET")) << request.url.toString().toStdString();
}

TEST_F(ActionReportPage, AWorkerSeesTheOwnSiteWithoutDeleteOrRegister)
{
    addReport(siteA, QStringLiteral("A 보고"), at(3, 9));
    addReport(siteB, QStringLiteral("B 보고"), at(4, 9));
    // The worker is tied to site A, so the report of site B must not be listed although it falls
    // in the same month.
    sample.backend.signInAsNewUser("worker@a", QStringLiteral("근로자"), "worker", siteA.id);
    auto page = openPage();
    EXPECT_EQ(titles(page.get()), QStringList{"A 보고"});
    EXPECT_EQ(page->findChild<QLabel*>("reportSiteFixed")->text(), QStringLiteral("현장A"));
    // Opening a report stays possible for a worker; registering and deleting are not offered.
    EXPECT_EQ(button(page.get(), QStringLiteral("반영등록")), nullptr);
    EXPECT_EQ(button(page.get(), QStringLiteral("삭제")), nullptr);
    EXPECT_NE(button(page.get(), QStringLiteral("열기")), nullptr);
}

TEST_F(ActionReportPage, SearchAndTicksDecideWhatIsDownloaded)
{
    addReport(siteA, QStringLiteral("추락"), at(3, 9));
    addReport(siteA, QStringLiteral("감전"), at(4, 9), {{"reporter_name", QStringLiteral("박전기")}});
    auto page = openPage();
    // The spaces around the word must be ignored, and the match comes from the reporter's name, as
    // the content is "감전".
    search(page.get(), QStringLiteral(" 박전기 "));
    EXPECT_EQ(titles(page.get()), QStringList{"감전"});
    search(page.get(), QStringLiteral("없는 말"));
    EXPECT_NE(page->findChild<QLabel*>("reportEmpty"), nullptr);
    // With no row shown there is nothing to select, so the button is disabled.
    EXPECT_FALSE(button(page.get(), QStringLiteral("☐ 전체선택"))->isEnabled());

    search(page.get(), QString());
    // The first tick box is the newest report, "감전" of 4 March. The search that follows hides this
    // row but keeps its tick.
    shown<QCheckBox>(page.get(), "reportTick").first()->setChecked(true); // 감전
    search(page.get(), QStringLiteral("추락"));
    // The caption still counts the hidden tick, so the button is enabled. The download itself
    // takes ticked rows that are shown, finds none, and stops before asking for a folder.
    QPushButton* download = button(page.get(), QStringLiteral("선택 다운로드 (1)"));
    ASSERT_NE(download, nullptr);
    EXPECT_TRUE(download->isEnabled());
    download->click();
    EXPECT_EQ(toast(page.get()), QStringLiteral("다운로드할 항목을 선택하세요"));
    EXPECT_TRUE(system->dialogTitles.isEmpty());

    // Selecting all drops the hidden tick and ticks the single shown row. The count therefore
    // stays at 1; adding to the old ticks would give 2.
    button(page.get(), QStringLiteral("☐ 전체선택"))->click();
    EXPECT_NE(button(page.get(), QStringLiteral("☑ 전체해제")), nullptr);
    EXPECT_NE(button(page.get(), QStringLiteral("선택 다운로드 (1)")), nullptr) << "the shown row replaces the ticks";
}

TEST_F(ActionReportPage, DownloadWritesTheTickedPdfsIntoTheChosenFolder)
{
    test::putObject("documents", siteA.id + "/reports/a.pdf", test::samplePdf(1));
    const QString url = test::publicUrl("documents", siteA.id + "/reports/a.pdf");
    // Both reports share one PDF and one upload time and differ in content. Two files must still
    // arrive, so neither may overwrite the other.
    addReport(siteA, QStringLiteral("하나"), at(3, 9), {{"report_pdf_url", url}});
    addReport(siteA, QStringLiteral("둘"), at(3, 9), {{"report_pdf_url", url}});
    test::TempDir folder;
    // The fake folder dialog answers with this path, which also ends the success toast.
    system->folderToChoose = folder.path();
    auto page = openPage();
    button(page.get(), QStringLiteral("☐ 전체선택"))->click();
    button(page.get(), QStringLiteral("선택 다운로드 (2)"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return toast(page.get()).startsWith(QStringLiteral("다운로드 완료")); }));
    EXPECT_EQ(toast(page.get()), QStringLiteral("다운로드 완료: 2개  ·  ") + folder.path());
    EXPECT_EQ(system->dialogTitles, QStringList{"PDF를 저장할 폴더 선택"});
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ActionReportPage, OpensOnlyWebAddresses)
{
    // Stamped on rising days, so the newest-first list puts the web address at index 0, the script
    // at 1 and the file at 2.
    addReport(siteA, QStringLiteral("파일"), at(3, 9), {{"report_pdf_url", "file:///etc/hosts"}});
    addReport(siteA, QStringLiteral("스크립트"), at(4, 9), {{"report_pdf_url", "javascript:x"}});
    addReport(siteA, QStringLiteral("웹"), at(5, 9), {{"report_pdf_url", "https://files.example/r.pdf"}});
    auto page = openPage();
    const QList<QPushButton*> opens = [&] {
        QList<QPushButton*> out;
        for (QPushButton* b : page->findChildren<QPushButton*>())
            if (b->isVisible() && b->text() == QStringLiteral("열기"))
                out << b;
        return out;
    }();
    ASSERT_EQ(opens.size(), 3);
    opens[2]->click(); // file:
    EXPECT_EQ(toast(page.get()), QStringLiteral("잘못된 주소입니다"));
    opens[1]->click(); // javascript:
    EXPECT_EQ(toast(page.get()), QStringLiteral("잘못된 주소입니다"));
    // Neither refused address may have reached the system's opener; after the web address is
    // clicked the record holds exactly that one.
    EXPECT_TRUE(system->opened.isEmpty());
    opens[0]->click();
    EXPECT_EQ(system->opened, QList<QUrl>{QUrl("https://files.example/r.pdf")});
}

TEST_F(ActionReportPage, DeleteAsksThenMarksTheReportAndDropsItsArchiveEntry)
{
    const QString id = addReport(siteA, QStringLiteral("붕괴"), at(3, 9));
    test::insertRow(ActionReportService::improvements, {{"hazard_id", id}, {"content", "보강"}});
    // The entry is tied to the report by sourceDocId, the column by which it is looked for after
    // the delete.
    DocumentArchiveService::upsert({.docType = ActionReportService::docType,
                                    .siteId = siteA.id,
                                    .siteName = siteA.name,
                                    .sourceDocId = id,
                                    .title = "붕괴",
                                    .workDate = QDate(2025, 3, 3),
                                    .source = "mobile"},
                                   test::samplePdf(1));
    auto page = openPage();
    // Filled by the handler while the click below runs. The checks follow that click without a
    // wait, so the dialog must be answered before the click returns.
    QString question;
    QString warning;
    test::onNextDialog<ConfirmDialog>([&](ConfirmDialog* dialog) {
        question = dialog->findChild<QLabel*>("confirmMessage")->text();
        warning = dialog->findChild<QLabel*>("confirmNote")->text();
        dialog->findChild<QPushButton*>("actionButton")->click();
    });
    button(page.get(), QStringLiteral("삭제"))->click();
    EXPECT_EQ(question, QStringLiteral("\"붕괴\""));
    EXPECT_TRUE(warning.startsWith(QStringLiteral("이 위험요인을 삭제하면 개선대책·조치확인서가 함께 삭제되며,\n")));
    ASSERT_TRUE(test::waitUntil([&] { return toast(page.get()) == QStringLiteral("삭제되었습니다"); }));
    // The toast may come before the list has reloaded, so the empty list is awaited separately.
    ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading() && titles(page.get()).isEmpty(); }));
    EXPECT_TRUE(test::rowsWhere("document_archive", "source_doc_id", id).isEmpty());

    // A refused delete says so and leaves the row listed.
    addReport(siteA, QStringLiteral("남음"), at(4, 9));
    // A new page is needed because the report was added after the old one had loaded. It also has
    // its own window, so the earlier success toast cannot be mistaken for the new one.
    page = openPage();
    // The delete marks the hazards row with a PATCH, so that is the request to refuse. Reads still
    // work and the row can stay listed.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "hazards", "PATCH"); });
    test::answerNextDialog("actionButton");
    button(page.get(), QStringLiteral("삭제"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return toast(page.get()).startsWith(QStringLiteral("삭제 실패: ")); }));
    EXPECT_EQ(titles(page.get()), QStringList{"남음"});
}

TEST_F(ActionReportPage, RegisterGradesTheHazardIntoTheLibrary)
{
    const QString id = addReport(siteA, QStringLiteral("거푸집 붕괴"), at(3, 9));
    test::insertRow(ActionReportService::improvements, {{"hazard_id", id}, {"content", "동바리 보강"}});
    auto page = openPage();
    // Starts as true so that the later check also fails if the dialog handler never ran.
    bool enabledBeforeTick = true;
    test::onNextDialog<ActionReportReflectDialog>([&](ActionReportReflectDialog* dialog) {
        EXPECT_EQ(dialog->findChild<QLabel*>("reflectHazard")->text(), QStringLiteral("거푸집 붕괴"));
        EXPECT_EQ(dialog->findChild<QLabel*>("reflectMeasure")->text(), QStringLiteral("동바리 보강"));
        auto* confirm = dialog->findChild<QPushButton*>("actionButton");
        // Read before the consent box is ticked, since the button must be locked until then.
        enabledBeforeTick = confirm->isEnabled();
        dialog->findChild<QLineEdit*>("reflectAccidentType")->setText(QStringLiteral(" 무너짐 "));
        // The lists start at grade 1, so the stored value is the index plus one: index 1 gives
        // frequency 2, index 2 gives severity 3.
        dialog->findChild<QComboBox*>("reflectFrequency")->setCurrentIndex(1);
        dialog->findChild<QComboBox*>("reflectSeverity")->setCurrentIndex(2);
        dialog->findChild<QCheckBox*>("reflectConsent")->setChecked(true);
        test::saveShot(dialog, "action_reports_register.png");
        confirm->click();
    });
    button(page.get(), QStringLiteral("반영등록"))->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return toast(page.get()) == QStringLiteral("위험요인 라이브러리에 반영되었습니다"); }));
    EXPECT_FALSE(enabledBeforeTick);
    const QJsonArray library = test::tableRows("ra_library");
    ASSERT_EQ(library.size(), 1);
    EXPECT_EQ(library[0]["hazard"].toString(), QStringLiteral("거푸집 붕괴"));
    EXPECT_EQ(library[0]["measure"].toString(), QStringLiteral("동바리 보강"));
    // Typed with a space on either side and stored without them.
    EXPECT_EQ(library[0]["accident_type"].toString(), QStringLiteral("무너짐"));
    EXPECT_EQ(library[0]["frequency"].toInt(), 2);
    EXPECT_EQ(library[0]["severity"].toInt(), 3);
    // Registering reloads the list; the report then carries the registered badge and no longer
    // offers the button.
    ASSERT_TRUE(test::waitUntil([&] { return !page->isLoading() && page->findChild<QLabel*>("reportReflected"); }));
    EXPECT_EQ(button(page.get(), QStringLiteral("반영등록")), nullptr);
}

TEST_F(ActionReportPage, RegisterWithSeveralImprovementsOffersNoMeasure)
{
    const QString id = addReport(siteA, QStringLiteral("협착"), at(3, 9));
    // With a single improvement its text is taken as the measure. Two leave no clear choice, so
    // the dialog shows "(없음)" and the library row gets null instead of either text.
    test::insertRow(ActionReportService::improvements, {{"hazard_id", id}, {"content", "가"}});
    test::insertRow(ActionReportService::improvements, {{"hazard_id", id}, {"content", "나"}});
    auto page = openPage();
    QString measure;
    test::onNextDialog<ActionReportReflectDialog>([&](ActionReportReflectDialog* dialog) {
        measure = dialog->findChild<QLabel*>("reflectMeasure")->text();
        // Consent alone is enough to confirm; accident type and grades keep what the dialog starts
        // with.
        dialog->findChild<QCheckBox*>("reflectConsent")->setChecked(true);
        dialog->findChild<QPushButton*>("actionButton")->click();
    });
    button(page.get(), QStringLiteral("반영등록"))->click();
    ASSERT_TRUE(test::waitUntil([&] { return !test::tableRows("ra_library").isEmpty(); }));
    EXPECT_EQ(measure, QStringLiteral("(없음)"));
    EXPECT_TRUE(test::tableRows("ra_library").at(0).toObject().value("measure").isNull());
}

TEST_F(ActionReportPage, AFailedLoadShowsWhy)
{
    // Set before the page opens so that its first load is refused. The load still has to end, or
    // openPage() would report a timeout.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "hazards"); });
    auto page = openPage();
    QLabel* error = page->findChild<QLabel*>("reportLoadError");
    ASSERT_NE(error, nullptr);
    // Only the start is compared, as the reason after it comes from the failed request.
    EXPECT_TRUE(error->text().startsWith(QStringLiteral("불러오기 실패: ")));
}

} // namespace
} // namespace veltaro
