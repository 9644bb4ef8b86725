/*
 * Drives the heat-index editor and list screens against an embedded backend whose day is
 * 2025-07-01. Logs and rounds are stored through the service, a screen is opened and operated
 * through its widgets and methods, and the outcome is checked both in the visible texts or toast
 * and in what the service reads back. Failures are made by refusing or replacing chosen requests.
 * Saving and publishing go on after a call returns, so the tests wait for a state before they
 * judge it.
 */
#include <gtest/gtest.h>

#include "desktop/screens/heat/heat_index_list_screen.h"
#include "desktop/screens/heat/heat_index_write_screen.h"
#include "desktop/widgets/kit/output_section_dialog.h"
#include "desktop/widgets/photosheet/photo_sheet_panel.h"
#include "models/photosheet/photo_owner_type.h"
#include "platform/http/http_types.h"
#include "services/archive/archive_retry.h"
#include "services/heat/heat_index_pdf.h"
#include "services/heat/heat_index_service.h"
#include "services/photosheet/photo_sheet_service.h"
#include "services/sites/site_scope.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/photo_test_files.h"
#include "support/sample_pdf.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/date_picker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QValidator>

namespace veltaro {
namespace {

using test::toastText;

const QDate kToday(2025, 7, 1);

// The site is created by a member initializer, so it must stay declared after sample, which sets
// up the backend it is stored in.
struct HeatScreens : ::testing::Test {
    test::SampleSites sample{QDateTime(kToday, QTime(10, 0))};
    test::SiteRef site = test::SampleSites::addSite(QStringLiteral("한빛 신축공사"));

    // A picker replaced by a test is not tied to the fixture and would stay in place for later
    // tests, so each test ends by clearing it.
    ~HeatScreens() override { setDatePicker({}); }

    // Stores the log first because the rounds need its id. An empty measurer is left unset rather
    // than stored as empty text. The returned log was read before the rounds were added, so tests
    // fetch those with getMeasurements().
    HeatIndexLog addLog(const QDate& date, const QString& measurer = {}, const QList<HeatIndexMeasurement>& rounds = {})
    {
        HeatIndexLog log;
        log.siteId = site.id;
        log.logDate = date;
        if (!measurer.isEmpty())
            log.measurer = measurer;
        const HeatIndexLog created = HeatIndexService::createLog(log);
        HeatIndexService::upsertMeasurements(created.id, rounds);
        return created;
    }

    // Temperature and humidity are fixed, and the level is stored exactly as given, not worked
    // out. round("A") therefore has no level, although 31 and 70 typed into a manual row would
    // give "주의".
    static HeatIndexMeasurement round(const QString& place, std::optional<QString> level = {},
                                      std::optional<QString> capture = {})
    {
        HeatIndexMeasurement m;
        m.location = place;
        m.temperature = 31;
        m.humidity = 70;
        m.level = level;
        m.captureUrl = capture;
        return m;
    }

    // Stores a small image and returns the address that a capture or a photo keeps; both calls
    // must use the same key.
    QString storedImage(const QString& key)
    {
        test::putObject("heat-index", key, test::imageBytes({80, 60}, Qt::darkGreen));
        return test::publicUrl("heat-index", key);
    }

    QString storedPdf(const QString& key)
    {
        test::putObject("heat-index", key, test::samplePdf(1));
        return test::publicUrl("heat-index", key);
    }

    // Without a site and date the editor starts a new log; with both it opens that day's stored
    // one. The editor may not exist right after show(), so the wait tests for it before asking
    // whether it is still preparing.
    std::unique_ptr<HeatIndexWriteScreen> openEditor(std::optional<QString> siteId, std::optional<QDate> date)
    {
        auto screen = std::make_unique<HeatIndexWriteScreen>(siteId, date);
        screen->resize(1200, 900);
        screen->show();
        EXPECT_TRUE(test::waitUntil([&] { return screen->editor() && !screen->editor()->isPreparing(); }));
        return screen;
    }

