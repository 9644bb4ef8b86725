/*
 * Drives the desktop list, editor and detail screens for site files against an embedded backend,
 * and checks what they show, send and store. Each test starts from a fixture with a pinned clock,
 * a signed-in administrator and two saved sites, seeds posts through SiteFileService, and then
 * opens a screen and waits for its loading to end. Seeding order matters: whoever is signed in
 * when a post is created owns it, and the user signed in when a screen opens decides which buttons
 * it offers. Interceptors, refusals and dialog answers are likewise armed before the call they are
 * meant to affect.
 */
#include <gtest/gtest.h>

#include "desktop/screens/archive/site_file_detail_screen.h"
#include "desktop/screens/archive/site_file_screen.h"
#include "desktop/screens/archive/site_file_write_screen.h"
#include "desktop/widgets/kit/doc_editor.h"
#include "platform/http/http_types.h"
#include "services/archive/site_file_service.h"
#include "support/dialogs.h"
#include "support/embedded_backend.h"
#include "support/fake_system_services.h"
#include "support/mouse_events.h"
#include "support/photo_test_files.h"
#include "support/picked_files.h"
#include "support/pinned_clock.h"
#include "support/shown_text.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"
#include "support/temp_dir.h"
#include "support/unsaved_answers.h"
#include "support/upload_requests.h"
#include "support/wait.h"
#include "theme/app_colors.h"
#include "theme/app_theme.h"
#include "widgets/elided_label.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSemaphore>
#include <QTimer>
#include <QToolButton>

namespace veltaro {
namespace {

using test::toastText;

// Types `name` into the next "분류 추가" dialog and presses "추가".
void answerCategoryDialog(const QString& name)
{
    // The timer has to be running before the dialog is opened: its ticks are delivered by
    // whichever event loop is active, including a nested one that a modal dialog runs.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, name] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* dialog = qobject_cast<QDialog*>(widget);
            // The visibility check keeps the poll from answering a dialog that was already closed
            // but still exists as a top-level widget; other dialogs are told apart by object name.
            if (!dialog || !dialog->isVisible() || dialog->objectName() != "addCategoryDialog")
                continue;
            // Stopped before the click, because the click can process further events and another
            // tick would answer twice. deleteLater is used because this lambda is still running
            // from the timer's own signal.
            poll->stop();
            poll->deleteLater();
            dialog->findChild<QLineEdit*>("categoryName")->setText(name);
            dialog->findChild<QPushButton*>("actionButton")->click();
            return;
        }
    });
    poll->start(1);
}

// Sets the style sheet on the screen itself, from where it reaches the child widgets, and gives
// every screen the same size so that pixel checks and screenshots do not depend on a default
// layout.
template <typename Screen>
void showAsTheProgramDoes(Screen& screen)
{
    screen.setStyleSheet(AppTheme::desktopTheme().styleSheet);
    screen.resize(1200, 760);
    screen.show();
}

// Members are built in declaration order, so the backend and the fake system services exist before
// the constructor body signs in and saves sites. Screens are locals of the test bodies and are
// therefore destroyed before these members.
struct SiteFileScreens : ::testing::Test {
    test::EmbeddedBackend backend;
    test::ScopedFakeSystemServices system;
    test::TempDir folder;
    QString adminId;
    test::SiteRef siteA;
    test::SiteRef siteB;

