/*
 * Drives the ledger list tab and the ledger editor as live widgets against an embedded backend,
 * then checks stored rows, archive titles, toasts and written files. A fixture seeds one site at a
 * fixed date and offers helpers that add a record or open a screen and wait for its load. The
 * screens work asynchronously, so a test starts an action, waits for a condition and then reads
 * the services. Predicates set on the backend refuse chosen requests to reach the failure paths.
 * Archive entries are filed after a save has ended, so tests settle before they read titles.
 */
#include <gtest/gtest.h>

#include "desktop/screens/heat/ppe_ledger_tab.h"
#include "desktop/screens/heat/ppe_ledger_write.h"
#include "desktop/widgets/kit/sign_pad.h"
#include "desktop/widgets/sites/worker_profile_picker.h"
#include "services/archive/archive_entry.h"
#include "services/archive/document_archive_service.h"
#include "services/heat/ppe_log_service.h"
#include "services/heat/ppe_pdf.h"
#include "services/sites/worker_profile_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/growing_text_edit.h"
#include "widgets/toast.h"
#include "widgets/url_image.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace veltaro {
namespace {

using test::toastText;

// Acts as today in these tests: new records, copies and undated file names are expected to carry
// it, and the tab opens on its month. Moving it to another month breaks the steps through
// prevMonth and nextMonth.
const QDate kPpeToday(2025, 3, 20);

// Member order matters here: backend is a reference into sample and site is created through it, so
// sample has to be initialised before both.
struct PpeLedgerScreens : ::testing::Test {
    test::SampleSites sample{QDateTime(kPpeToday, QTime(10, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));
    test::ScopedFakeSystemServices system;
    test::TempDir folder;

    // Stores a record and returns it with its new id, which tests need to update, tick or refuse
    // that row. Receipt name, signature, photo and helmet are filled in so that the copy test can
    // tell dropped fields from kept ones.
    PpeLog addLog(const QString& name, const std::optional<QDate>& issued, const QString& company = {})
    {
        PpeLog log;
        log.siteId = site.id;
        log.workerName = name;
        log.issueDate = issued;
        log.company = company;
        log.workType = QStringLiteral("철근");
        log.receiverName = name;
        // The signature travels as base64 text of the image bytes, unlike the photos, which are
        // kept as URLs.
        log.receiverSign = QString::fromLatin1(test::imageBytes({20, 10}).toBase64());
        log.photoUrls = {QStringLiteral("https://x/p.png")};
        log.coverIndex = 0;
        log.helmet = true;
        log.id = PpeLogService::create(log);
        return log;
    }

    // Waits out the first load, since shown() could otherwise be read before the records arrive.
    // The wait uses EXPECT because ASSERT cannot be used in a function that returns a value; after
    // a timeout the tab is still returned.
    std::unique_ptr<PpeLedgerTab> openTab()
    {
        auto tab = std::make_unique<PpeLedgerTab>();
        tab->resize(1200, 800);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // Opens a blank form for nullopt, or the given record for editing. The close callback keeps
    // the raw closed pointer, so the flag must outlive the editor; tests declare it first for that
    // reason.
    std::unique_ptr<PpeLedgerWrite> openEditor(const std::optional<PpeLog>& log, bool* closed = nullptr)
    {
        auto editor = std::make_unique<PpeLedgerWrite>(site, log, [closed] {
            if (closed)
                *closed = true;
        });
        editor->resize(1200, 900);
        editor->show();
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        return editor;
    }

    // A missing name becomes "-" instead of being skipped, so the list keeps one entry per record
    // and a lost name shows up in the comparison.
    static QStringList namesOf(const QList<PpeLog>& logs)
    {
        QStringList names;
        for (const PpeLog& log : logs)
            names << log.workerName.value_or(QStringLiteral("-"));
        return names;
    }

    // Reads the table rows directly and not through the archive service, so it shows what was
    // really stored. The filing check runs on every call, also when a wait polls this function.
    QStringList archivedTitles() const
    {
        QStringList titles;
        EXPECT_TRUE(test::archivesFiled());
        for (const QJsonValue& row : test::tableRows("document_archive"))
            titles << row["title"].toString();
        return titles;
    }

    // Serves saves after which the closed flag tells nothing: a refused one that leaves the editor
    // open, or a second one after the flag is already set.
    bool waitIdle(PpeLedgerWrite& editor)
    {
        return test::waitUntil([&] { return !editor.isSaving(); });
    }
};

// ---- list ----

TEST_F(PpeLedgerScreens, TheMonthAndSearchFilterTheLoadedRecords)
{
    const auto log = [](const char* name, std::optional<QDate> date, const char* company = "") {
        PpeLog l;
        l.workerName = QString::fromUtf8(name);
        l.issueDate = date;
        l.company = QString::fromUtf8(company);
        l.workType = QStringLiteral("형틀");
        return l;
    };
    // Two records fall in March, one in April and one has no issue date. The undated one must
    // appear in no month, even when the search text is its exact name.
    const QList<PpeLog> logs{log("kim minsu", QDate(2025, 3, 15)), log("홍길동", QDate(2025, 3, 5), "한빛건설"),
                             log("이영희", std::nullopt), log("박철수", QDate(2025, 4, 15))};
    // The search ignores case and outer spaces and looks at name, company, work type and the date
    // as displayed, so "03.15" finds 15 March. The month filter applies as well, which leaves the
    // last case empty.
    const struct {
        QString search;
        QStringList names;
    } cases[] = {
        {"", {"kim minsu", "홍길동"}},     {"KIM", {"kim minsu"}}, {"03.15", {"kim minsu"}}, {" 한빛 ", {"홍길동"}},
        {"형틀", {"kim minsu", "홍길동"}}, {"이영희", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(namesOf(PpeLedgerTab::shownIn(logs, QDate(2025, 3, 1), c.search)), c.names) << c.search.toStdString();
    // The date argument picks a month, not a day: 30 April still finds the record of 15 April.
    EXPECT_EQ(namesOf(PpeLedgerTab::shownIn(logs, QDate(2025, 4, 30), {})), QStringList{"박철수"});

    PpeLog full = logs[1];
    // The title trims the name before putting it in brackets; the subtitle joins company, work
    // type and date.
    full.workerName = QStringLiteral(" 홍길동 ");
    EXPECT_EQ(PpeLedgerTab::title(full), QStringLiteral("근로자 정보 및 보호구 지급대장 (홍길동)"));
    EXPECT_EQ(PpeLedgerTab::subtitle(full), QStringLiteral("한빛건설   ·   형틀   ·   2025.03.05"));
    // A name of spaces drops the brackets altogether, and an empty company drops its separator
    // too, so the subtitle starts with the work type.
    full.workerName = QStringLiteral("  ");
    full.company = QString();
    EXPECT_EQ(PpeLedgerTab::title(full), QStringLiteral("근로자 정보 및 보호구 지급대장"));
    EXPECT_EQ(PpeLedgerTab::subtitle(full), QStringLiteral("형틀   ·   2025.03.05"));
}

// Ticks belong to records, not to visible rows: a search that hides both ticked records neither
// unticks them nor spares them from the delete.
TEST_F(PpeLedgerScreens, HiddenTicksAreCountedAndDeletedWithTheirArchiveEntries)
{
    const PpeLog first = addLog(QStringLiteral("김"), QDate(2025, 3, 4));
    const PpeLog second = addLog(QStringLiteral("이"), QDate(2025, 3, 5));
    const PpeLog kept = addLog(QStringLiteral("박"), QDate(2025, 3, 6));
    // addLog bypasses the editor and so files nothing, which is why the entries are made here.
    // Document type and source id tie an entry to its record; the third record gets none, so the
    // archive must end up empty.
    for (const PpeLog& log : {first, second})
        DocumentArchiveService::upsert({.docType = PpeLogService::docType,
                                        .siteId = site.id,
                                        .sourceDocId = log.id,
                                        .title = log.workerName.value(),
                                        .workDate = *log.issueDate},
                                       "%PDF-1.4");
    auto tab = openTab();
    // Ticked against date order, so that the check of tickedIds below proves tick order and not
    // list order.
    tab->setTicked(second.id, true);
    tab->setTicked(first.id, true);
    tab->setSearch(QStringLiteral("박"));
    ASSERT_EQ(namesOf(tab->shown()), QStringList{"박"});
    EXPECT_EQ(tab->tickedIds(), (QStringList{second.id, first.id}));

    // The answer must be armed before the delete asks for confirmation.
    test::answerNextDialog("actionButton");
    tab->deleteTicked();
    ASSERT_TRUE(test::waitUntil([&] { return PpeLogService::listLogs(site.id).size() == 1; }));
    EXPECT_EQ(PpeLogService::listLogs(site.id).first().id, kept.id);
    // The archive entries may go later than the rows, and the ticks may be cleared later still, so
    // each has its own wait.
    EXPECT_TRUE(test::waitUntil([&] { return archivedTitles().isEmpty(); }))
        << archivedTitles().join(",").toStdString();
    EXPECT_TRUE(test::waitUntil([&] { return tab->tickedIds().isEmpty(); }));

    // Changing the month clears the ticks, whereas the search above kept them. April holds no
    // records, so the tab shows its message for an empty month.
    tab->setTicked(kept.id, true);
    tab->nextMonth();
    EXPECT_TRUE(tab->tickedIds().isEmpty());
    EXPECT_EQ(tab->messageText(), QStringLiteral("2025년 4월에 작성한 보호구 지급대장이 없습니다."));
}

TEST_F(PpeLedgerScreens, ATickedDeleteThatFailsStopsThereWithoutAToast)
{
    const PpeLog first = addLog(QStringLiteral("김"), QDate(2025, 3, 4));
    const PpeLog second = addLog(QStringLiteral("이"), QDate(2025, 3, 5));
    auto tab = openTab();
    // Deleting a record reaches the table as a PATCH. The predicate matches the second id alone,
    // so a request for the first would succeed and leave one row; two rows at the end prove it was
    // not sent.
    backend.refuseWhen([&](const HttpRequest& r) {
        return test::isTableRequest(r, "ppe_logs", "PATCH") && test::queryOf(r).contains(second.id);
    });
    tab->setTicked(second.id, true);
    tab->setTicked(first.id, true);
    test::answerNextDialog("actionButton");
    tab->deleteTicked();
    // Nothing is expected to change on screen, so there is no condition to wait for and the test
    // lets pending work run out. The refusal is lifted after that, or a late request could still
    // succeed.
    ASSERT_TRUE(test::settle());
    backend.refuseWhen({});
    // In tick order: the refused second record stops the run before the first is reached.
    EXPECT_EQ(PpeLogService::listLogs(site.id).size(), 2);
    EXPECT_EQ(toastText(tab.get()), QString());
}

TEST_F(PpeLedgerScreens, ACopyMadeInAPastMonthIsIssuedTodayWithoutReceiptOrPhotos)
{
    const PpeLog source = addLog(QStringLiteral("홍길동"), QDate(2025, 2, 10), QStringLiteral("한빛건설"));
    auto tab = openTab();
    // The tab opens on March, so the February record is reached by going back one month. The copy
    // is then made while a past month is on view, which must not influence its issue date.
    tab->prevMonth();
    ASSERT_EQ(tab->shown().size(), 1);
    tab->copy(tab->shown().first());
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()) == QStringLiteral("복사했습니다."); }));

