/*
 * Drives the photo sheet tab by clicks, from the list into the writer and back, against an
 * in-memory backend, a fixed clock and fake print and system services. The checks compare what the
 * widgets show with the rows and stored objects left in the backend. Loading, preparing, saving
 * and printing end later than the call that starts them, so the steps wait for a state or a toast
 * before going on. The fixture also supplies the site list, which a test may change until it opens
 * the tab.
 */
#include <gtest/gtest.h>

#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/form_page_shell.h"
#include "desktop/screens/core/photo_sheet_tab.h"
#include "desktop/screens/core/photo_sheet_write.h"
#include "platform/clock/clock.h"
#include "services/core/photo_sheet_service.h"
#include "services/core/scoped_site_source.h"
#include "support/fake_print_service.h"
#include "support/fake_system_services.h"
#include "support/memory_backend.h"
#include "support/pdf_tools.h"
#include "support/photo_test_files.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/confirm_dialog.h"
#include "widgets/toast.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

namespace veltaro {
namespace {

using test::MemoryBackend;

Site site(const QString& id, const QString& name)
{
    Site s;
    s.id = id;
    s.name = name;
    return s;
}

// Presses "삭제" in the confirmation that the next call opens.
void confirmNextDialog(const char* buttonName = "actionButton")
{
    // Armed before the click that opens the dialog, so it fires whether that click blocks in a
    // nested event loop or returns at once. It fires a single time: a dialog not yet visible after
    // 50 ms stays unanswered.
    QTimer::singleShot(50, [buttonName] {
        // The dialog is a window of its own, so it is looked up among the top-level widgets.
        // buttonName must be the object name of a QPushButton inside it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<ConfirmDialog*>(w); dialog && dialog->isVisible())
                dialog->findChild<QPushButton*>(buttonName)->click();
    });
}

struct PhotoSheetScreens : ::testing::Test {
    test::ScopedMemoryBackend backend;
    test::ScopedFakePrintService printer;
    test::ScopedFakeSystemServices system;
    test::TempDir files;
    // Read through the site source at the moment of each request, so a test that changes the list
    // has to do so before openTab().
    QList<Site> sites{site("site-1", QStringLiteral("한빛 신축공사"))};

    PhotoSheetScreens()
    {
        // The expected dates hang on this day: "2025.06.03" in the list, "2025-06-03" in the
        // archive and "6월 3일" in the downloaded file's name.
        Clock::setInstance(std::make_shared<FixedClock>(QDateTime(QDate(2025, 6, 3), QTime(10, 0))));
        ScopedSiteSource::set([this] { return sites; });
    }
    ~PhotoSheetScreens() override
    {
        // The source captured this fixture, so it is taken out while the fixture's members still
        // exist; the destructor body runs before they are destroyed.
        ScopedSiteSource::set({});
        Clock::setInstance(nullptr);
    }

    // Shows the tab because buttonNamed() accepts visible buttons only. The wait uses EXPECT_TRUE
    // since gtest's ASSERT macros return void and cannot stand in a function that returns a value.
    std::unique_ptr<PhotoSheetTab> openTab()
    {
        auto tab = std::make_unique<PhotoSheetTab>();
        tab->resize(1200, 800);
        tab->show();
        EXPECT_TRUE(test::waitUntil([&] { return !tab->isLoading(); }));
        return tab;
    }

    static QPushButton* buttonNamed(QWidget* root, const QString& text)
    {
        for (QPushButton* b : root->findChildren<QPushButton*>())
            if (b->text() == text && b->isVisible())
                return b;
        return nullptr;
    }