    SiteFileScreens()
    {
        // Pinned before anything is stored, so posts carry the date that the card texts print as
        // 2025.03.07.
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 5)));
        // This sign-in stays in force until a test switches users, so posts created without a
        // switch belong to the administrator.
        adminId = backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사"), "admin");
        siteA = test::saveSite(QStringLiteral("강남 현장"));
        siteB = test::saveSite(QStringLiteral("판교 현장"));
    }
    // The clock is shared beyond this fixture, so it is released here to keep the pinned time out
    // of the next test.
    ~SiteFileScreens() override { test::unpinClock(); }

    std::unique_ptr<SiteFileScreen> openList()
    {
        auto list = std::make_unique<SiteFileScreen>();
        showAsTheProgramDoes(*list);
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one. On a timeout the failure is recorded and
        // the list is still returned.
        EXPECT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
        return list;
    }

    // With an id the editor loads that post for editing. Without one it starts a new post, and
    // `site` and `category` preselect its fields.
    std::unique_ptr<SiteFileWriteScreen> openEditor(std::optional<QString> id = std::nullopt,
                                                    std::optional<QString> site = std::nullopt,
                                                    std::optional<QString> category = std::nullopt)
    {
        auto editor = std::make_unique<SiteFileWriteScreen>(id, site, category);
        showAsTheProgramDoes(*editor);
        EXPECT_TRUE(test::waitUntil([&] { return !editor->isLoading(); }));
        return editor;
    }

    std::unique_ptr<SiteFileDetailScreen> openDetail(const QString& id)
    {
        auto detail = std::make_unique<SiteFileDetailScreen>(id);
        showAsTheProgramDoes(*detail);
        EXPECT_TRUE(test::waitUntil([&] { return !detail->isLoading(); }));
        return detail;
    }

    // Adds the category and then finds its id by name in a fresh listing. The result is an empty
    // string if the name is not listed, so `name` must be stored exactly as given.
    QString category(const QString& name)
    {
        SiteFileService::addCategory(name);
        for (const FileCategory& c : SiteFileService::listCategories())
            if (c.name == name)
                return c.id;
        return {};
    }

    // Returns the post ids of the cards not hidden within `list`, in child order. With
    // `withButton`, only cards containing a tool button of that object name count.
    static QStringList cardIds(QWidget* list, const char* withButton = nullptr)
    {
        QStringList ids;
        // isVisibleTo ignores whether the list's own window is shown, so only cards hidden by the
        // list, for instance by a search, drop out.
        for (QWidget* card : list->findChildren<QWidget*>(QStringLiteral("postCard")))
            if (card->isVisibleTo(list) && (!withButton || card->findChild<QToolButton*>(QLatin1String(withButton))))
                ids << card->property("postId").toString();
        return ids;
    }
};

TEST_F(SiteFileScreens, TheListFiltersBySiteCategoryAndSearchAndOffersTheRightButtons)
{
    const QString drawings = category(QStringLiteral("도면"));
    const QString plans = category(QStringLiteral("계획서"));
    const QString adminPost =
        SiteFileService::createPost(siteA.id, drawings, QStringLiteral("1층 배치도"), QStringLiteral("Rev.B 기준"));
    SiteFileService::uploadAttachment(adminPost, test::picked("a.dwg", "a"));
    // From here on calls run as the site manager: the post above stays the administrator's, and
    // the one below becomes the manager's own.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("강남 소장"), "site_manager", siteA.id);
    const QString ownPost =
        SiteFileService::createPost(siteA.id, plans, QStringLiteral("안전관리계획서"), std::nullopt);

    auto list = openList();
    EXPECT_EQ(list->posts().size(), 2) << "a site manager reads every post";
    // Three entries: "전체 현장" plus the two sites of the fixture.
    EXPECT_EQ(list->siteFilter()->count(), 3);
    EXPECT_EQ(list->siteFilter()->currentText(), QStringLiteral("전체 현장"));
    EXPECT_EQ(cardIds(list.get(), "editPost"), QStringList{ownPost}) << "only the own post can be edited";
    EXPECT_FALSE(list->findChild<QPushButton*>("addCategory")) << "categories are the administrator's";

    // The search is checked without waiting for a load, so it must take effect on the cards at
    // once. The site and category choices below do wait for one.
    list->searchField()->setText(QStringLiteral("Rev.B"));
    EXPECT_EQ(cardIds(list.get()), QStringList{adminPost}) << "the description is searched too";
    list->searchField()->setText(QStringLiteral("rev.b"));
    EXPECT_TRUE(cardIds(list.get()).isEmpty()) << "the search is case-sensitive";
    list->searchField()->clear();

    // The site filter still says "전체 현장", so the site in this address comes from the manager's
    // profile.
    EXPECT_EQ(list->newPostAddress(), "/desktop/files/new?site=" + siteA.id);
    list->selectCategory(drawings);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    EXPECT_EQ(cardIds(list.get()), QStringList{adminPost});
    // findChild returns the first count label, that of the 전체 tile. Two posts exist, but only the
    // one under the chosen category is loaded, hence 1.
    EXPECT_EQ(list->findChild<QLabel*>("categoryCount")->text(), "1") << "전체 counts what is loaded";
    list->selectSite(siteB.id);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    EXPECT_TRUE(list->posts().isEmpty());
    // The category stays chosen when the site changes. Both filters apply together, which is why
    // the list is empty, and both end up in the address.
    EXPECT_EQ(list->newPostAddress(), "/desktop/files/new?site=" + siteB.id + "&cat=" + drawings);
}