    const QList<PpeLog> stored = PpeLogService::listLogs(site.id);
    ASSERT_EQ(stored.size(), 2);
    // The copy is expected last in the listing; it is the newer of the two both by creation and by
    // issue date.
    const PpeLog& copy = stored.last();
    EXPECT_EQ(copy.issueDate, kPpeToday);
    EXPECT_EQ(copy.workerName, source.workerName);
    EXPECT_EQ(copy.company, source.company);
    EXPECT_TRUE(copy.helmet);
    // The receipt fields must be absent, not merely empty: an optional holding an empty string
    // would not equal nullopt.
    EXPECT_EQ(copy.receiverName, std::nullopt);
    EXPECT_EQ(copy.receiverSign, std::nullopt);
    EXPECT_TRUE(copy.photoUrls.isEmpty());
    EXPECT_TRUE(archivedTitles().isEmpty()) << "a copy enters the archive only when saved";
    // The tab reloads by itself after the copy. records() spans all months and therefore holds
    // two, while shown() stays with the month on view.
    ASSERT_TRUE(test::waitUntil([&] { return tab->records().size() == 2; }));
    EXPECT_EQ(namesOf(tab->shown()), QStringList{"홍길동"}) << "February shows the source alone";
    tab->nextMonth();
    ASSERT_EQ(tab->shown().size(), 1);
    EXPECT_EQ(tab->shown().first().id, copy.id);
}

TEST_F(PpeLedgerScreens, APdfIsSavedUnderTheDateAndNameAndNeverLeavesTheFolder)
{
    PpeLog named = addLog(QStringLiteral("../a/b"), QDate(2025, 3, 5));
    PpeLog nameless = addLog(QStringLiteral(" "), std::nullopt);
    // The name builder leaves slashes as they are, so a path-like name is made harmless at the
    // moment of saving. Without an issue date it uses today's, and a blank name is replaced by the
    // general word for worker.
    EXPECT_EQ(PpePdf::fileName(named), QStringLiteral("2025-03-05 보호구 지급대장 ../a/b.pdf"));
    EXPECT_EQ(PpePdf::fileName(nameless), QStringLiteral("2025-03-20 보호구 지급대장 근로자.pdf"));

    auto tab = openTab();
    // Answers the folder dialog that the download opens; an empty value, as set further down,
    // counts as a cancelled choice.
    system->folderToChoose = folder.path();
    tab->downloadPdf(named);
    ASSERT_TRUE(test::waitUntil([&] { return toastText(tab.get()).startsWith(QStringLiteral("저장됨: ")); }))
        << toastText(tab.get()).toStdString();
    const QStringList files = QDir(folder.path()).entryList(QDir::Files);
    // One file in the folder and no subfolder show that the slashes in "../a/b" were not taken as
    // path separators.
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("2025-03-05 보호구 지급대장 "))) << files.first().toStdString();
    EXPECT_FALSE(files.first().contains(QLatin1Char('/')));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // The toast objects are compared because the text could not tell a repeated message from the
    // one still on display.
    Toast* saved = Toast::current(tab->window());
    system->folderToChoose.clear();
    tab->downloadPdf(named);
    test::settle();
    EXPECT_EQ(Toast::current(tab->window()), saved) << "a cancelled folder choice says nothing";
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), 1);
}