    // The toast belongs to the window, so any widget inside that window finds the same one. An
    // empty string means no toast, which lets the waits poll this without a null check.
    static QString toastText(QWidget* page)
    {
        Toast* toast = Toast::current(page->window());
        return toast ? toast->text() : QString();
    }
};

TEST_F(PhotoSheetScreens, WithoutSitesOnlyTheHint)
{
    sites.clear();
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
    // Going back only after preparation ends leaves the new sheet in the list although save was
    // never pressed, with a placeholder for the missing title.
    ASSERT_TRUE(test::waitUntil([&] { return !tab->writer()->isPreparing(); }));
    tab->writer()->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("(제목 없음)"));
    EXPECT_EQ(tab->rows().first()->dateText(), QStringLiteral("2025.06.03"));
}

TEST_F(PhotoSheetScreens, SavingStillEndsWellWhenTheArchiveUploadFails)
{
    auto tab = openTab();
    tab->openNew();
    ASSERT_TRUE(test::waitUntil([&] { return tab->writer() && !tab->writer()->isPreparing(); }));
    // Set after the writer is prepared, so the failure meets the save and not the opening. It
    // matches the path of the "documents" bucket, where the archived PDF goes.
    backend->failWhen([](const HttpRequest& r) { return r.url.path().contains("/documents/"); });
    tab->writer()->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(tab->writer()).isEmpty(); }));
    // A failed upload does not turn the save into an error: the toast is the normal one, and no
    // archive row is left pointing to a missing PDF.
    EXPECT_EQ(toastText(tab->writer()), QStringLiteral("저장 완료"));
    EXPECT_TRUE(backend->rows("document_archive").isEmpty());
}