    std::unique_ptr<HeatIndexListScreen> openList()
    {
        auto list = std::make_unique<HeatIndexListScreen>();
        list->resize(1200, 800);
        list->show();
        EXPECT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
        test::settle();
        return list;
    }

    // Takes only labels that would be visible once root is shown, so hidden hints do not count.
    // Repeated texts are kept, which lets a test count rows by a text they share.
    static QStringList labelTexts(QWidget* root)
    {
        QStringList texts;
        for (QLabel* label : root->findChildren<QLabel*>())
            if (label->isVisibleTo(root) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }

    // The number of fields tells what may be edited: a row being added by hand has 5, a stored one
    // 2. Hidden row frames are skipped, and a row number past the end gives an empty list, so the
    // caller's size check fails instead of an index.
    static QList<QLineEdit*> inputsOfRow(HeatIndexEditor* editor, int row)
    {
        QCoreApplication::processEvents(); // rows just built are shown by the next turn of the loop
        QList<QWidget*> frames;
        for (QFrame* frame : editor->roundTable()->findChildren<QFrame*>())
            if (frame->objectName() == "heatTableRow" && frame->isVisibleTo(editor))
                frames << frame;
        return row < frames.size() ? frames.at(row)->findChildren<QLineEdit*>() : QList<QLineEdit*>();
    }

    // isSaving() ends before the PDF work does, so settle() follows to let that finish. A failed
    // ASSERT here leaves only this helper, and the calling test goes on.
    static void saveAndWait(HeatIndexEditor* editor)
    {
        editor->saveLog();
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
        test::settle();
    }
};

// First checks the calculation on bare rows, then that typing into the editor's fields leads to
// the same figures.
TEST_F(HeatScreens, ManualRoundsFollowTheirFiguresAsTyped)
{
    struct Case {
        const char* t;
        const char* rh;
        const char* feels;
        const char* level;
    };
    // Humidity counts from 0 to 100 with both ends included: 100 gives 33.6, while 100.5 gives
    // nothing. A temperature that is empty or not a number also leaves both figures blank. A low
    // result such as 22.7 still gets the lowest level.
    for (const Case& c :
         {Case{"30", "50", "29.5", "관심"}, Case{"31", "70", "32.3", "주의"}, Case{"33", "60", "33.5", "경고"},
          Case{"35", "80", "37.2", "위험"}, Case{"30", "100.5", "", ""}, Case{"30", "150", "", ""},
          Case{"30", "0", "22.7", "관심"}, Case{"30", "100", "33.6", "경고"}, Case{"", "50", "", ""},
          Case{"1.2.3", "50", "", ""}, Case{".", "50", "", ""}}) {
        HeatRoundRow row;
        row.manual = true;
        row.temperatureText = QString::fromUtf8(c.t);
        row.humidityText = QString::fromUtf8(c.rh);
        row.recalc();
        EXPECT_EQ(HeatIndexPdf::fixed(row.feelsLike, 1), QString::fromUtf8(c.feels)) << c.t << " " << c.rh;
        EXPECT_EQ(row.level.value_or(QString()), QString::fromUtf8(c.level)) << c.t << " " << c.rh;
    }

    auto screen = openEditor(std::nullopt, std::nullopt);
    HeatIndexEditor* editor = screen->editor();
    EXPECT_TRUE(labelTexts(editor).contains(HeatIndexEditor::noRoundsText));
    editor->addRowButton()->click();
    const QList<QLineEdit*> inputs = inputsOfRow(editor, 0);
    ASSERT_EQ(inputs.size(), 5); // time, place, temperature, humidity, action
    // setText() emits textChanged but not textEdited, so the figures have to follow the former. 35
    // and 80 must give the same 37.2 and "위험" as in the table above.
    inputs[2]->setText("35");
    inputs[3]->setText("80");
    EXPECT_TRUE(labelTexts(editor).contains("37.2"));
    EXPECT_TRUE(labelTexts(editor).contains("위험"));
    // With the temperature gone the row has no valid figures, so the old level must not stay on
    // screen.
    inputs[2]->clear();
    EXPECT_FALSE(labelTexts(editor).contains("위험"));
    // All three can be read as numbers, so parsing alone would let them through. Invalid, unlike
    // Intermediate, makes the line edit reject the keystroke itself.
    for (QString typed : {QStringLiteral("-1"), QStringLiteral("1e5"), QStringLiteral("+3")}) {
        int at = 0;
        EXPECT_EQ(inputs[2]->validator()->validate(typed, at), QValidator::Invalid) << typed.toStdString();
    }
    test::saveShot(screen.get(), "heat-editor-manual.png");
}

// Stored rounds offer two fields while a row added in this session offers five. Once saved and
// opened again, the added row counts as stored and is down to two as well.
TEST_F(HeatScreens, AStoredDayOpensWithItsRoundsEditableOnlyInTimeAndAction)
{
    const HeatIndexLog log = addLog(kToday, QStringLiteral("김측정"), {round("옥상", "주의"), round("지하", "경고")});
    auto screen = openEditor(site.id, kToday);
    HeatIndexEditor* editor = screen->editor();
    EXPECT_EQ(editor->docId(), log.id);
    EXPECT_EQ(editor->measurerField()->text(), "김측정");
    ASSERT_EQ(editor->rows().size(), 2);
    EXPECT_EQ(inputsOfRow(editor, 0).size(), 2);

    editor->addRowButton()->click();
    // Row 2 is the new one, after the two stored rounds. Its time and action stay empty, which
    // does not hinder the save.
    QList<QLineEdit*> manual = inputsOfRow(editor, 2);
    ASSERT_EQ(manual.size(), 5);
    manual[1]->setText("창고");
    manual[2]->setText("30");
    manual[3]->setText("50");
    saveAndWait(editor);
    EXPECT_TRUE(editor->wasSaved());

    const QList<HeatIndexMeasurement> stored = HeatIndexService::getMeasurements(log.id);
    ASSERT_EQ(stored.size(), 3);
    EXPECT_EQ(stored[2].location, "창고");
    // The level is worked out from the typed 30 and 50, as in the table of the previous test.
    EXPECT_EQ(stored[2].level, "관심");
    EXPECT_EQ(stored[2].signatureUrl, std::nullopt);
    EXPECT_EQ(stored[2].captureUrl, std::nullopt);
    const auto reread = HeatIndexService::getLogByDate(site.id, kToday);
    ASSERT_TRUE(reread && reread->pdfUrl);
    // Filing runs on after the save, so the archive is counted only once it is done. One save must
    // leave exactly one entry.
    ASSERT_TRUE(test::archivesFiled());
    EXPECT_EQ(test::tableRows("document_archive").size(), 1);

    auto again = openEditor(site.id, kToday);
    EXPECT_EQ(inputsOfRow(again->editor(), 2).size(), 2);
}

// The scope holds one site while the editor is opened for another. The editor must neither open
// the other site nor fall back to the one in scope, and the save stores nothing.
TEST_F(HeatScreens, AnotherSitesAddressChoosesNoSiteAndSaveSaysSo)
{
    const test::SiteRef other = test::SampleSites::addSite(QStringLiteral("다른 현장"));
    SiteScope::set(site.id);
    auto screen = openEditor(other.id, kToday);
    EXPECT_TRUE(labelTexts(screen->editor()).contains("배정된 현장 없음"));
    screen->editor()->saveLog();
    EXPECT_EQ(toastText(screen.get()), HeatIndexEditor::noSiteMessage);
    EXPECT_TRUE(test::tableRows("heat_index_logs").isEmpty());
}

// removeRow() changes only the editor; the stored round is deleted by the next save.
TEST_F(HeatScreens, ARemovedStoredRoundGoesWithTheSaveAndStaysWhenLeaving)
{
    // The inner block destroys the first screen, so the second one reads the rounds from the
    // backend again and starts with both.
    const HeatIndexLog log = addLog(kToday, {}, {round("A"), round("B")});
    {
        auto screen = openEditor(site.id, kToday);
        screen->editor()->removeRow(0);
        screen->editor()->leave();
    }
    EXPECT_EQ(HeatIndexService::getMeasurements(log.id).size(), 2);
    auto screen = openEditor(site.id, kToday);
    screen->editor()->removeRow(0);
    saveAndWait(screen->editor());
    const QList<HeatIndexMeasurement> stored = HeatIndexService::getMeasurements(log.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].location, "B");
}

// The PDF is published after the editor closed: a refused upload leaves the earlier pdf_url
// and is owed (the window says so), and the retry publishes it.
TEST_F(HeatScreens, ARefusedPdfUploadIsOwedAndTheSaveStillEnds)
{
    // The list of owed PDFs outlives a single test, so it is emptied here and at the end;
    // otherwise a leftover would spoil the count of 1.
    ArchiveRetry::resetForTesting();
    HeatIndexLog log = addLog(kToday);
    HeatIndexService::updateLog(log.id, {{"pdf_url", "https://old/x.pdf"}});
    auto screen = openEditor(site.id, kToday);
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::pathOf(r).contains("/storage/v1/object/heat-index/"); });
    saveAndWait(screen->editor());
    EXPECT_TRUE(screen->editor()->wasSaved());
    // The log itself is stored although its PDF was refused, so the user sees the normal success
    // message.
    EXPECT_EQ(toastText(screen.get()), HeatIndexEditor::savedMessage);
    ASSERT_TRUE(test::waitUntil([] { return ArchiveRetry::owedCount() == 1; }));
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(HeatIndexService::getLogByDate(site.id, kToday)->pdfUrl, "https://old/x.pdf");