// ---- editor ----

TEST_F(PpeLedgerScreens, ANameOfSpacesIsRefusedAndARefusedCreateIsRetriedIntoOneRow)
{
    bool closed = false;
    auto editor = openEditor(std::nullopt, &closed);
    // Validation looks at the trimmed name, so spaces count as no name. Nothing is stored and the
    // editor stays open.
    editor->nameField()->setText(QStringLiteral("   "));
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()) == QStringLiteral("성명을 입력해주세요."); }));
    EXPECT_TRUE(PpeLogService::listLogs(site.id).isEmpty());
    EXPECT_FALSE(closed);

    editor->nameField()->setText(QStringLiteral(" 홍길동 "));
    // Matches inserts into the ledger table and nothing else, so the create fails while reads go
    // on working.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, PpeLog::table, "POST"); });
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith(QStringLiteral("저장 실패: ")); }));
    // The error toast does not prove that the save has ended, so the test waits for idle before it
    // saves again.
    ASSERT_TRUE(waitIdle(*editor));
    EXPECT_FALSE(closed);
    EXPECT_EQ(editor->nameField()->text(), QStringLiteral(" 홍길동 ")) << "a failed save keeps the form";

    // With the refusal lifted, the same form is saved again. Exactly one row shows that the
    // refused attempt left nothing behind; the name is trimmed on its way to storage, though the
    // field kept its spaces.
    backend.refuseWhen({});
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    const QList<PpeLog> stored = PpeLogService::listLogs(site.id);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first().workerName, QStringLiteral("홍길동"));
    EXPECT_EQ(stored.first().company, QString()) << "an empty input is stored as an empty text";
    EXPECT_EQ(stored.first().address, QString());
    EXPECT_EQ(stored.first().issueDate, kPpeToday);
    ASSERT_TRUE(test::settle()); // archived after the save ended
    // The archive title is the PDF file name without its extension.
    EXPECT_EQ(archivedTitles(), QStringList{"2025-03-20 보호구 지급대장 홍길동"});

    // The close callback merely sets a flag here, so the editor is still alive and can be saved
    // again.
    editor->saveLog(); // a second press after the create updates the same row
    ASSERT_TRUE(waitIdle(*editor));
    EXPECT_EQ(PpeLogService::listLogs(site.id).size(), 1);
}

