#include <gtest/gtest.h>

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/photosheet/photo_sheet_tab.h"
#include "desktop/screens/photosheet/photo_sheet_write.h"
#include "desktop/widgets/archive/archive_notice.h"
#include "models/archive/document_archive_row.h"
#include "models/photosheet/photo_owner_type.h"
#include "models/photosheet/photo_sheet_item.h"
#include "platform/http/http_types.h"
#include "services/archive/document_archive_service.h"
#include "services/kit/row_writes.h"
#include "services/photosheet/photo_caption_write.h"
#include "services/photosheet/photo_sheet_service.h"
#include "support/archive_runs.h"
#include "support/dialogs.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/image_bytes.h"
#include "support/keys.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/request_waves.h"
#include "support/sample_sites.h"
#include "support/shown_text.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "theme/app_theme.h"
#include "widgets/toast.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <atomic>

namespace veltaro {
namespace {

using test::toastText;

// sample comes first because backend and site are taken from it. Its clock stands at 3 June 2025,
// the date that new sheets and their archive entries show.
struct PhotoSheetScreens : ::testing::Test {
    test::SampleSites sample{QDateTime(QDate(2025, 6, 3), QTime(10, 0))};
    test::EmbeddedBackend& backend = sample.backend;
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    test::SiteRef site = sample.addSite(QStringLiteral("한빛 신축공사"));

    // Returns once the list has loaded. The caller owns the tab, which is destroyed before the
    // fixture's backend because it is local to the test.
    std::unique_ptr<PhotoSheetTab> openTab()
    {
        auto tab = std::make_unique<PhotoSheetTab>();
        tab->resize(1200, 800);
        tab->show();
        // EXPECT and not ASSERT, here and in the helpers below: ASSERT returns without a value, so
        // it can't be used in a function that returns one.
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    // Waits until the editor exists and has finished preparing, after which sheetId() is set. The
    // tab owns the editor; the pointer shouldn't be used once the tab has gone back to its list.
    PhotoSheetWrite* openNewSheet(PhotoSheetTab& tab)
    {
        tab.openNew();
        EXPECT_TRUE(test::waitUntil([&] { return tab.writer() && !tab.writer()->isPreparing(); }));
        return tab.writer();
    }

    static QPushButton* buttonNamed(QWidget* root, const QString& text)
    {
        // Takes a button with exactly this text that is visible now; one on a hidden page is
        // skipped, and null means there is none.
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    QList<DocumentArchiveRow> archived() const
    {
        // Filing runs after the save has reported success. Waiting here first means that an empty
        // list says "nothing was filed" and not "not filed yet".
        EXPECT_TRUE(test::archivesFiled());
        return DocumentArchiveService::listBySite(site.id);
    }

    // Downloads of stored photos so far (the panel's and the PDF builds').
    qsizetype photoDownloads() const
    {
        // A running total over the whole test, so callers take it before and after a step and
        // compare the difference.
        const QList<HttpRequest> requests = backend.requests();
        return std::count_if(requests.begin(), requests.end(), [](const HttpRequest& r) {
            return r.method == "GET" && r.url.path().contains(QStringLiteral("/photo-sheets/"));
        });
    }
};

TEST_F(PhotoSheetScreens, WithoutSitesOnlyTheHint)
{
    // The fixture's site exists, but this manager isn't assigned to one, so the tab has nothing to
    // offer and shows neither list nor dropdown.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("현장관리자"), "site_manager");
    auto tab = openTab();
    EXPECT_EQ(tab->messageText(), QStringLiteral("먼저 현장을 등록하세요."));
    EXPECT_EQ(tab->siteDropdown(), nullptr);
}

TEST_F(PhotoSheetScreens, LeavingANewSheetAtOnceKeepsItUntitled)
{
    auto tab = openTab();
    EXPECT_EQ(tab->messageText(), QStringLiteral("작성한 사진대지가 없습니다."));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("0건"));
    QPushButton* newSheet = buttonNamed(tab.get(), QStringLiteral("새 사진대지"));
    ASSERT_TRUE(newSheet);
    newSheet->click();
    ASSERT_TRUE(tab->writer());
    ASSERT_TRUE(test::waitUntil([&] { return !tab->writer()->isPreparing(); }));
    // Nothing was typed, yet a row has to appear: the sheet was stored when the editor opened, and
    // the list shows a placeholder for its empty title.
    tab->writer()->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("(제목 없음)"));
    EXPECT_EQ(tab->rows().first()->subtitleText(), QStringLiteral("2025.06.03"));
}

TEST_F(PhotoSheetScreens, SavingStillEndsWellWhenTheArchiveUploadFails)
{
    auto tab = openTab();
    PhotoSheetWrite* writer = openNewSheet(*tab);
    // Set after the sheet was created, and matched on the path, so the archive's uploads fail
    // while the save's own requests go through.
    backend.refuseWhen([](const HttpRequest& r) { return r.url.path().contains("/documents/"); });
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(writer).isEmpty(); }));
    EXPECT_EQ(toastText(writer), QStringLiteral("저장 완료"));
    // archived() waits for the filing attempt to end, so this also shows that the refused upload
    // left no entry.
    EXPECT_TRUE(archived().isEmpty());
}