TEST_F(SiteFileScreens, TheAdministratorEditsEveryCardAndANewPostWithoutSiteHasNoQuery)
{
    const QString drawings = category(QStringLiteral("도면"));
    category(QStringLiteral("계획서"));
    const QString adminPost = SiteFileService::createPost(siteB.id, drawings, QStringLiteral("본사 글"), std::nullopt);
    SiteFileService::uploadAttachment(adminPost, test::picked("a.dwg", "a"));
    SiteFileService::uploadAttachment(adminPost, test::picked("b.pdf", "b"));
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("강남 소장"), "site_manager", siteA.id);
    SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("현장 글"), std::nullopt);
    // Back to the administrator, so one of the two posts now belongs to somebody else and must
    // still be editable.
    backend.signIn("admin@veltaro.test");

    auto list = openList();
    EXPECT_EQ(cardIds(list.get(), "editPost").size(), 2);
    EXPECT_TRUE(list->findChild<QPushButton*>("addCategory"));
    EXPECT_EQ(list->newPostAddress(), "/desktop/files/new");
    const QStringList infos = [&] {
        QStringList texts;
        for (QLabel* label : list->findChildren<QLabel*>("postInfo"))
            texts << label->text();
        return texts;
    }();
    // The post created last comes first. It has no category, so its line starts with the site
    // instead of leaving a gap before the separator.
    EXPECT_EQ(infos, QStringList({QStringLiteral("강남 현장   ·   2025.03.07"),
                                  QStringLiteral("도면   ·   판교 현장   ·   2025.03.07")}));
    // Only the administrator's post has files, and its two uploads are what the first count label
    // must show.
    EXPECT_EQ(list->findChild<QLabel*>("attachmentCount")->text(), "2");
    test::saveShot(list.get(), "site_files_list.png");
}

TEST_F(SiteFileScreens, TheAdministratorKeepsTheCategories)
{
    auto list = openList();
    // Each answer is armed right before the call that opens its dialog. The blank name adds
    // nothing and the second is stored without its outer spaces, so a single category in the end
    // covers both cases.
    answerCategoryDialog("   ");
    list->addCategory();
    answerCategoryDialog(QStringLiteral(" 도면 "));
    list->addCategory();
    ASSERT_TRUE(test::waitUntil([&] { return list->categories().size() == 1 && !list->isLoading(); }));
    EXPECT_EQ(list->categories().first().name, QStringLiteral("도면")) << "blanks add nothing; names are trimmed";

    // The category has to be the chosen one before it is removed, otherwise the final check on the
    // selection would prove nothing.
    list->selectCategory(list->categories().first().id);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    auto* remove = list->findChild<QToolButton*>("removeCategory");
    ASSERT_TRUE(remove);
    // Removal asks for confirmation, so the answer must be waiting before the click.
    test::answerNextDialog("actionButton");
    remove->click();
    ASSERT_TRUE(test::waitUntil([&] { return list->categories().isEmpty() && !list->isLoading(); }));
    EXPECT_FALSE(list->selectedCategory()) << "deleting the chosen category returns to 전체";
}

