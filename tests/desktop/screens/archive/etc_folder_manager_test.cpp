/*
 * Checks the folder manager that handles a site's loose folders and files, on its own and inside
 * the archive screen that hosts it. Folders and files are mostly set up straight through the
 * services, and the manager is opened afterwards so that its first load finds them. Actions that
 * open a dialog need their answer prepared beforehand, because the dialog is handled while the
 * action runs. An action that writes is followed until it has reported its end and the list has
 * reloaded. Results are read from the manager's lists and toast, and in places from the services,
 * to see what was really stored.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/doc_archive_screen.h"
#include "desktop/screens/archive/etc_folder_manager.h"
#include "desktop/screens/archive/move_target_dialog.h"
#include "platform/http/http_types.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/doc_folder_service.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_system_services.h"
#include "support/photo_test_files.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/temp_dir.h"
#include "support/wait.h"
#include "widgets/url_image.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace veltaro {
namespace {

using test::toastText;

// Supplies a signed-in administrator and one site. Folders and files belong to that site, so its
// id goes into each service call and into the manager.
struct EtcFolders : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    test::SiteRef site;

    EtcFolders()
    {
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사 관리자"), "admin");
        site = test::saveSite(QStringLiteral("현장A"));
    }

    // Without a parent the folder lands at the site's top level. This bypasses the manager, so
    // call it before open() or before entering the level concerned.
    DocFolder addFolder(const QString& name, const std::optional<QString>& parent = std::nullopt)
    {
        return DocFolderService::addNested(name, parent, site.id);
    }
    // Uploads a single byte under the given name. The extension and content type are taken from
    // the name, so the name alone decides what kind of file it passes for, but the content cannot
    // be shown as an image.
    DocFile addFile(const QString& name, const std::optional<QString>& folderId = std::nullopt)
    {
        const QString ext = DocFileService::extensionOf(name);
        return DocFileService::upload("x", DocFileService::contentTypeFor(ext), ext, folderId, name, site.id);
    }
    // Waits for the first level to load. A timeout is recorded as a failure, and the manager is
    // still returned because ASSERT cannot be used in a function with a result.
    std::unique_ptr<EtcFolderManager> open()
    {
        auto manager = std::make_unique<EtcFolderManager>(site.id, QStringLiteral("기타"));
        manager->resize(900, 600);
        manager->show();
        EXPECT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));
        return manager;
    }
    // Runs an action and waits until it has both signalled its end and finished reloading. Waiting
    // for the signal alone could leave the lists in their old state. Returns false if that does
    // not happen in time.
    static bool settles(EtcFolderManager& manager, const std::function<void()>& act)
    {
        bool finished = false;
        // Connected before the action runs, so a signal sent during the call is not missed.
        const auto connection = QObject::connect(&manager, &EtcFolderManager::actionFinished, [&] { finished = true; });
        act();
        const bool done = test::waitUntil([&] { return finished && !manager.isLoading(); });
        // The slot writes to a local variable. Left connected, it would write to a dead one when
        // the manager finishes its next action.
        QObject::disconnect(connection);
        return done;
    }
    // Keeps the order of the list, so comparisons against it also check the sorting.
    static QStringList names(const QList<DocFolder>& folders)
    {
        QStringList out;
        for (const DocFolder& f : folders)
            out << f.name;
        return out;
    }
    // Runs `act` on the move dialog once it has listed its level.
    static void onMoveDialog(std::function<void(MoveTargetDialog*)> act)
    {
        // Only prepares the handler, so it must be called before the action that opens the dialog.
        // The callback is copied in because this function has returned by the time the dialog
        // shows.
        test::onNextDialog<MoveTargetDialog>([act](MoveTargetDialog* dialog) {
            test::waitUntil([dialog] { return !dialog->isLoading(); });
            act(dialog);
        });
    }
    // Enters a folder only if the dialog offers it at the present level. A name that is held back
    // or misspelt leaves the dialog where it is, and the caller's next check then fails. The wait
    // lets the new level load before it is read.
    static void enterIn(MoveTargetDialog* dialog, const QString& name)
    {
        for (const DocFolder& f : dialog->offered())
            if (f.name == name)
                dialog->enter(f);
        test::waitUntil([dialog] { return !dialog->isLoading(); });
    }
};

TEST_F(EtcFolders, TheArchiveShowsTheManagerAndKeepsItWhileTheSiteStays)
{
    // The top level holds the folders A and 도면 and three files, while 사진 lies inside A. The
    // manager must therefore list two folders, not three.
    const DocFolder a = addFolder("A");
    addFolder(QStringLiteral("도면"));
    addFolder(QStringLiteral("사진"), a.id);
    addFile(QStringLiteral("현장 사진.JPG"));
    addFile(QStringLiteral("집계표.xlsx"));
    addFile(QStringLiteral("계약서.pdf"));
    DocArchiveScreen screen;
    screen.resize(1200, 800);
    screen.show();
    ASSERT_TRUE(test::waitUntil([&] { return !screen.isLoading(); }));
    // The site's node is tapped before the node beneath it, and the manager exists once that
    // second node is chosen.
    screen.tapNode("site:" + site.id);
    screen.tapNode(DocArchiveTree::etcNodeId(site.id));
    EtcFolderManager* manager = screen.etcManager();
    ASSERT_TRUE(manager);
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));
    EXPECT_EQ(names(manager->folders()), (QStringList{"A", QStringLiteral("도면")}));
    EXPECT_EQ(manager->files().size(), 3);
    test::saveShot(&screen, "archive_etc_manager.png");

    manager->enter(a);
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));
    // Redraws the tree around the manager. Comparing pointers shows that the same object survived,
    // and a path of one entry shows that it is still inside A.
    screen.toggleAll(true);
    EXPECT_EQ(screen.etcManager(), manager) << "a redraw keeps the manager and its place";
    EXPECT_EQ(manager->path().size(), 1);
    test::saveShot(&screen, "archive_etc_inside_folder.png");

    // Choosing a document type removes the manager, so the place inside A is lost. Returning to
    // the node gives a manager with an empty path.
    screen.tapNode(DocArchiveTree::typeNodeId(site.id, QStringLiteral("TBM 일지")));
    EXPECT_FALSE(screen.etcManager());
    screen.tapNode(DocArchiveTree::etcNodeId(site.id));
    ASSERT_TRUE(screen.etcManager());
    EXPECT_TRUE(screen.etcManager()->path().isEmpty()) << "coming back starts at the top";
}

TEST_F(EtcFolders, PathBarJumpsUpAndTheCurrentEntryDoesNothing)
{
    const DocFolder a = addFolder("A");
    const DocFolder b = addFolder("B", a.id);
    auto manager = open();
    manager->enter(a);
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));
    manager->enter(b);
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));
    EXPECT_EQ(manager->findChild<QLabel*>("pathCurrent")->text(), "B");
    // The path is now A, B, and an index counts from the first folder below the top. Index 1 is B
    // itself, so nothing changes, while index 0 cuts the path back to A.
    manager->jumpTo(1);
    EXPECT_EQ(manager->path().size(), 2) << "the current folder's own entry";
    manager->jumpTo(0);
    EXPECT_EQ(manager->path().size(), 1);
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));
    // With A open, the first entry that can be clicked is the top level, and it empties the path.
    manager->findChild<QPushButton*>("pathEntry")->click();
    EXPECT_TRUE(manager->path().isEmpty());
}

TEST_F(EtcFolders, NewFoldersAreTrimmedAndBlankNamesMakeNothing)
{
    auto manager = open();
    EXPECT_EQ(manager->findChild<QLabel*>("etcMessage")->text(),
              QStringLiteral("비어 있습니다. [＋ 폴더]로 폴더를 만들 수 있어요."));
    // Prepares the answer to the next dialog: fill in the name, then confirm. The text is captured
    // by value because the handler runs after this call has returned.
    const auto type = [&](const QString& text) {
        test::onNextDialog<NewFolderDialog>([text](NewFolderDialog* dialog) {
            dialog->findChild<QLineEdit*>("folderNameField")->setText(text);
            dialog->findChild<QPushButton*>("actionButton")->click();
        });
    };
    type(QStringLiteral("   "));
    // Called without settles(), since a blank name is expected to write nothing that could be
    // waited for. The next handler serves the second dialog.
    manager->newFolder();
    type(QStringLiteral("  도면  "));
    ASSERT_TRUE(settles(*manager, [&] { manager->newFolder(); }));
    EXPECT_EQ(names(manager->folders()), QStringList{QStringLiteral("도면")});
    // Asks the service as well as the view. A single folder in the store shows that the blank name
    // left nothing behind.
    EXPECT_EQ(DocFolderService::listByParent(std::nullopt, site.id).size(), 1);
}

TEST_F(EtcFolders, MovingAFolderNeverOffersItselfOrAnythingBelowIt)
{
    // The tree is A > A1 > A11 and B > B1. Moving A into its own branch would cut that branch off
    // from the top, so the dialog has to leave A out.
    const DocFolder a = addFolder("A");
    const DocFolder a1 = addFolder("A1", a.id);
    addFolder("A11", a1.id);
    const DocFolder b = addFolder("B");
    addFolder("B1", b.id);
    auto manager = open();

    QStringList offeredTop;
    // Starts as true, so the test fails if the handler never runs. The empty list above serves the
    // same purpose.
    bool enteredA = true;
    onMoveDialog([&](MoveTargetDialog* dialog) {
        offeredTop = names(dialog->offered());
        // Entering A directly, past the list that withholds it, must also have no effect, which
        // the path still being empty shows.
        dialog->enter(a);
        enteredA = !dialog->path().isEmpty();
        test::saveShot(dialog, "archive_move_dialog.png");
        EXPECT_EQ(dialog->findChild<QPushButton*>("moveButton")->text(), QStringLiteral("'기타'로 이동"));
        // The dialog still stands at the top level, where A already lies, so confirming ends in
        // the message about the same place instead of a move.
        dialog->findChild<QPushButton*>("moveButton")->click();
    });
    manager->moveFolder(a);
    ASSERT_TRUE(test::waitUntil([&] { return !toastText(manager.get()).isEmpty(); }));
    EXPECT_EQ(offeredTop, QStringList{"B"});
    EXPECT_FALSE(enteredA);
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("같은 위치입니다."));

    // The second round picks a real target. Inside B the dialog offers B1, which is not part of
    // A's branch, and confirming there puts A beside B1.
    onMoveDialog([&](MoveTargetDialog* dialog) {
        enterIn(dialog, "B");
        EXPECT_EQ(names(dialog->offered()), QStringList{"B1"});
        dialog->findChild<QPushButton*>("moveButton")->click();
    });
    ASSERT_TRUE(settles(*manager, [&] { manager->moveFolder(a); }));
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("이동했습니다."));
    EXPECT_EQ(names(DocFolderService::listByParent(b.id, site.id)), (QStringList{"A", "B1"}));
}

TEST_F(EtcFolders, MovingAFileToItsOwnFolderWritesNothing)
{
    const DocFolder a = addFolder("A");
    const DocFile file = addFile("memo.txt", a.id);
    auto manager = open();
    manager->enter(a);
    ASSERT_TRUE(test::waitUntil([&] { return !manager->isLoading(); }));

    // The dialog starts at the top level even though the file lies in A, so A has to be entered
    // before confirming means the file's own folder.
    onMoveDialog([&](MoveTargetDialog* dialog) {
        enterIn(dialog, "A");
        EXPECT_EQ(dialog->findChild<QPushButton*>("moveButton")->text(), QStringLiteral("'A'로 이동"));
        dialog->findChild<QPushButton*>("moveButton")->click();
    });
    manager->moveFile(file);
    // Read right after the call, without a wait: the dialog and the refusal both take place before
    // moveFile returns.
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("같은 폴더입니다."));

    onMoveDialog([](MoveTargetDialog* dialog) { dialog->findChild<QPushButton*>("cancelButton")->click(); });
    manager->moveFile(file);
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("같은 폴더입니다.")) << "cancelling says nothing new";

    // Confirms at the top level, without entering a folder. This one does write, so it is awaited.
    // The file then leaves A's list and turns up in the list for no folder.
    onMoveDialog([](MoveTargetDialog* dialog) { dialog->findChild<QPushButton*>("moveButton")->click(); });
    ASSERT_TRUE(settles(*manager, [&] { manager->moveFile(file); }));
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("이동했습니다."));
    EXPECT_TRUE(manager->files().isEmpty());
    EXPECT_EQ(DocFileService::list(std::nullopt, site.id).size(), 1);
}

TEST_F(EtcFolders, UploadsCountTheirFilesAndRowsOfferWhatFitsTheType)
{
    auto manager = open();
    // Five paths are picked, but missing.bin is never created. The other four count as uploaded
    // and that one as failed, giving 4 and 1.
    system->filesToOpen = {test::writeImageFile(folder.path(), "P.JPG", Qt::green, "JPG"), folder.file("s.xlsx"),
                           folder.file("a.zip"), folder.file("h.hwp"), folder.file("missing.bin")};
    for (const char* name : {"s.xlsx", "a.zip", "h.hwp"}) {
        QFile file(folder.file(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("data");
    }
    // Connected by hand instead of through settles(), because the toast shown during the upload
    // has to be read between the click and the end.
    bool finished = false;
    QObject::connect(manager.get(), &EtcFolderManager::actionFinished, [&] { finished = true; });
    manager->findChild<QPushButton*>("etcUploadButton")->click();
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("업로드 중…"));
    ASSERT_TRUE(test::waitUntil([&] { return finished && !manager->isLoading(); }));
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("업로드 완료 4건 · 실패 1건"));

    QHash<QString, QString> actions;
    QHash<QString, QString> badges;
    // Gathers, by file name, what each row offers. Buttons other than preview and download are
    // skipped, so they cannot overwrite the entry. An image is expected to offer a preview and a
    // spreadsheet a download.
    for (QWidget* row : manager->findChildren<QWidget*>("etcFileRow")) {
        const QString name = row->findChild<QLabel*>("fileName")->text();
        for (QPushButton* button : row->findChildren<QPushButton*>())
            if (button->objectName() == "previewButton" || button->objectName() == "downloadButton")
                actions[name] = button->text();
        badges[name] = row->findChild<QLabel*>("extBadge")->text();
    }
    EXPECT_EQ(actions.value("P.JPG"), QStringLiteral("👁 미리보기"));
    EXPECT_EQ(actions.value("s.xlsx"), QStringLiteral("⬇ 다운로드"));
    EXPECT_EQ(badges.value("P.JPG"), "JPG");

    // Links each listed file to its upload request by the storage path at the end of the address,
    // since the request is not looked up by the file's display name.
    QHash<QString, QByteArray> sentTypes;
    for (const DocFile& file : manager->files())
        for (const HttpRequest& r : backend.requests())
            if (r.method == "POST" && r.url.path().endsWith(*file.path))
                sentTypes[file.name] = r.header("content-type");
    EXPECT_EQ(sentTypes.value("a.zip"), "application/zip");
    EXPECT_EQ(sentTypes.value("P.JPG"), "image/jpeg");
    // No content type is known for hwp, so the upload goes out without a declared one, and the
    // request still has to carry some type.
    EXPECT_FALSE(DocFileService::contentTypeFor("hwp"));
    EXPECT_FALSE(sentTypes.value("h.hwp").isEmpty()) << "the storage names what was not declared";
}

TEST_F(EtcFolders, ImagesOpenFittedAndZoomNoFurtherThanFiveTimes)
{
    // Uses a real picture, as the single byte that addFile uploads would not decode.
    QFile source(test::writeImageFile(folder.path(), "p.png", Qt::darkCyan));
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    const DocFile image =
        DocFileService::upload(source.readAll(), QString("image/png"), "png", std::nullopt, "p.png", site.id);
    auto manager = open();
    // Both start at values the checks below reject, so a dialog that never opens cannot pass
    // unnoticed.
    bool broken = true;
    double zoom = 0;
    test::onNextDialog<EtcImageDialog>([&](EtcImageDialog* dialog) {
        // The image may have settled before the dialog showed.
        const auto* image = dialog->findChild<UrlImage*>();
        // Inside a lambda a failed ASSERT leaves the lambda only, not the test.
        ASSERT_NE(image, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return image->state() != UrlImage::State::loading; }));
        broken = dialog->isBroken();
        test::saveShot(dialog, "archive_etc_image.png");
        // Asks for more than the limit allows. The zoom must stop exactly at maxZoom.
        dialog->zoomBy(10);
        zoom = dialog->zoom();
        // Closes the dialog so that previewFile can return. The values captured here are read
        // straight after that call.
        dialog->reject();
    });
    manager->previewFile(image);
    EXPECT_FALSE(broken);
    EXPECT_DOUBLE_EQ(zoom, EtcImageDialog::maxZoom);

    // A copy of the record without its link: there is nothing to download, and the message appears
    // before the call returns.
    DocFile nothing = image;
    nothing.url.reset();
    manager->downloadFile(nothing);
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("저장된 파일이 없습니다."));
}

TEST_F(EtcFolders, DeletingAFolderTakesItsBranchAlong)
{
    const DocFolder a = addFolder("A");
    // Puts a file two levels down, so the folder being deleted is not empty and neither is the one
    // inside it.
    addFile("in.txt", addFolder("A1", a.id).id);
    const DocFile top = addFile("top.txt");
    auto manager = open();
    test::answerNextDialog("actionButton");
    ASSERT_TRUE(settles(*manager, [&] { manager->deleteFolder(a); }));
    EXPECT_EQ(toastText(manager.get()), QStringLiteral("삭제되었습니다."));
    EXPECT_TRUE(manager->folders().isEmpty());
    // A prepared answer serves one dialog, so the second delete needs its own.
    test::answerNextDialog("actionButton");
    ASSERT_TRUE(settles(*manager, [&] { manager->deleteFile(top); }));
    EXPECT_TRUE(manager->files().isEmpty());
}

} // namespace
} // namespace veltaro