TEST_F(PhotoSheetScreens, AFailedSaveSaysSoAndKeepsWhatWasTyped)
{
    auto tab = openTab();
    PhotoSheetWrite* writer = openNewSheet(*tab);
    writer->titleField()->setText(QStringLiteral("6월 점검"));
    // Refuses only updates of the sheet's row; other requests still pass, so a stray archive entry
    // would be able to get through and be seen below.
    backend.refuseWhen([](const HttpRequest& r) { return test::isTableRequest(r, "photo_sheets", "PATCH"); });
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !writer->isSaving(); }));
    EXPECT_TRUE(toastText(writer).startsWith(QStringLiteral("저장 실패: "))) << toastText(writer).toStdString();
    EXPECT_EQ(writer->titleField()->text(), QStringLiteral("6월 점검"));
    EXPECT_TRUE(archived().isEmpty()) << "nothing is archived for a failed save";

    // An empty predicate lifts the refusal, so the same editor can try again with the text it
    // kept.
    backend.refuseWhen({});
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer) == QStringLiteral("저장 완료"); }));
    ASSERT_EQ(PhotoSheetService::listSheets(site.id).size(), 1) << "the retry updates the one sheet";
    EXPECT_EQ(PhotoSheetService::listSheets(site.id).first().title, QStringLiteral("6월 점검"));
}

// The user types, presses "저장" and goes back to the list at once: the save and its archive
// entry still complete, the list shows the saved title, and no toast reaches the list.
TEST_F(PhotoSheetScreens, LeavingTheEditorDuringASaveStillCompletesIt)
{
    auto tab = openTab();
    PhotoSheetWrite* writer = openNewSheet(*tab);
    // Copied now, because the editor is gone from the tab by the time the archive entry is
    // checked.
    const QString sheetId = *writer->sheetId();
    writer->titleField()->setText(QStringLiteral("떠나기 전 저장"));
    writer->saveButton()->click();
    // Checked straight after the click: the save has to be under way when the editor is left, or
    // the test would prove nothing.
    ASSERT_TRUE(writer->isSaving());
    writer->backButton()->click();
    EXPECT_FALSE(tab->isEditing());

    // The save no longer has an editor to report to, so its result is looked for in the archive.
    ASSERT_TRUE(test::waitUntil([&] { return archived().size() == 1; }));
    EXPECT_EQ(archived().first().sourceDocId, sheetId);
    EXPECT_EQ(archived().first().title, QStringLiteral("떠나기 전 저장"));
    ASSERT_TRUE(test::waitUntil([&] {
        return tab->rows().size() == 1 && tab->rows().first()->titleText() == QStringLiteral("떠나기 전 저장");
    }));
    EXPECT_NE(toastText(tab.get()), QStringLiteral("저장 완료")) << "the answer belongs to the editor that left";
}

TEST_F(PhotoSheetScreens, TheListFollowsWritesMadeElsewhere)
{
    auto tab = openTab();
    // Written through the service and not through the tab, which has to hear of the change and
    // reload without being told.
    const PhotoSheet other = PhotoSheetService::createSheet({.siteId = site.id,
                                                             .siteName = site.name,
                                                             .title = QStringLiteral("다른 창에서"),
                                                             .sheetDate = QDate(2025, 6, 2)});
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("다른 창에서"));

    // Deleted through the archive's side: the archive refresh brings the list along.
    test::updateRows("photo_sheets", "id", other.id, {{"deleted_at", "2025-06-03T10:00:00"}});
    // The row above was marked deleted directly in the store; this call is what makes the open
    // list read again.
    DocumentArchiveService::remove(PhotoSheetWrite::docType, other.id);
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().isEmpty(); }));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("0건"));
}