TEST_F(SiteFileScreens, TheChosenCategoryIsTintedUnderTheProgramsStyleSheet)
{
    const QString drawings = category(QStringLiteral("도면"));
    auto list = openList();
    list->selectCategory(drawings);
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    // Reloading can leave replaced tiles queued for deletion. Delivering the deferred deletes now
    // keeps findChildren from returning those old tiles and spoiling the count at the end.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QImage shot = list->grab().toImage();
    int tiles = 0;
    for (QWidget* tile : list->findChildren<QWidget*>("categoryTile")) {
        const bool chosen = tile->property("categoryId").toString() == drawings;
        // Samples a point halfway across the tile and two pixels below its top edge. The point is
        // mapped into the list's coordinates because the image shows the whole screen.
        EXPECT_EQ(shot.pixelColor(tile->mapTo(list.get(), QPoint(tile->width() / 2, 2))),
                  chosen ? AppColors::libraryChosen : AppColors::pageBackground);
        auto* name = tile->findChild<ElidedLabel*>();
        ASSERT_TRUE(name);
        // A style sheet changes a widget's palette only when the widget is polished, so this must
        // come before the colour is read.
        name->ensurePolished();
        EXPECT_EQ(name->palette().color(name->foregroundRole()),
                  chosen ? AppColors::libraryChosenText : AppColors::text);
        ++tiles;
    }
    EXPECT_EQ(tiles, 2) << "전체 and 도면";
}

TEST_F(SiteFileScreens, AWriteElsewhereReloadsTheList)
{
    auto list = openList();
    EXPECT_TRUE(list->posts().isEmpty());
    // Nothing is called on the list after this write: the reload has to follow from the service
    // call alone.
    SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("새 글"), std::nullopt);
    ASSERT_TRUE(test::waitUntil([&] { return list->posts().size() == 1 && !list->isLoading(); }));
}

TEST_F(SiteFileScreens, TheEditorTakesFilesUpToFiftyMegabytes)
{
    auto editor = openEditor();
    // The limit is judged by the declared size, not by the bytes, so one-byte contents are enough
    // here. A size equal to maxFileBytes is accepted and one byte more is refused. The file
    // without contents is dropped as well, but the size message does not name it.
    editor->addPicked({PickedFile{"limit.bin", SiteFileWriteScreen::maxFileBytes, QByteArray("x")},
                       PickedFile{"big.bin", SiteFileWriteScreen::maxFileBytes + 1, QByteArray("x")},
                       PickedFile{"unread.bin", 3, std::nullopt}, test::picked("small.pdf", "p")});
    QStringList names;
    for (const SiteFileWriteScreen::Row& row : editor->rows())
        names << row.name();
    EXPECT_EQ(names, QStringList({"limit.bin", "small.pdf"}));
    EXPECT_EQ(toastText(editor.get()), QStringLiteral("용량 초과(50MB)로 제외됨: big.bin"));
}

TEST_F(SiteFileScreens, TheEditorChecksInOrderBeforeSending)
{
    const QString cat = category(QStringLiteral("도면"));
    auto editor = openEditor();
    // Counted after the editor has loaded, so any later difference would come from save().
    const qsizetype sent = backend.requests().size();
    struct Step {
        std::function<void()> change;
        QString refusal;
    };
    // The steps build on each other: each supplies what the previous refusal asked for, and save()
    // must then name the next missing item. No file is ever added, so even the last step stops
    // before sending.
    const QList<Step> steps = {
        {[] {}, QStringLiteral("분류를 선택하세요")},
        {[&] { editor->selectCategory(cat); }, QStringLiteral("현장을 선택하세요")},
        {[&] { editor->selectSite(siteA.id); }, QStringLiteral("제목을 입력하세요")},
        {[&] { editor->titleField()->setText("  도면  "); }, QStringLiteral("첨부파일을 1개 이상 추가하세요")},
    };
    for (const Step& step : steps) {
        step.change();
        editor->save();
        EXPECT_EQ(toastText(editor.get()), step.refusal);
    }
    EXPECT_EQ(backend.requests().size(), sent);
}