    sample.backend.refuseWhen({});
    // Returns how many are still owed, so 0 means the retry got through now that uploads are
    // accepted.
    EXPECT_EQ(ArchiveRetry::retryOwed(), 0);
    EXPECT_NE(HeatIndexService::getLogByDate(site.id, kToday)->pdfUrl, "https://old/x.pdf");
    ArchiveRetry::resetForTesting();
}

// An editor that could not read its rounds holds none, and saving from it could wipe the stored
// ones.
TEST_F(HeatScreens, AFailedRoundsReadRefusesTheSave)
{
    const HeatIndexLog log = addLog(kToday, {}, {round("A")});
    // The rounds are read with their log.
    sample.backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "heat_index_logs", "GET"); });
    auto screen = openEditor(site.id, kToday);
    EXPECT_TRUE(screen->editor()->hasLoadFailed());
    // Lifted before the save, so it is the editor that refuses and not the backend. The stored
    // round must still be there afterwards.
    sample.backend.refuseWhen({});
    screen->editor()->saveLog();
    EXPECT_EQ(toastText(screen.get()), DocEditor::refusedAfterFailedLoad);
    test::settle();
    EXPECT_EQ(HeatIndexService::getMeasurements(log.id).size(), 1);
}

// The new editor stands on today's date, which already has a log. The save must neither overwrite
// that log nor add a second one, and what was typed stays in the field so the user can pick
// another date.
TEST_F(HeatScreens, ANewEditorOnALoggedDayIsToldTheDayIsTaken)
{
    addLog(kToday, QStringLiteral("작업자앱"));
    auto screen = openEditor(std::nullopt, std::nullopt);
    screen->editor()->measurerField()->setText("김");
    saveAndWait(screen->editor());
    EXPECT_FALSE(screen->editor()->wasSaved());
    EXPECT_EQ(toastText(screen.get()), "그 날짜(2025-07-01)에 이미 일지가 있습니다. 다른 날짜를 선택하세요.");
    EXPECT_EQ(screen->editor()->measurerField()->text(), "김");
    EXPECT_EQ(HeatIndexService::listLogs(site.id).size(), 1);
}