TEST_F(PhotoSheetScreens, DeletingASheetThatIsAlreadyGoneIsReportedAsAFailure)
{
    const PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id,
                                                             .siteName = site.name,
                                                             .title = QStringLiteral("사라질 것"),
                                                             .sheetDate = QDate(2025, 6, 1)});
    auto tab = openTab();
    ASSERT_EQ(tab->rows().size(), 1);
    // Another client removes the row while the list still shows it.
    test::removeRows("photo_sheets", "id", sheet.id);
    // Arranged before the delete, since the answer has to be ready when the confirmation opens.
    test::answerNextDialog("actionButton");
    tab->deleteRecord(tab->sheets().first());
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(tab.get()).isEmpty(); }));
    // A delete that changes no row counts as a failure. Without that rule the user would be told
    // that a sheet was deleted which was no longer there.
    EXPECT_EQ(toastText(tab.get()), QStringLiteral("삭제 실패: ") + noRowChangedMessage);
}

TEST_F(PhotoSheetScreens, CancellingTheDeleteKeepsTheSheet)
{
    PhotoSheetService::createSheet(
        {.siteId = site.id, .siteName = site.name, .title = QStringLiteral("남길 것"), .sheetDate = QDate(2025, 6, 1)});
    auto tab = openTab();
    ASSERT_EQ(tab->rows().size(), 1);
    test::answerNextDialog("cancelButton");
    // Goes through the row's own button, so the path from click to confirmation is covered too; a
    // cancelled dialog has to leave both the store and the list as they were.
    tab->rows().first()->deleteButton()->click();
    EXPECT_EQ(PhotoSheetService::listSheets().size(), 1);
    EXPECT_EQ(tab->rows().size(), 1);
}