TEST_F(SiteFileScreens, SavingShowsEachStepAndARetryFinishesTheSamePost)
{
    const QString cat = category(QStringLiteral("도면"));
    auto editor = openEditor(std::nullopt, siteA.id, cat);
    EXPECT_EQ(editor->selectedSite(), siteA.id);
    EXPECT_EQ(editor->selectedCategory(), cat);
    editor->titleField()->setText(QStringLiteral(" 배치도 "));
    editor->descriptionField()->setPlainText("   ");
    editor->addPicked({test::picked("a.pdf", "a"), test::picked("b.pdf", "b")});

    QStringList seen;
    // Records each distinct step in order. progressChanged may fire again with the same text and
    // percentage, so repeats in a row are dropped.
    QObject::connect(editor.get(), &SiteFileWriteScreen::progressChanged, [&] {
        const QString step =
            QStringLiteral("%1 %2%").arg(editor->progressText()).arg(std::lround(editor->progress() * 100));
        if (seen.isEmpty() || seen.last() != step)
            seen << step;
    });
    int uploads = 0;
    // Returning nullopt lets a request through to the backend. Only uploads to the bucket raise
    // the counter, and only the second gets the 500, here b.pdf. The retry's upload is the third
    // and passes without removing the interceptor.
    backend.intercept([&](const HttpRequest& request) -> std::optional<HttpResponse> {
        if (test::isUploadTo(request, SiteFileService::bucket) && ++uploads == 2)
            return HttpResponse{500,
                                {{"Content-Type", "application/json"}},
                                R"({"statusCode":"500","error":"x","message":"업로드 거부"})"};
        return std::nullopt;
    });
    editor->save();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_TRUE(toastText(editor.get()).startsWith(QStringLiteral("저장 실패: ")))
        << toastText(editor.get()).toStdString();
    EXPECT_TRUE(editor->isEditing()) << "the created post is edited from now on";
    EXPECT_EQ(editor->saveButton()->text(), QStringLiteral("저장"));
    // Saving the post and uploading two files make three equal steps: 33% once the post is stored
    // and 67% once a.pdf is up. The refused b.pdf leaves the bar at 67%.
    EXPECT_EQ(seen, QStringList({QStringLiteral("게시물 저장 중... 0%"), QStringLiteral("게시물 저장 중... 33%"),
                                 QStringLiteral("업로드 중: a.pdf 33%"), QStringLiteral("업로드 중: a.pdf 67%"),
                                 QStringLiteral("업로드 중: b.pdf 67%")}));

    // The second save continues from the post and the file already stored. Starting over would
    // give two posts, or a.pdf twice, which the checks below rule out.
    seen.clear();
    editor->save();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
    EXPECT_EQ(seen.last(), QStringLiteral("완료 100%"));
    const QList<SiteFilePost> posts = SiteFileService::listPosts();
    ASSERT_EQ(posts.size(), 1) << "the retry made no second post";
    EXPECT_EQ(posts[0].title, QStringLiteral("배치도"));
    EXPECT_FALSE(posts[0].content) << "a description of blanks is none";
    ASSERT_EQ(posts[0].attachments.size(), 2);
    EXPECT_EQ(posts[0].attachments[0].fileName, "a.pdf");
    EXPECT_EQ(posts[0].attachments[1].fileName, "b.pdf");
}