TEST_F(HeatScreens, OutputNeedsASavedLogAndOffersPhotosOnlyWhenThereAreAny)
{
    auto fresh = openEditor(std::nullopt, std::nullopt);
    fresh->editor()->output();
    EXPECT_EQ(toastText(fresh.get()), "먼저 저장 후 출력할 수 있습니다");

    addLog(kToday, {}, {round("A")});
    auto screen = openEditor(site.id, kToday);
    // Starts as true, so the wait below ends only if the dialog really opened and its photo box
    // was disabled.
    bool photoOffered = true;
    // Registered before output() is called, so the handler is ready when the dialog opens.
    test::onNextDialog<OutputSectionDialog>([&](OutputSectionDialog* dialog) {
        photoOffered = dialog->checkBox(1)->isEnabled();
        dialog->cancelButton()->click();
    });
    screen->editor()->output();
    ASSERT_TRUE(test::waitUntil([&] { return !photoOffered; }));
}

// Captures are numbered by their round, not by their place among the captures: with rounds 1 and 3
// photographed, C is shown as 3 and no 2 appears.
TEST_F(HeatScreens, PhotoSectionShowsCapturesByRowAndSelfChecks)
{
    const QString capture = storedImage("cap/1.png");
    const HeatIndexLog log =
        addLog(kToday, {}, {round("A", {}, capture), round("B"), round("C", {}, storedImage("cap/3.png"))});
    test::insertRow("checklist_records", {{"site_id", site.id},
                                          {"template_key", "heat_illness"},
                                          {"category", "c"},
                                          {"title", "t"},
                                          {"check_date", "2025-07-01"}});
    test::insertRow("photo_sheet_items", {{"owner_type", PhotoOwnerType::heatIndex},
                                          {"owner_id", log.id},
                                          {"file_url", storedImage("free/1.png")},
                                          {"caption", "2025-07-01|자유사진"},
                                          {"sort_order", 0}});
    // Requests made while storing the samples are left out, so only those of the opening editor
    // are checked.
    const qsizetype before = sample.backend.requests().size();
    auto screen = openEditor(site.id, kToday);
    HeatIndexEditor* editor = screen->editor();
    test::settle();
    // Opened by its date alone, the day's free photos come with the log, not after it.
    ASSERT_TRUE(editor->photoPanel());
    EXPECT_EQ(editor->photoPanel()->items().size(), 1);
    for (const HttpRequest& r : sample.backend.requests().mid(before))
        EXPECT_NE(test::pathOf(r), "/rest/v1/photo_sheet_items") << "the photos read again";
    const QStringList captures = labelTexts(editor->captureCard());
    EXPECT_TRUE(captures.contains("회차 1 · A"));
    EXPECT_TRUE(captures.contains("회차 3 · C"));
    EXPECT_FALSE(captures.join("|").contains("회차 2"));
    const QStringList self = labelTexts(editor->selfCheckCard());
    EXPECT_TRUE(self.contains("- · 최고단계 -"));
    EXPECT_TRUE(self.contains("예 0개 · 2025-07-01"));
    EXPECT_TRUE(editor->photoPanel());
    test::saveShot(screen.get(), "heat-editor-stored.png");

    // Removing a capture updates its round rather than deleting the row, so PATCH is the request
    // to refuse. The picture must stay on the card after the failure.
    sample.backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, "heat_index_measurements", "PATCH"); });
    test::answerNextDialog("actionButton");
    editor->deleteRoundCapture(0);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(screen.get()).startsWith("삭제 실패: "); }));
    EXPECT_TRUE(labelTexts(editor->captureCard()).contains("회차 1 · A"));
    sample.backend.refuseWhen({});
    // Each call answers one dialog, so the second attempt needs its own.
    test::answerNextDialog("actionButton");
    editor->deleteRoundCapture(0);
    ASSERT_TRUE(test::waitUntil([&] { return !labelTexts(editor->captureCard()).contains("회차 1 · A"); }));
    EXPECT_EQ(HeatIndexService::getMeasurements(log.id)[0].captureUrl, std::nullopt);
}