TEST_F(PpeLedgerScreens, AnOpenedRecordKeepsItsCoverUntilAPhotoGoes)
{
    PpeLog log = addLog(QStringLiteral("김"), QDate(2025, 3, 4));
    log.photoUrls = {QStringLiteral("https://x/a.png"), QStringLiteral("https://x/b.png")};
    // Index 3 lies beyond the two photos. Opening and saving without touching the photos must
    // write it back as it was, not clamp it.
    log.coverIndex = 3;
    log.address.reset();
    PpeLogService::update(log.id, log);
    bool closed = false;
    auto editor = openEditor(PpeLogService::getById(log.id), &closed);
    editor->saveLog();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    const PpeLog stored = PpeLogService::getById(log.id);
    EXPECT_EQ(stored.coverIndex, 3);
    EXPECT_EQ(stored.address, QString()) << "an absent text saved unchanged is stored as empty";
    ASSERT_TRUE(test::settle()); // archived after the save ended
    EXPECT_EQ(archivedTitles(), QStringList{"2025-03-04 보호구 지급대장 김"});

    // After a removal the cover index keeps its value if it is still in range and otherwise falls
    // to 0; it does not follow its photo. With A, B, C and cover 2, removing A leaves two photos,
    // so 2 becomes 0 and B is the cover. With cover 1, removing A keeps 1, which is now C.
    const struct {
        int cover;
        int removed;
        int coverAfter;
        QString coverPhoto;
    } cases[] = {{2, 2, 0, "A"}, {2, 0, 0, "B"}, {1, 0, 1, "C"}};
    for (const auto& c : cases) {
        // These records are never stored: the editor takes its photos from the object it is given,
        // and removing one needs no save.
        PpeLog three;
        three.photoUrls = {"https://x/A", "https://x/B", "https://x/C"};
        three.coverIndex = c.cover;
        auto pane = openEditor(three);
        pane->removePhoto(c.removed);
        EXPECT_EQ(pane->coverIndex(), c.coverAfter) << c.cover << " " << c.removed;
        EXPECT_TRUE(pane->photos().at(pane->coverIndex()).endsWith(c.coverPhoto));
    }
}