TEST_F(SiteFileScreens, EditingKeepsTheSiteAndRemovesOnlySavedRemovals)
{
    const QString cat = category(QStringLiteral("도면"));
    const QString post = SiteFileService::createPost(siteA.id, cat, QStringLiteral("배치도"), std::nullopt);
    const FileAttachment old = SiteFileService::uploadAttachment(post, test::picked("old.pdf", "o"));
    SiteFileService::uploadAttachment(post, test::picked("keep.pdf", "k"));

    auto editor = openEditor(post);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("배치도"));
    ASSERT_EQ(editor->rows().size(), 2);
    // The first row is old.pdf, which was uploaded first. Its removal, the site change and the new
    // file are all pending until save() runs.
    editor->removeRow(editor->rows().first().key);
    editor->selectSite(siteB.id);
    editor->addPicked({test::picked("new.pdf", "n")});
    editor->save();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));

    const std::optional<SiteFilePost> saved = SiteFileService::getPost(post);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->siteId, siteA.id) << "saving never moves a post";
    QStringList names;
    for (const FileAttachment& a : saved->attachments)
        names << a.fileName;
    EXPECT_EQ(names, QStringList({"keep.pdf", "new.pdf"}));
    // The stored bytes must be gone too, not just the attachment's entry in the post. The path was
    // kept from the upload because the saved post no longer lists it.
    EXPECT_ANY_THROW(SiteFileService::downloadBytes(old.filePath));
}

TEST_F(SiteFileScreens, AnEditPageWithoutItsPostShowsWhyAndNoForm)
{
    // The editor is opened on an id that was valid once, which gives the not-found message rather
    // than an empty form.
    const QString post = SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("지운 글"), std::nullopt);
    SiteFileService::deletePost(post);
    auto missing = openEditor(post);
    EXPECT_EQ(missing->loadError(), QStringLiteral("게시물을 찾을 수 없습니다."));
    EXPECT_FALSE(missing->saveButton()->isVisibleTo(missing.get()));

    const QString live = SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("글"), std::nullopt);
    // Here the post exists but reading its table is refused. The post is created before the
    // refusal is set, and the test only requires some error text, since the wording of such a
    // failure is not fixed here.
    backend.refuseWhen(
        [](const HttpRequest& r) { return test::isTableRequest(r, SiteFileService::postsTable, "GET"); });
    auto failed = openEditor(live);
    ASSERT_TRUE(failed->loadError());
    EXPECT_FALSE(failed->saveButton()->isVisibleTo(failed.get()));
}

TEST_F(SiteFileScreens, ASiteManagerWritesIntoTheOwnSiteOnly)
{
    const QString cat = category(QStringLiteral("도면"));
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("강남 소장"), "site_manager", siteA.id);
    // siteB is requested on purpose, although the manager belongs to siteA.
    auto editor = openEditor(std::nullopt, siteB.id, cat);
    EXPECT_EQ(editor->selectedSite(), siteA.id) << "the profile's site wins over the query";
    auto* badge = editor->findChild<QLabel*>("siteBadge");
    ASSERT_TRUE(badge);
    EXPECT_TRUE(badge->isVisibleTo(editor.get()));
    EXPECT_EQ(badge->text(), QStringLiteral("강남 현장"));
}