// The list opens without a chosen site and asks for one. The logs are stored only afterwards, so
// they can appear only through the read that choosing the site starts.
TEST_F(HeatScreens, TheAdministratorPicksASiteFirst)
{
    auto list = openList();
    EXPECT_TRUE(labelTexts(list.get()).contains("현장을 선택하세요"));
    addLog(kToday, QStringLiteral("김"), {round("A", "주의"), round("B", "경고")});
    addLog(kToday.addDays(1));
    list->siteBox()->setCurrentIndex(0);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the test emits it.
    emit list->siteBox()->activated(0);
    ASSERT_TRUE(test::waitUntil([&] { return list->shownLogs().size() == 2; }));
    test::settle();
    const QStringList texts = labelTexts(list->rowsHost());
    EXPECT_TRUE(texts.contains("2025-07-01 (화)"));
    EXPECT_TRUE(texts.contains("2회"));
    EXPECT_TRUE(texts.contains("0회"));
    bool orangeChip = false;
    // The day has a caution and a warning round, and its chip must show the higher of the two, in
    // both text and property.
    for (QLabel* label : list->rowsHost()->findChildren<QLabel*>())
        orangeChip = orangeChip || (label->text() == "경고" && label->property("level").toString() == "warning");
    EXPECT_TRUE(orangeChip);
    test::saveShot(list.get(), "heat-list.png");
}