TEST_F(PpeLedgerScreens, PickedPhotosUploadInOrderAndARefusalStopsTheRest)
{
    auto editor = openEditor(std::nullopt);
    // Answers the file picker. The second file is JPEG data named .jpeg, and the uploaded name
    // must keep that ending as well as the order of the pick.
    system->filesToOpen = {test::writeImageFile(folder.path(), "a.png", Qt::red),
                           test::writeImageFile(folder.path(), "b.jpeg", Qt::blue, "JPG")};
    editor->addPhotos();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isUploading(); }));
    ASSERT_EQ(editor->photos().size(), 2);
    EXPECT_TRUE(editor->photos()[0].endsWith(".png"));
    EXPECT_TRUE(editor->photos()[1].endsWith(".jpeg"));
    EXPECT_EQ(backend.objectKeys("ppe-photos").size(), 2);

    // The counter rises only for storage uploads, because the earlier conditions short-circuit,
    // and the second one is refused. It starts at zero after the first two uploads, so c.png
    // passes and d.png fails.
    int uploads = 0;
    backend.refuseWhen([&uploads](const HttpRequest& r) {
        return test::isStorageRequest(r) && test::methodOf(r) == "POST" && ++uploads == 2;
    });
    system->filesToOpen = {test::writeImageFile(folder.path(), "c.png", Qt::green),
                           test::writeImageFile(folder.path(), "d.png", Qt::yellow),
                           test::writeImageFile(folder.path(), "e.png", Qt::gray)};
    editor->addPhotos();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isUploading(); }));
    // Two photos from the first pick plus c.png make three. The count of two requests below shows
    // that e.png was not even tried.
    EXPECT_EQ(editor->photos().size(), 3) << "the first of the pick stays, the rest is not sent";
    EXPECT_TRUE(toastText(editor.get()).startsWith(QStringLiteral("사진 업로드 실패: ")))
        << toastText(editor.get()).toStdString();
    EXPECT_EQ(uploads, 2);
}