// The connection gives out with "저장" (the save and everything after it refused) while a
// caption was typed and its field left: the title and every caption stay as stored, nothing is
// archived, the window says "저장 실패" and nothing later says otherwise, leaving still asks,
// and the typed text stays. "인쇄" goes nowhere from a sheet that was not stored. Once the
// connection is back, "저장" stores the title and the captions together and files the sheet.
TEST_F(PhotoSheetScreens, ACutSaveStoresNothingOfTheSheetAndSaysSoUntilSavedAgain)
{
    PhotoSheet sheet = PhotoSheetService::createSheet({.siteId = site.id,
                                                       .siteName = site.name,
                                                       .title = QStringLiteral("처음 제목"),
                                                       .sheetDate = QDate(2025, 6, 3)});
    // Captions are stored with a leading "|" that the field doesn't show: "새 설명" in the field is
    // "|새 설명" in the row. Each entry pairs the id of an uploaded photo with such a text.
    QList<PhotoCaptionWrite> captions;
    for (int i = 0; i < 2; ++i)
        captions << PhotoCaptionWrite{
            PhotoSheetService::upload(PhotoOwnerType::independent, sheet.id, QStringLiteral("p%1.jpg").arg(i),
                                      test::imageBytes(QSize(64, 48), Qt::darkCyan, QImage::Format_RGB32, "JPG"), i)
                .id,
            QStringLiteral("|처음 설명")};
    // Gives the sheet a stored title, stored captions and one archive entry, the state that the
    // cut save has to leave alone.
    PhotoSheetService::saveSheet(sheet, captions);
    ASSERT_EQ(archived().size(), 1);
    // Reads the captions from the backend on each call, in the order the service lists them, with
    // an empty text for a photo that has none.
    const auto storedCaptions = [&] {
        QStringList texts;
        for (const PhotoSheetItem& item : PhotoSheetService::list(PhotoOwnerType::independent, sheet.id))
            texts << item.caption.value_or(QString());
        return texts;
    };

    QWidget window;
    window.resize(1280, 860);
    new ArchiveNotice(&window);
    auto* layout = new QVBoxLayout(&window);
    auto* writer = new PhotoSheetWrite(site, sheet, [] {});
    layout->addWidget(writer);
    // The window has to be active: typed keys go to the focused field, and the field's leaving is
    // part of what is tested.
    test::showActive(&window);
    // Waits for the second thumbnail as well. A photo still loading would send its request after
    // the record is cleared below and be mistaken for one that followed the save.
    ASSERT_TRUE(test::waitUntil([&] {
        return !writer->isPreparing() && writer->panel() && writer->panel()->items().size() == 2
               && !writer->panel()->tile(1)->thumbnail->pixmap().isNull();
    }));
    QLineEdit* caption = writer->panel()->tile(0)->captionField;
    caption->setFocus();
    // With everything selected, the typed text replaces the old caption and isn't added to it.
    caption->selectAll();
    test::typeText(QStringLiteral("새 설명"));
    writer->titleField()->setText(QStringLiteral("새 제목"));

    // Turns true at the first save request and stays true, so that request and whatever follows it
    // is refused while earlier ones pass. It is atomic because requests may be sent from worker
    // threads.
    std::atomic<bool> cut{false};
    backend.refuseWhen([&cut](const HttpRequest& r) {
        if (r.url.path().endsWith(QStringLiteral("/rpc/save_document")))
            cut = true;
        return cut.load();
    });
    // From here on the record holds what the field's leaving, the save and the print cause, and
    // nothing from opening the sheet.
    backend.waves().reset();
    writer->saveButton()->setFocus(); // the field is left as "저장" is clicked
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !writer->isSaving(); }));
    // Printing an unsaved sheet has to store it first. That is refused too, so no print job may
    // come of it.
    writer->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !writer->isSaving(); }));
    ASSERT_TRUE(test::settle());
    // Work still in the thread pool could send a request or post a result. The pool is drained
    // between two rounds of the event loop, so that late results are delivered before anything is
    // checked.
    QThreadPool::globalInstance()->waitForDone(30000);
    ASSERT_TRUE(test::settle());
    EXPECT_TRUE(toastText(writer).startsWith(QStringLiteral("저장 실패: "))) << toastText(writer).toStdString();
    // The window is asked for its current toast and the editor for its own text; if they agree,
    // the failure is still the message on show.
    EXPECT_EQ(Toast::current(&window)->text(), toastText(writer)) << "no later bar covers it";
    // A caption written on its own would show up here as another path, whether it was sent before
    // the cut or refused after it.
    for (const test::WaveCountingTransport::Sent& sent : backend.waves().sent())
        EXPECT_TRUE(sent.path.endsWith(QStringLiteral("/rpc/save_document")))
            << "nothing but the saves: " << sent.method.constData() << " " << sent.path.toStdString();
    EXPECT_TRUE(printer->jobs.isEmpty()) << "a sheet that was not stored is not printed";
    test::saveShot(&window, "photo_sheet_cut_save.png");
    backend.refuseWhen({});
    EXPECT_EQ(PhotoSheetService::listSheets(site.id).first().title, QStringLiteral("처음 제목"));
    // Both captions are unchanged, so the typed one wasn't stored apart from the title, not even
    // when its field lost focus.
    EXPECT_EQ(storedCaptions(), (QStringList{QStringLiteral("|처음 설명"), QStringLiteral("|처음 설명")}));
    EXPECT_EQ(writer->titleField()->text(), QStringLiteral("새 제목"));
    EXPECT_EQ(caption->text(), QStringLiteral("새 설명"));
    EXPECT_TRUE(writer->hasUnsavedChanges());

    // A caption alone, typed and not saved, is asked about too.
    writer->titleField()->setText(QStringLiteral("처음 제목"));
    EXPECT_TRUE(writer->hasUnsavedChanges()) << "the typed caption";

    writer->titleField()->setText(QStringLiteral("새 제목"));
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer) == QStringLiteral("저장 완료"); }))
        << toastText(writer).toStdString();
    EXPECT_EQ(PhotoSheetService::listSheets(site.id).first().title, QStringLiteral("새 제목"));
    // Only the first caption was typed over; the second has to come through the joint save
    // unchanged.
    EXPECT_EQ(storedCaptions(), (QStringList{QStringLiteral("|새 설명"), QStringLiteral("|처음 설명")}));
    EXPECT_FALSE(writer->hasUnsavedChanges());
    const QList<DocumentArchiveRow> entries = archived();
    // Still one entry, now with the new title: saving again updates the sheet's entry and doesn't
    // add another.
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().title, QStringLiteral("새 제목"));
    // Reads the filed PDF itself, since an entry with the new title could still point to a
    // document with the old captions.
    const QString pdf = test::writeTestPdf("photo_sheet_after_cut.pdf",
                                           test::downloadObject("documents", entries.first().pdfPath.value_or("")));
    EXPECT_TRUE(test::pdfText(pdf).contains(QStringLiteral("새 설명")));
    test::saveShot(&window, "photo_sheet_saved_after_cut.png");
}