// Days 1 to 6 have two rounds each and day 7 has none, which gives six "2회" and one "0회".
TEST_F(HeatScreens, TheListReadsEveryLogsRoundsInItsOneRequest)
{
    for (int day = 1; day <= 6; ++day)
        addLog(QDate(2025, 7, day), {},
               {round("A", day % 2 ? HeatLevel::caution : HeatLevel::danger), round("B", HeatLevel::warning)});
    addLog(QDate(2025, 7, 7));
    SiteScope::set(site.id);
    sample.backend.signInAsNewUser("mgr@site", "김현장", "site_manager", site.id);
    // Taken after the logs are stored and the manager is signed in, so only the list's own
    // requests are counted.
    const qsizetype before = sample.backend.requests().size();
    auto list = openList();

    int logReads = 0, roundReads = 0;
    for (const HttpRequest& r : sample.backend.requests().mid(before)) {
        logReads += test::isTableRequest(r, HeatIndexLog::table, "GET");
        roundReads += test::isTableRequest(r, HeatIndexMeasurement::table, "GET");
    }
    EXPECT_EQ(logReads, 1);
    EXPECT_EQ(roundReads, 0); // no request per log, however many days the site kept
    const QStringList texts = labelTexts(list.get());
    EXPECT_EQ(texts.count("2회"), 6);
    EXPECT_EQ(texts.count("0회"), 1);
    // Days 2, 4 and 6 have a danger and a warning round; danger ranks higher.
    EXPECT_EQ(texts.count(HeatLevel::danger), 3);
    EXPECT_EQ(texts.count(HeatLevel::warning), 3); // odd days: caution and warning, warning ranks higher
}

// Ticks stay when the month changes. Download covers only ticked logs of the shown month, while
// delete covers all the ticked ones.
TEST_F(HeatScreens, TicksOfAnotherMonthAreNotDownloadedButAreDeleted)
{
    const HeatIndexLog first = addLog(QDate(2025, 7, 1));
    const HeatIndexLog second = addLog(QDate(2025, 7, 2));
    const HeatIndexLog august = addLog(QDate(2025, 8, 3));
    // The August log has a PDF but is not ticked, so it must be left out of the download too.
    HeatIndexService::updateLog(august.id, {{"pdf_url", storedPdf("pdfs/aug.pdf")}});
    SiteScope::set(site.id);
    sample.backend.signInAsNewUser("mgr@site", "김현장", "site_manager", site.id);
    auto list = openList();
    list->toggleSelected(first.id);
    list->toggleSelected(second.id);
    // The box counts months from 0, so 7 is August.
    list->monthBox()->setCurrentIndex(7);
    ASSERT_EQ(list->shownLogs().size(), 1);
    list->downloadSelected();
    EXPECT_EQ(toastText(list.get()), "다운로드할 항목을 선택하세요. (PDF 없는 항목은 제외됩니다)");

    QString question;
    // The texts are collected before the button is pressed, while the dialog still exists. The
    // question must name both hidden July logs.
    test::onNextDialog<QDialog>([&](QDialog* dialog) {
        for (QLabel* label : dialog->findChildren<QLabel*>())
            question += label->text();
        dialog->findChild<QPushButton*>("actionButton")->click();
    });
    list->deleteSelected();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list.get()) == "2건 삭제됨"; }));
    EXPECT_TRUE(question.contains("선택한 2건을 삭제할까요?"));
    EXPECT_EQ(HeatIndexService::listLogs(site.id).size(), 1);
}