TEST_F(PpeLedgerScreens, DownloadPrintAndSignatureNeverStoreTheRecord)
{
    test::ScopedFakePrintService printer;
    auto editor = openEditor(std::nullopt);
    // No folder is set yet, so this is a cancelled choice. It must return without a toast and
    // leave the buttons usable, which is checked at once, without a wait.
    editor->downloadPdf();
    EXPECT_TRUE(toastText(editor.get()).isEmpty());
    EXPECT_TRUE(editor->downloadButton()->isEnabled());
    EXPECT_TRUE(editor->importButton()->isEnabled());

    system->folderToChoose = folder.path();
    editor->downloadPdf();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(editor.get()).startsWith(QStringLiteral("저장됨: ")); }));
    // A blank form has neither name nor date, so the file name falls back to today and the general
    // word for worker.
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath("2025-03-20 보호구 지급대장 근로자.pdf")));
    EXPECT_TRUE(editor->downloadButton()->isEnabled());

    editor->print();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    EXPECT_TRUE(printer->jobs.first().pdf.startsWith("%PDF"));
    // Checked after a download and a print: both build their PDF from the form's contents without
    // creating a row.
    EXPECT_TRUE(PpeLogService::listLogs(site.id).isEmpty());

    editor->captureSign();
    SignPadDialog* pad = nullptr;
    // The pad opens as a child of the editor, so the wait looks it up on each poll and takes it
    // once it is visible.
    ASSERT_TRUE(test::waitUntil([&] { return (pad = editor->findChild<SignPadDialog*>()) && pad->isVisible(); }));
    // A stroke is drawn before confirming, so that the pad has a signature to hand over; the
    // confirm button is found by its caption.
    test::drag(pad->canvas(), {QPointF(60, 150), QPointF(140, 60), QPointF(220, 150)});
    for (QPushButton* b : pad->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("입력"))
            b->click();
    ASSERT_TRUE(test::waitUntil([&] { return editor->signature().has_value(); }));
    const QString signedOnce = *editor->signature();

    editor->captureSign();
    // The first pad may still be among the editor's children, so the visible one is searched for.
    // Resetting the pointer on each poll keeps the old pad from being taken for the new one.
    ASSERT_TRUE(test::waitUntil([&] {
        pad = nullptr;
        for (SignPadDialog* d : editor->findChildren<SignPadDialog*>())
            if (d->isVisible())
                pad = d;
        return pad != nullptr;
    }));
    pad->reject();
    test::settle();
    EXPECT_EQ(editor->signature(), signedOnce) << "a cancelled pad keeps the signature";
    // Clearing leaves the signature absent, not an empty text.
    editor->clearSign();
    EXPECT_EQ(editor->signature(), std::nullopt);
}

TEST_F(PpeLedgerScreens, ScreenshotsOfTheFilledEditorAndTheList)
{
    QStringList photos;
    const QList<QColor> colours{QColor(0xE0, 0x40, 0x30), QColor(0x30, 0x90, 0x50), QColor(0x30, 0x60, 0xD0)};
    for (int i = 0; i < colours.size(); ++i) {
        // The images are put into the storage bucket first, so the photo URLs can really be loaded
        // when the editor shows them.
        const QString key = site.id + QStringLiteral("/%1.png").arg(i);
        test::putObject("ppe-photos", key, test::imageBytes({220, 176}, colours[i]));
        photos << test::publicUrl("ppe-photos", key);
    }
    PpeLog log = addLog(QStringLiteral("홍길동"), QDate(2025, 3, 5), QStringLiteral("한빛건설"));
    log.birthDate = QDate(1990, 2, 3);
    log.vest = true;
    log.etcText = QStringLiteral("귀마개 2EA");
    log.photoUrls = photos;
    log.coverIndex = 1;
    // addLog stores a fixed photo and no birth date, so the fuller record is written over it
    // before the editor opens it.
    PpeLogService::update(log.id, log);
    addLog(QStringLiteral("김영수"), QDate(2025, 3, 12), QStringLiteral("대성산업"));

    auto editor = openEditor(PpeLogService::getById(log.id));
    editor->resize(1200, 1500);
    // The age is counted in full years at the fixed date: born 3 February 1990, the birthday has
    // passed by 20 March 2025, which gives 35.
    EXPECT_EQ(editor->birthButton()->text(), QStringLiteral("1990-02-03 (만 35세)"));
    EXPECT_TRUE(editor->chip(QStringLiteral("안전조끼"))->isChecked());
    EXPECT_EQ(editor->chip(QStringLiteral("안전조끼"))->text(), QStringLiteral("✓ 안전조끼"));
    QStringList marks;
    for (QPushButton* b : editor->photoArea()->findChildren<QPushButton*>())
        marks << b->text();
    // Cover index 1 marks the middle photo; the others offer to become the cover.
    EXPECT_EQ(marks, (QStringList{"대표 지정", "★ 대표사진", "대표 지정"}));
    ASSERT_TRUE(test::waitUntil([&] {
        const auto images = editor->photoArea()->findChildren<UrlImage*>();
        // The size is tested first because all_of is true for an empty list, which would end the
        // wait before the images exist.
        return images.size() == 3 && std::all_of(images.begin(), images.end(), [](UrlImage* i) {
                   return i->state() == UrlImage::State::loaded;
               });
    }));
    test::saveShot(editor.get(), "ppe-editor-filled.png");

    auto tab = openTab();
    ASSERT_EQ(tab->shown().size(), 2);
    test::saveShot(tab.get(), "ppe-list.png");
}

// ---- import from worker profiles ----

WorkerProfile profile(const QString& siteId, const std::optional<QString>& name, std::optional<QDate> birth = {})
{
    // Builds a profile in memory; a test that needs it stored passes it to the service. The
    // submission date matters because an import uses it as issue date when the profile has no PPE
    // issue date.
    WorkerProfile p;
    p.siteId = siteId;
    p.workerName = name;
    p.birthDate = birth;
    p.submitDate = QDate(2025, 3, 10);
    return p;
}