// An administrator creates a sheet with two dropped photos, saves it, finds it in the
// archive, previews and prints it, and deletes it again.
TEST_F(PhotoSheetScreens, AdministratorWritesArchivesPrintsAndDeletesASheet)
{
    DesktopRouter router(desktopRoutes(), [] { return true; });
    QWidget* view = router.view();
    view->resize(1280, 860);
    view->show();
    router.go("/desktop/photosheet");
    // The router wraps the tab in a shell, so the tab is reached as the shell's child instead of
    // being built by openTab().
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
    // Copied because the id is needed long after this step, for the archive row and for the
    // storage key.
    const QString sheetId = *writer->sheetId();

    // The differing extensions serve the later caption check, which finds the first photo by
    // ".png". The second has an upper-case extension and has to be accepted too.
    test::dropFiles(writer->panel(), {test::writeImageFile(files.path(), "기초.png", QColor(0xD9, 0x48, 0x1E)),
                                      test::writeImageFile(files.path(), "철근.JPG", QColor(0x2F, 0x6F, 0xD0), "JPG")});
    ASSERT_TRUE(test::waitUntil([&] { return writer->panel()->items().size() == 2 && !writer->panel()->isBusy(); }));
    writer->titleField()->setText(QStringLiteral("6월 구조물 점검"));
    writer->panel()->tile(0)->captionField->setText(QStringLiteral("기초 타설"));
    // The preview follows the title field with a delay, so its title is awaited before the
    // screenshot.
    ASSERT_TRUE(test::waitUntil([&] { return writer->panel()->preview()->title() == QStringLiteral("6월 구조물 점검"); }));
    // A condition that never holds makes this a fixed pause that keeps events running; its result
    // is ignored on purpose.
    test::waitUntil([] { return false; }, 300);  // thumbnails arrive
    test::saveShot(view, "photo_sheet_write.png");

    writer->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer) == QStringLiteral("저장 완료"); }, 15000));
    EXPECT_FALSE(writer->isSaving());

    // Archived under folder 11 of the site, titled as typed.
    const QJsonArray archived = backend->rows("document_archive");
    ASSERT_EQ(archived.size(), 1);
    const QJsonObject entry = archived.first().toObject();
    EXPECT_EQ(entry.value("doc_type").toString(), QStringLiteral("사진대지"));
    EXPECT_EQ(entry.value("title").toString(), QStringLiteral("6월 구조물 점검"));
    EXPECT_EQ(entry.value("work_date").toString(), "2025-06-03");
    EXPECT_EQ(entry.value("source_doc_id").toString(), sheetId);
    // Built from site id, folder and sheet id. The same key is looked up again after the delete to
    // see that the PDF is gone.
    const QString key = "site-1/11/" + sheetId + ".pdf";
    ASSERT_TRUE(backend->objects("documents").contains(key));
    const QString archivedPdf = test::writeTestPdf("photo_sheet_archived.pdf", backend->objects("documents").value(key));
    EXPECT_EQ(test::pdfPageCount(archivedPdf), 1);
    EXPECT_TRUE(test::pdfText(archivedPdf).contains(QStringLiteral("기초 타설")));
    // Tile 0 is the dropped PNG, so its row is picked by file ending. The caption is stored with a
    // leading bar: "기초 타설" becomes "|기초 타설".
    for (const QJsonValue& row : backend->rows("photo_sheet_items")) {
        if (row.toObject().value("storage_path").toString().endsWith(".png")) {
            EXPECT_EQ(row.toObject().value("caption").toString(), QStringLiteral("|기초 타설"));
        }
    }

    // Preview: the archived PDF as it would show.
    const QString shots = qEnvironmentVariable("VELTARO_SHOTS");
    // Writes a picture for viewing only when the variable is set; no check depends on it.
    if (!shots.isEmpty())
        test::popplerOutput("pdftoppm", {"-r", "60", "-png", "-singlefile", archivedPdf, shots + "/photo_sheet_archived"});

    writer->printButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return printer->jobs.size() == 1; }, 15000));
    EXPECT_TRUE(printer->jobs.first().pdf.startsWith("%PDF"));

    // Set before the click, since the fake folder dialog answers with this value. The file name
    // joins the sheet's date and title, hence "6월 3일" followed by "6월 구조물 점검".
    system->folderToChoose = files.path();
    writer->downloadButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText(writer).startsWith(QStringLiteral("저장됨: ")); }, 15000));
    EXPECT_TRUE(QFileInfo::exists(files.file(QStringLiteral("6월 3일 6월 구조물 점검.pdf"))));

    // One row after saving, printing and downloading shows that none of these steps created a
    // second sheet.
    writer->backButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().size() == 1; }));
    EXPECT_EQ(tab->rows().first()->titleText(), QStringLiteral("6월 구조물 점검"));
    test::saveShot(view, "photo_sheet_list.png");

    confirmNextDialog();
    tab->rows().first()->deleteButton()->click();
    // Waits for the label as well as the empty list, because the next line dereferences it.
    ASSERT_TRUE(test::waitUntil([&] { return tab->rows().isEmpty() && tab->countLabel(); }));
    EXPECT_EQ(tab->countLabel()->text(), QStringLiteral("0건"));
    EXPECT_TRUE(backend->rows("document_archive").isEmpty());
    EXPECT_FALSE(backend->objects("documents").contains(key));
    // Deleting removes the archive row and its PDF, while both photo rows and both image objects
    // stay.
    EXPECT_EQ(backend->rows("photo_sheet_items").size(), 2) << "photos outlive their sheet";
    EXPECT_EQ(backend->objects("photo-sheets").size(), 2);
}

TEST_F(PhotoSheetScreens, CancellingTheDeleteKeepsTheSheet)
{
    // Created through the service before the tab opens, so the first load already lists it.
    PhotoSheetService::createSheet({.siteId = "site-1", .title = QStringLiteral("남길 것"), .sheetDate = QDate(2025, 6, 1)});
    auto tab = openTab();
    ASSERT_EQ(tab->rows().size(), 1);
    confirmNextDialog("cancelButton");
    tab->rows().first()->deleteButton()->click();
    // A cancelled delete gives no signal to wait for. The 200 ms outlast the 50 ms timer of
    // confirmNextDialog() and leave time for a wrong delete to reach the service.
    test::waitUntil([] { return false; }, 200);
    EXPECT_EQ(PhotoSheetService::listSheets().size(), 1);
}

} // namespace
} // namespace veltaro