// A copy must not go to a day that has a log. The first target is taken, so the count stays at 2;
// the second is free, and the copy gets the measurer and the round.
TEST_F(HeatScreens, ACopyToATakenDayCreatesNothing)
{
    const HeatIndexLog source = addLog(QDate(2025, 6, 30), QStringLiteral("김"), {round("A")});
    addLog(kToday);
    auto list = openList();
    list->siteBox()->setCurrentIndex(0);
    emit list->siteBox()->activated(0);
    test::settle();
    // Stands in for the date dialog and answers at once with the given day.
    setDatePicker([](QWidget*, QDate, QDate, QDate) { return std::optional<QDate>(kToday); });
    list->duplicate(source);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list.get()).startsWith("그 날짜(2025-07-01)"); }));
    EXPECT_EQ(HeatIndexService::listLogs(site.id).size(), 2);

    setDatePicker([](QWidget*, QDate, QDate, QDate) { return std::optional<QDate>(QDate(2025, 7, 2)); });
    list->duplicate(source);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list.get()) == "복제 완료 (2025-07-02)"; }));
    const auto copy = HeatIndexService::getLogByDate(site.id, QDate(2025, 7, 2));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->measurer, "김");
    EXPECT_EQ(HeatIndexService::getMeasurements(copy->id).size(), 1);
}

// Both actions work on several logs and must go on past one that fails, reporting the two counts.
TEST_F(HeatScreens, DownloadsCountFailuresAndARefusedDeleteCountsAsFailed)
{
    test::TempDir dir;
    test::ScopedFakeSystemServices system;
    system->folderToChoose = dir.path();
    QList<HeatIndexLog> logs;
    for (int day = 1; day <= 3; ++day) {
        logs << addLog(QDate(2025, 7, day));
        // Day 2 points at an object that was never stored, so its download fails while days 1 and
        // 3 succeed: 2 done, 1 failed.
        HeatIndexService::updateLog(logs.last().id,
                                    {{"pdf_url", day == 2 ? test::publicUrl("heat-index", "pdfs/none.pdf")
                                                          : storedPdf(QStringLiteral("pdfs/%1.pdf").arg(day))}});
    }
    auto list = openList();
    list->siteBox()->setCurrentIndex(0);
    emit list->siteBox()->activated(0);
    ASSERT_TRUE(test::waitUntil([&] { return list->shownLogs().size() == 3; }));
    list->toggleAllShown();
    list->downloadSelected();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list.get()).startsWith("다운로드 완료"); }));
    EXPECT_EQ(toastText(list.get()), "다운로드 완료: 2건 / 실패 1건");
    EXPECT_TRUE(QFile::exists(QDir(dir.path()).filePath("2025-07-01_체감온도측정일지.pdf")));

    // The backend answers this delete with status 200 and an empty list, meaning that no row was
    // removed. The screen must count that as a failure and not trust the status alone.
    sample.backend.intercept([id = logs[0].id](const HttpRequest& r) -> std::optional<HttpResponse> {
        if (test::isTableRequest(r, "heat_index_logs", "DELETE") && test::queryOf(r).contains(id))
            return HttpResponse{200, {{"Content-Type", "application/json"}}, "[]"};
        return std::nullopt;
    });
    test::answerNextDialog("actionButton");
    // The three ticks are still set after the download, so nothing is ticked again: 2 logs are
    // deleted and 1 fails.
    list->deleteSelected();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(list.get()).contains("삭제됨"); }));
    EXPECT_EQ(toastText(list.get()), "2건 삭제됨 / 실패 1건");
}

} // namespace
} // namespace veltaro