TEST_F(PpeLedgerScreens, ProfilesMapOntoRecords)
{
    // The key that recognises a worker is the trimmed name, a bar and the ISO birth date. Missing
    // parts stay empty, so two blanks give "|", and workers of the same name differ by birth date.
    EXPECT_EQ(PpeLedgerWrite::workerKey(QStringLiteral(" 홍길동 "), std::nullopt),
              PpeLedgerWrite::workerKey(QStringLiteral("홍길동"), std::nullopt));
    EXPECT_EQ(PpeLedgerWrite::workerKey(QStringLiteral("홍길동"), QDate(1990, 2, 3)),
              QStringLiteral("홍길동|1990-02-03"));
    EXPECT_EQ(PpeLedgerWrite::workerKey(std::nullopt, std::nullopt), QStringLiteral("|"));

    WorkerProfile p = profile("s1", QStringLiteral("홍길동"), QDate(1990, 2, 3));
    p.trade = QStringLiteral("철근");
    p.companyName = QStringLiteral("한빛건설");
    // The entry for "none" is dropped from both lists, so the past history becomes empty and the
    // current one keeps the headache. Medication with a blank name adds the bare word.
    p.chronicDiseases = {QStringLiteral("없음")};
    p.symptoms = {QStringLiteral("두통"), QStringLiteral("없음")};
    p.medication = true;
    p.medicationName = QStringLiteral("  ");
    // A known item sets its own flag. The entry for "other" is dropped, and an unknown item is
    // trimmed and appended to the free text, which gives "장갑, 귀마개".
    p.ppeItems = {QStringLiteral("안전모"), QStringLiteral("기타"), QStringLiteral(" 귀마개 ")};
    p.ppeEtc = QStringLiteral(" 장갑 ");
    const PpeLog log = PpeLedgerWrite::profileToLog(p, "s1", QStringLiteral("c2lnbg=="));
    EXPECT_EQ(log.siteId, "s1");
    EXPECT_EQ(log.pastHistory, QString());
    EXPECT_EQ(log.currentHistory, QStringLiteral("두통, 복약"));
    EXPECT_EQ(log.etcText, QStringLiteral("장갑, 귀마개"));
    EXPECT_EQ(log.issueDate, QDate(2025, 3, 10)) << "without a PPE issue date, the submission's";
    EXPECT_EQ(log.workType, QStringLiteral("철근"));
    EXPECT_EQ(log.company, QStringLiteral("한빛건설"));
    EXPECT_EQ(log.receiverName, QStringLiteral("홍길동"));
    EXPECT_EQ(log.receiverSign, QStringLiteral("c2lnbg=="));
    EXPECT_EQ(log.address, QString());
    EXPECT_TRUE(log.photoUrls.isEmpty());
    for (const QString& item : PpeLog::itemNames())
        EXPECT_EQ(log.issued(item), item == QStringLiteral("안전모")) << item.toStdString();

    // The word for "none" is matched exactly: with a leading space it stays, space included, while
    // the blank entry is dropped.
    p.chronicDiseases = {QStringLiteral(" 없음"), QStringLiteral(" "), QStringLiteral("고혈압")};
    // Without the medication flag the medicine's name is ignored. The profile's own PPE issue date
    // wins over the submission date, and with no free text the unknown item stands alone, without
    // a separator.
    p.medication = false;
    p.medicationName = QStringLiteral("혈압약");
    p.ppeIssueDate = QDate(2025, 3, 12);
    p.ppeEtc.reset();
    const PpeLog other = PpeLedgerWrite::profileToLog(p, "s1", std::nullopt);
    EXPECT_EQ(other.pastHistory, QStringLiteral(" 없음, 고혈압"));
    EXPECT_EQ(other.currentHistory, QStringLiteral("두통"));
    EXPECT_EQ(other.etcText, QStringLiteral("귀마개"));
    EXPECT_EQ(other.issueDate, QDate(2025, 3, 12));
    // With the flag set, the trimmed name follows the word after a colon.
    p.medication = true;
    p.medicationName = QStringLiteral(" 혈압약 ");
    EXPECT_EQ(PpeLedgerWrite::profileToLog(p, "s1", std::nullopt).currentHistory, QStringLiteral("두통, 복약: 혈압약"));
}