TEST_F(SiteFileScreens, DownloadsShowEachFileAndNeverReplaceOne)
{
    const QString post =
        SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("자료"), QStringLiteral("설명"));
    // Two of the three files share a name, so saving them all into one folder forces a collision.
    for (const char* name : {"a.pdf", "b.xlsx", "a.pdf"})
        SiteFileService::uploadAttachment(post, test::picked(name, name));
    auto detail = openDetail(post);
    ASSERT_EQ(detail->post()->attachments.size(), 3);

    // With nothing ticked the request ends in a message. The empty title list below shows that the
    // folder dialog was not opened.
    detail->downloadTicked();
    EXPECT_EQ(toastText(detail.get()), QStringLiteral("다운로드할 파일을 선택하세요"));
    EXPECT_TRUE(system->dialogTitles.isEmpty());

    system->folderToChoose = folder.path();
    QStringList lines;
    // Lines are taken only while a download is running, so the state after the last file is left
    // out.
    QObject::connect(detail.get(), &SiteFileDetailScreen::progressChanged, [&] {
        if (detail->isDownloading() && (lines.isEmpty() || lines.last() != detail->progressLine()))
            lines << detail->progressLine();
    });
    detail->downloadAll();
    ASSERT_TRUE(test::waitUntil([&] { return !detail->isDownloading(); }));
    EXPECT_EQ(system->dialogTitles, QStringList{QStringLiteral("저장할 폴더 선택")});
    // With three files the share done before each one is 0/3, 1/3 and 2/3, shown as 0%, 33% and
    // 67%. The percentage is what tells the two a.pdf lines apart.
    EXPECT_TRUE(lines.contains(QStringLiteral("다운로드 중: a.pdf  0%")));
    EXPECT_TRUE(lines.contains(QStringLiteral("다운로드 중: b.xlsx  33%")));
    EXPECT_TRUE(lines.contains(QStringLiteral("다운로드 중: a.pdf  67%")));
    EXPECT_EQ(toastText(detail.get()),
              QStringLiteral("다운로드 완료: 3개  ·  ") + QDir::toNativeSeparators(folder.path()));
    // All three files are kept: the repeated name is saved as a(1).pdf instead of overwriting
    // a.pdf.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files, QDir::Name), QStringList({"a(1).pdf", "a.pdf", "b.xlsx"}));

    // Nothing was ticked, so toggling ticks all three; clearing one leaves the 2 shown on the
    // button.
    detail->toggleAll();
    EXPECT_EQ(detail->tickedIds().size(), 3);
    detail->setTicked(detail->post()->attachments[1].id, false);
    auto* selected = detail->findChild<QPushButton*>("downloadTicked");
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->text(), QStringLiteral("선택 다운로드 (2)"));
    test::saveShot(detail.get(), "site_file_detail.png");
}

TEST_F(SiteFileScreens, AFailedDownloadIsReportedAndLogged)
{
    const QString post = SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("자료"), std::nullopt);
    SiteFileService::uploadAttachment(post, test::picked("a.pdf", "a"));
    auto detail = openDetail(post);
    system->folderToChoose = folder.path();
    // Set after the page has loaded, so that only the download fails and not the opening of the
    // post.
    backend.refuseWhen(test::isStorageRequest);
    detail->downloadAll();
    ASSERT_TRUE(test::waitUntil([&] { return !detail->isDownloading(); }));
    EXPECT_TRUE(toastText(detail.get()).startsWith(QStringLiteral("다운로드 실패: ")));
    // An empty predicate lifts the refusal before the log is read.
    backend.refuseWhen({});
    // The log row gets its own wait, because the end of the download does not guarantee that the
    // row is already stored.
    ASSERT_TRUE(test::waitUntil(
        [&] { return !test::rowsWhere("error_logs", "context", QStringLiteral("자료실 다운로드")).isEmpty(); }));
}

TEST_F(SiteFileScreens, AMissingPostAndAnotherUsersPost)
{
    // No post is ever created with this id.
    auto missing = openDetail("00000000-0000-4000-8000-000000000000");
    EXPECT_EQ(missing->loadError(), QStringLiteral("게시물을 찾을 수 없습니다."));

    const QString post = SiteFileService::createPost(siteA.id, std::nullopt, QStringLiteral("본사 글"), std::nullopt);
    // The administrator's post is opened by a manager of the same site: reading works, but the
    // edit and delete buttons must be absent.
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("강남 소장"), "site_manager", siteA.id);
    auto detail = openDetail(post);
    EXPECT_FALSE(detail->findChild<QPushButton*>("editPost"));
    EXPECT_FALSE(detail->findChild<QPushButton*>("deletePost"));
    EXPECT_TRUE(detail->findChild<QPushButton*>("downloadAll") == nullptr) << "no files, no download buttons";
}