// An administrator creates a sheet with two dropped photos, saves it, finds it in the
// archive, prints and downloads it, and deletes it again.
TEST_F(PhotoSheetScreens, AdministratorWritesArchivesPrintsAndDeletesASheet)
{
    DesktopRouter router(desktopRoutes(), [] { return true; });
    QWidget* view = router.view();
    view->resize(1280, 860);
    view->show();
    router.go("/desktop/photosheet");
    // The router shows the tab inside a FormPageShell, so the tab is reached through the shell's
    // child.
    auto* frame = qobject_cast<FormPageShell*>(router.currentPage());
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->title(), QStringLiteral("사진대지"));
    auto* tab = qobject_cast<PhotoSheetTab*>(frame->child());
    ASSERT_TRUE(tab);
    ASSERT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
    test::saveShot(view, "photo_sheet_list_empty.png");

    QPushButton* newSheet = buttonNamed(tab, QStringLiteral("새 사진대지"));
    ASSERT_TRUE(newSheet);
    newSheet->click();
    PhotoSheetWrite* writer = tab->writer();
    ASSERT_TRUE(writer);
    ASSERT_TRUE(test::waitUntil([&] { return !writer->isPreparing(); }));
    ASSERT_TRUE(writer->sheetId());
    const QString sheetId = *writer->sheetId();

    // The second file has an upper-case extension and is a JPEG, the first a PNG, so both formats
    // and the spelling of the extension are covered by one drop.
    test::dropFiles(writer->panel(), {test::writeImageFile(files.path(), "기초.png", QColor(0xD9, 0x48, 0x1E)),
                                      test::writeImageFile(files.path(), "철근.JPG", QColor(0x2F, 0x6F, 0xD0), "JPG")});
    // Both conditions are needed: the items may be listed while the panel is still busy with them.
    ASSERT_TRUE(test::waitUntil([&] { return writer->panel()->items().size() == 2 && !writer->panel()->isBusy(); }));
    writer->titleField()->setText(QStringLiteral("6월 구조물 점검"));
    writer->panel()->tile(0)->captionField->setText(QStringLiteral("기초 타설"));
    // The preview follows the fields with a delay. The thumbnails matter for the later count: once
    // the panel holds both pictures, the save has no reason to fetch them again.
    ASSERT_TRUE(test::waitUntil([&] {
        return writer->panel()->preview()->title() == QStringLiteral("6월 구조물 점검")
               && !writer->panel()->tile(0)->thumbnail->pixmap().isNull()
               && !writer->panel()->tile(1)->thumbnail->pixmap().isNull();
    }));
    test::saveShot(view, "photo_sheet_write.png");

    // Taken after the thumbnails have loaded, so their downloads don't count against the save.
    const qsizetype downloadsBeforeSave = photoDownloads();
    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer) == QStringLiteral("저장 완료"); }));
    EXPECT_FALSE(writer->isSaving());

    // Archived under folder 11 of the site, titled as typed.
    ASSERT_TRUE(test::settle()); // archived after the save ended
    const QList<DocumentArchiveRow> entries = archived();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first().docType, QStringLiteral("사진대지"));
    EXPECT_EQ(entries.first().title, QStringLiteral("6월 구조물 점검"));
    // The date is the fixture's today; no date was entered in the editor.
    EXPECT_EQ(entries.first().workDate.date(), QDate(2025, 6, 3));
    EXPECT_EQ(entries.first().sourceDocId, sheetId);
    // The key is made of the site, the folder and the sheet's id, so it stays the same when the
    // sheet is saved again under another title.
    const QString key = site.id + "/11/" + sheetId + ".pdf";
    EXPECT_EQ(entries.first().pdfPath, key);
    const QString archivedPdf = test::writeTestPdf("photo_sheet_archived.pdf", test::downloadObject("documents", key));
    // Two photos fit on one page.
    EXPECT_EQ(test::pdfPageCount(archivedPdf), 1);
    EXPECT_TRUE(test::pdfText(archivedPdf).contains(QStringLiteral("기초 타설")));
    const QList<PhotoSheetItem> photos = PhotoSheetService::list(PhotoOwnerType::independent, sheetId);
    ASSERT_EQ(photos.size(), 2);
    EXPECT_EQ(photos.first().caption, QStringLiteral("|기초 타설"));

    const QString shots = qEnvironmentVariable("VELTARO_SHOTS");
    // Runs only when the variable names a folder: the first page is then drawn there at 60 dpi for
    // a person to look at. No check depends on it.
    if (!shots.isEmpty())
        test::popplerOutput("pdftoppm",
                            {"-r", "60", "-png", "-singlefile", archivedPdf, shots + "/photo_sheet_archived"});

    writer->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }));
    // The printed bytes equal the archived ones, so printing reuses the document and doesn't build
    // a second one that could differ.
    EXPECT_EQ(printer->jobs.first().pdf, test::downloadObject("documents", key));
    EXPECT_EQ(photoDownloads() - downloadsBeforeSave, 0)
        << "the save prints the copies the panel showed, and print the document the save built";

    system->folderToChoose = files.path();
    writer->downloadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer).startsWith(QStringLiteral("저장됨: ")); }));
    // The file name is the sheet's month and day followed by its title. The title itself begins
    // with "6월", so that word appears twice.
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("6월 3일 6월 구조물 점검.pdf"))));

    writer->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("6월 구조물 점검"));
    test::saveShot(view, "photo_sheet_list.png");

    test::answerNextDialog("actionButton");
    tab->rows().first()->deleteButton()->click();
    // The soft delete already reloads the list while the archive entry is being removed.
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().isEmpty() && tab->countLabel() && archived().isEmpty(); }));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("0건"));
    // The stored PDF has to go along with its entry; asking for it now throws.
    EXPECT_ANY_THROW(test::downloadObject("documents", key));
    // Deleting the sheet leaves its photo rows and their stored files in place, so the last check
    // can still download the first one.
    const QList<PhotoSheetItem> kept = PhotoSheetService::list(PhotoOwnerType::independent, sheetId);
    ASSERT_EQ(kept.size(), 2) << "photos outlive their sheet";
    EXPECT_FALSE(test::downloadObject("photo-sheets", *kept.first().storagePath).isEmpty());
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// The title field sits on the page's grey, which is also a field's fill: it needs its own
// edge and a label that stays when it is filled.
TEST_F(PhotoSheetScreens, TheTitleFieldHasAVisibleEdgeAndLabel)
{
    // The style sheet belongs to the application, which other tests share, so the old one is kept
    // here and put back at the end.
    const QString before = qApp->styleSheet();
    qApp->setStyleSheet(AppTheme::desktopTheme().styleSheet);
    {
        // Lives in an inner block so that the page is destroyed before the style sheet changes
        // back, and isn't styled anew for nothing.
        QWidget page;
        page.setObjectName(QStringLiteral("page"));
        page.resize(900, 600);
        auto* layout = new QVBoxLayout(&page);
        // No sheet is passed, so the editor starts a new one; the field is filled only after that
        // preparation has ended.
        auto* writer = new PhotoSheetWrite(site, std::nullopt, [] {});
        layout->addWidget(writer);
        page.show();
        ASSERT_TRUE(test::waitUntil([&] { return !writer->isPreparing(); }));
        writer->titleField()->setText(QStringLiteral("6월 구조물 점검"));
        auto* label = writer->findChild<QLabel*>(QStringLiteral("titleLabel"));
        ASSERT_TRUE(label);
        EXPECT_EQ(label->text(), QStringLiteral("제목 (예: 6월 구조물 점검)"));
        EXPECT_TRUE(label->isVisible()) << "the label stays with text in the field";

        QLineEdit* field = writer->titleField();
        // Takes a picture of the page with its children, so the colours compared are those really
        // painted and not those the style sheet asks for.
        const QImage shot = page.grab().toImage();
        test::saveShot(&page, "photo_sheet_title_field.png");
        // The field's corner in the page's coordinates, which are used directly as pixels of the
        // picture; that holds at a device pixel ratio of 1.
        const QPoint topLeft = field->mapTo(&page, QPoint(0, 0));
        const int middle = field->height() / 2;
        // Three points on one line at half the field's height: 3 pixels left of it, its first
        // column, and 20 pixels short of its right end, where the short title doesn't reach.
        const QColor outside = shot.pixelColor(topLeft + QPoint(-3, middle));
        const QColor edge = shot.pixelColor(topLeft + QPoint(0, middle));
        const QColor inside = shot.pixelColor(topLeft + QPoint(field->width() - 20, middle));
        EXPECT_NE(edge, outside) << "an edge shows where the field begins";
        EXPECT_NE(inside, outside) << "its fill differs from the surface around it";
    }
    qApp->setStyleSheet(before);
}

} // namespace
} // namespace veltaro