TEST_F(PpeLedgerScreens, RegisteredWorkersStartUntickedAndOnlyTheChosenAreImported)
{
    const QString a = WorkerProfileService::create(profile(site.id, QStringLiteral("홍길동"), QDate(1990, 2, 3)));
    const QString b = WorkerProfileService::create(profile(site.id, QStringLiteral("김영수")));
    // The recorded name has outer spaces while the profile's has none; the worker must still be
    // recognised as registered, by trimmed name and birth date.
    PpeLog recorded;
    recorded.siteId = site.id;
    recorded.workerName = QStringLiteral(" 홍길동 ");
    recorded.birthDate = QDate(1990, 2, 3);
    recorded.issueDate = QDate(2025, 3, 1);
    PpeLogService::create(recorded);

    bool closed = false;
    auto editor = openEditor(std::nullopt, &closed);
    // The expectations inside the handler run only if the dialog opens, so this flag catches a run
    // in which they were skipped.
    bool looked = false;
    test::onNextDialog<WorkerProfilePickerDialog>([&](WorkerProfilePickerDialog* dialog) {
        looked = true;
        EXPECT_EQ(dialog->windowTitle(), PpeLedgerWrite::importLabel);
        EXPECT_FALSE(dialog->isSelected(a));
        EXPECT_TRUE(dialog->isSelected(b));
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        // One label marks a registered worker, and it must appear for the one profile that has a
        // record.
        EXPECT_EQ(texts.count(QStringLiteral("등록됨")), 1);
        test::saveShot(dialog, "ppe-import-picker.png");
        dialog->confirmButton()->click();
    });
    editor->importFromProfiles();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    EXPECT_TRUE(looked);
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("1명 불러옴 — 사진은 직접 등록하세요"));
    // The old record is left untouched, spaces included, and the unregistered worker is added
    // beside it.
    EXPECT_EQ(namesOf(PpeLogService::listLogs(site.id)), (QStringList{" 홍길동 ", "김영수"}));
    ASSERT_TRUE(test::settle()); // archived after the save ended
    // The earlier record went in through the service, which files nothing, so the single title
    // belongs to the import.
    EXPECT_EQ(archivedTitles(), QStringList{"2025-03-10 보호구 지급대장 김영수"});
}

TEST_F(PpeLedgerScreens, AFailedInsertCountsAndUnusableSignaturesAreLeftOut)
{
    // Three profiles: one whose signature object does not exist in storage, one without a
    // signature, and one with a file URL, no name and no submission date.
    WorkerProfile missing = profile(site.id, QStringLiteral("가"));
    missing.signatureUrl = test::publicUrl("worker-docs", "sign/none.png");
    WorkerProfile plain = profile(site.id, QStringLiteral("나"));
    WorkerProfile local = profile(site.id, std::nullopt);
    local.submitDate.reset();
    local.signatureUrl = QStringLiteral("file:///etc/hostname");
    for (const WorkerProfile& p : {missing, plain, local})
        WorkerProfileService::create(p);

    // Refuses the second ledger insert. The import must carry on past it, so three profiles give
    // two records and one counted failure, and the editor still closes.
    int inserts = 0;
    backend.refuseWhen(
        [&inserts](const HttpRequest& r) { return test::isTableRequest(r, PpeLog::table, "POST") && ++inserts == 2; });
    bool closed = false;
    auto editor = openEditor(std::nullopt, &closed);
    test::onNextDialog<WorkerProfilePickerDialog>(
        [](WorkerProfilePickerDialog* dialog) { dialog->confirmButton()->click(); });
    editor->importFromProfiles();
    ASSERT_TRUE(test::waitUntil([&] { return closed; }));
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("2명 불러옴 — 사진은 직접 등록하세요 · 1명 실패"));
    const QList<PpeLog> stored = PpeLogService::listLogs(site.id);
    ASSERT_EQ(stored.size(), 2);
    // An unusable signature is left absent and does not stop the import. Two of the three profiles
    // had one and a single insert failed, so at least one of the records checked here comes from
    // such a profile.
    for (const PpeLog& log : stored)
        EXPECT_EQ(log.receiverSign, std::nullopt);
    ASSERT_TRUE(test::settle()); // archived after the save ended
    QStringList titles = archivedTitles();
    titles.sort();
    // The list is searched for an exact title: the profile without name and dates is filed under
    // today, with the name part left empty.
    EXPECT_TRUE(titles.contains(QStringLiteral("2025-03-20 보호구 지급대장 "))) << titles.join("|").toStdString();
}

} // namespace
} // namespace veltaro