TEST_F(SiteFileScreens, ScreenshotOfTheEditorMidUpload)
{
    const QString cat = category(QStringLiteral("도면"));
    // Starts with no permits, so acquire() blocks until someone releases. It is declared before
    // `letGo` and so outlives it, which the release in that destructor relies on.
    QSemaphore held;
    struct LetGo {
        QSemaphore& held;
        ~LetGo() { held.release(); }
    } letGo{held}; // never leaves an upload waiting past the test
    int uploads = 0;
    backend.intercept([&](const HttpRequest& request) -> std::optional<HttpResponse> {
        // Holds the second upload, 배치도.dwg, in flight. The interceptor must run off the test's own
        // thread, or the waiting below could never go on.
        if (test::isUploadTo(request, SiteFileService::bucket) && ++uploads == 2)
            held.acquire();
        return std::nullopt;
    });
    auto editor = openEditor(std::nullopt, siteA.id, cat);
    editor->titleField()->setText(QStringLiteral("1층 평면도 및 배치도"));
    editor->descriptionField()->setPlainText(QStringLiteral("Rev.B 기준 도면입니다."));
    editor->addPicked({test::picked(QStringLiteral("1층_평면도.pdf"), QByteArray(250000, 'p')),
                       test::picked(QStringLiteral("배치도.dwg"), QByteArray(1400000, 'd'))});
    editor->save();
    // This text appears only after the first file is done, so the screenshot shows one finished
    // upload and one under way.
    ASSERT_TRUE(test::waitUntil([&] { return editor->progressText() == QStringLiteral("업로드 중: 배치도.dwg"); }));
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    test::saveShot(editor.get(), "site_file_editor_uploading.png");
    // Lets the held upload finish so that the save can end normally. The later release by `letGo`
    // just leaves an unused permit.
    held.release();
    ASSERT_TRUE(test::waitUntil([&] { return !editor->isSaving(); }));
}

} // namespace
} // namespace veltaro

namespace veltaro {
namespace {

// Enter in the name field confirms: "취소" sits first in the row and must not take it.
TEST_F(SiteFileScreens, EnterInTheCategoryDialogAddsTheTypedName)
{
    auto list = openList();
    // Registered before addCategory() because the dialog is handled while that call has it open.
    test::onNextDialog<QDialog>([](QDialog* dialog) {
        auto* name = dialog->findChild<QLineEdit*>("categoryName");
        name->setFocus();
        name->setText(QStringLiteral("도면"));
        // The key event is sent straight to the field, so the test does not depend on the window
        // system giving the dialog real keyboard focus.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(name, &enter);
        if (dialog->isVisible())
            dialog->reject(); // Enter did nothing: the test fails below rather than hanging
    });
    list->addCategory();
    ASSERT_TRUE(test::waitUntil([&] { return !list->isLoading(); }));
    // A separate wait for the category itself: isLoading() may already be false before the reload
    // caused by the new name has begun.
    ASSERT_TRUE(test::waitUntil([&] { return list->categories().size() == 1; }));
    EXPECT_EQ(list->categories().first().name, QStringLiteral("도면"));
}

// A file picked into a post, and nothing typed, is still a change that leaving asks about.
TEST_F(SiteFileScreens, LeavingWithAPickedFileAsksFirst)
{
    test::ScopedUnsavedAnswers answers(UnsavedChoice::cancel);
    auto editor = openEditor();
    // A freshly opened editor has nothing unsaved, so the change reported further down comes from
    // what the test does in between.
    EXPECT_FALSE(DocEditor::unsavedIn(editor.get()));
    test::click(editor->titleField(), QPointF(4, 4)); // the person's first press
    editor->addPicked({test::picked("도면.pdf", "p")});
    EXPECT_TRUE(DocEditor::unsavedIn(editor.get()));
    int proceeded = 0;
    // The answer is cancel, so the continuation must not run and the picked file stays unsaved.
    DocEditor::leaveEditorsIn(editor.get(), [&] { ++proceeded; });
    EXPECT_EQ(proceeded, 0);
    // With discard the same call runs the continuation before returning. Two asks in total show
    // that cancelling does not silence the question on the next attempt.
    answers.answer(UnsavedChoice::discard);
    DocEditor::leaveEditorsIn(editor.get(), [&] { ++proceeded; });
    EXPECT_EQ(proceeded, 1);
    EXPECT_EQ(answers.asks(), 2);
}

} // namespace
} // namespace veltaro
