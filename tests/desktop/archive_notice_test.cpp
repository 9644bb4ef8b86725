// "저장 완료", and then the archive cannot be reached: the window says so on a bar that stays
// until it is closed, and "다시 시도" files the document once the connection is back.
#include "desktop/desktop_router.h"
#include "desktop/desktop_routes.h"
#include "desktop/desktop_shell.h"
#include "desktop/live_shell_session.h"
#include "desktop/screens/tbm/ra_tbm_tab.h"
#include "desktop/screens/tbm/ra_tbm_write.h"
#include "desktop/widgets/archive/archive_notice.h"
#include "platform/speech/tbm_tts.h"
#include "services/accounts/auth_service.h"
#include "services/archive/archive_retry.h"
#include "services/sites/site_scope.h"
#include "services/tbm/tbm_service.h"
#include "support/embedded_backend.h"
#include "support/memory_preferences.h"
#include "support/photo_test_files.h"
#include "support/pinned_clock.h"
#include "support/round_trip_paths.h"
#include "support/stored_rows.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QPushButton>
#include <QThreadPool>

#include <functional>

namespace veltaro {
namespace {

// Runs the real router and shell against an embedded backend with one seeded site. The backend is
// declared first, so it is destroyed last and outlives the router that works with it.
struct ArchiveNoticeTest : ::testing::Test {
    test::EmbeddedBackend backend;
    DesktopRouter router{desktopRoutes(), [] { return AuthService::isLoggedIn(); }};
    test::RoundTripSite seeded;

    ArchiveNoticeTest()
    {
        // The replaceable services and process-wide states are set before the router starts, and
        // the user is signed in and the site seeded by then, so the first page already finds its
        // login and data.
        test::pinTickingClock(QDateTime(QDate(2025, 7, 7), QTime(9, 0)));
        TbmTts::setEngineFactory([] { return std::make_unique<test::QuietSpeech>(); });
        PreferenceStore::setInstance(std::make_shared<test::MemoryPreferences>());
        SiteScope::resetForTesting();
        ArchiveRetry::resetForTesting();
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        seeded = test::seedRoundTripSite();
        router.setShellFactory(DesktopShell::factory(std::make_shared<LiveShellSession>()));
        router.view()->resize(1440, 900);
        router.view()->show();
        router.start();
        // An EXPECT, because gtest's ASSERT macros return from the function and cannot be used in
        // a constructor.
        EXPECT_TRUE(test::settle());
    }
    ~ArchiveNoticeTest() override
    {
        // The order matters: the window is hidden and pending work settles, then the thread pool
        // gets up to 30 seconds to finish. Only after that are the shared states reset, so that a
        // late background job does not run into the next test's setup.
        router.view()->hide();
        test::settle();
        QThreadPool::globalInstance()->waitForDone(30000);
        ArchiveRetry::resetForTesting();
        PreferenceStore::setInstance(nullptr);
        SiteScope::resetForTesting();
        TbmTts::setEngineFactory(nullptr);
        test::unpinClock();
    }

    // Counts the archive rows filed for the first seeded log. The comparison adds 0 or 1 for each
    // row, so a document filed twice would show as 2.
    int entries() const
    {
        int count = 0;
        for (const QJsonValue& row : test::tableRows(QStringLiteral("document_archive")))
            count += row.toObject().value(QStringLiteral("source_doc_id")).toString() == seeded.tbmLogs.first().id;
        return count;
    }

    // Gives an empty text when no toast is shown, so the waiting conditions can compare it at any
    // moment without a null check.
    QString toastText() const
    {
        Toast* toast = Toast::current(router.view()->window());
        return toast ? toast->text() : QString();
    }
};

TEST_F(ArchiveNoticeTest, AnArchiveLostAfterTheSaveStaysOnTheWindowUntilItIsFiled)
{
    router.go(QStringLiteral("/desktop/tbm"));
    ASSERT_TRUE(test::settleScreen(router));
    RaTbmTab* list = test::tbmList(router);
    ASSERT_TRUE(list);
    RaTbmWrite* editor = test::openTbmEditor(*list, seeded.tbmLogs.first());
    ASSERT_TRUE(editor);

    // The save lands; the archive behind it does not.
    backend.refuseWhen(test::isStorageRequest);
    // The refusal is in place before the click, since the archive request may follow the save at
    // once. It covers storage requests only, which lets the save itself through.
    editor->saveButton()->click();
    ASSERT_TRUE(test::waitUntil([&] { return !list->isEditing(); }));
    // The editor closing and the failure bar are two separate events, so each has its own wait.
    ASSERT_TRUE(test::waitUntil([&] { return toastText().startsWith(QStringLiteral("보관함 반영 실패")); }))
        << toastText().toStdString();
    // Either the document's title or its type is accepted as the name in the message.
    EXPECT_TRUE(toastText().contains(QStringLiteral("거푸집 설치 1")) || toastText().contains(TbmService::docType))
        << toastText().toStdString();
    EXPECT_TRUE(toastText().contains(QStringLiteral("저장은 완료되었으며"))) << toastText().toStdString();

    // A newer toast covers the bar only while it shows.
    const QString failure = toastText();
    Toast* newer = Toast::show(router.view(), QStringLiteral("저장 완료"));
    EXPECT_EQ(toastText(), QStringLiteral("저장 완료"));
    newer->dismiss();
    // The failure returns some time after the newer toast closes, so its text is awaited and not
    // read at once.
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == failure; })) << toastText().toStdString();

    // Fetched only now, because the newer toast had taken the earlier bar's place and a pointer
    // from before might no longer be valid.
    Toast* bar = Toast::current(router.view()->window());
    ASSERT_TRUE(bar);
    auto* retry = bar->findChild<QPushButton*>(QStringLiteral("toastAction"));
    ASSERT_TRUE(retry);
    EXPECT_EQ(retry->text(), QStringLiteral("다시 시도"));
    EXPECT_TRUE(bar->findChild<QPushButton*>(QStringLiteral("toastClose"))) << "stays until it is closed";
    // Nothing is filed yet, so the entry counted after the retry must come from the retry.
    EXPECT_EQ(entries(), 0);

    // Another page: the bar stays on the window.
    router.go(QStringLiteral("/desktop/forms"));
    ASSERT_TRUE(test::settle());
    EXPECT_TRUE(toastText().startsWith(QStringLiteral("보관함 반영 실패")));

    // The refusal has to be lifted before the click, or the retry would meet the same failure.
    backend.refuseWhen({});
    retry->click();
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == ArchiveNotice::filedText(1); }))
        << toastText().toStdString();
    // Both sides are checked: exactly one entry is stored, so the retry made no duplicate, and no
    // run is still owed.
    EXPECT_EQ(entries(), 1);
    EXPECT_EQ(ArchiveRetry::owedCount(), 0);
}

// A run the account's rights refuse is said on a bar that stays, with no retry to offer.
TEST_F(ArchiveNoticeTest, ARefusedRunIsSaidWithoutARetry)
{
    // The signal is emitted by hand, so the test covers the notice alone and needs no account
    // without rights.
    emit ArchiveRetry::notifier().refused(QStringLiteral("체감온도 측정일지"), QStringLiteral("권한이 없습니다"));
    ASSERT_TRUE(test::waitUntil([&] { return toastText().startsWith(QStringLiteral("보관함 반영 실패")); }));
    EXPECT_EQ(toastText(),
              ArchiveNotice::refusedText(QStringLiteral("체감온도 측정일지"), QStringLiteral("권한이 없습니다")));
    Toast* bar = Toast::current(router.view()->window());
    ASSERT_TRUE(bar);
    // The action button is absent but the close button is there: the person can only read the
    // message and close it.
    EXPECT_FALSE(bar->findChild<QPushButton*>(QStringLiteral("toastAction")));
    EXPECT_TRUE(bar->findChild<QPushButton*>(QStringLiteral("toastClose"))) << "stays until it is closed";
}

// News of the archive says a save was done: it never covers a save's failure that the person
// has not closed ("저장 실패" of a save that did not go through). It waits, the latest news
// showing once the failure is closed.
TEST_F(ArchiveNoticeTest, ArchiveNewsWaitsBehindASavesFailure)
{
    // One kind of news: a name for the trace, the signal to send and the text expected once the
    // failure is closed.
    struct News {
        const char* what;
        std::function<void()> emitIt;
        QString shown;
    };
    ArchiveRetryNotifier& notifier = ArchiveRetry::notifier();
    const QString title = QStringLiteral("사진대지");
    const QString reason = QStringLiteral("서버에 연결할 수 없습니다");
    // The lambdas capture by reference, so the notifier, title and reason are declared before the
    // table and live as long as it does.
    const QList<News> table{
        {"an archive run failed", [&] { emit notifier.failed(title, reason, 1); },
         ArchiveNotice::failureText(title, reason, 1)},
        {"every owed run filed", [&] { emit notifier.allLanded(1); }, ArchiveNotice::filedText(1)},
        {"a run refused", [&] { emit notifier.refused(title, reason); }, ArchiveNotice::refusedText(title, reason)},
    };
    for (const News& news : table) {
        SCOPED_TRACE(news.what);
        Toast* failure = Toast::showFailure(router.view(), QStringLiteral("저장 실패: 서버에 연결할 수 없습니다"));
        news.emitIt();
        // Lets the news arrive first; without this, the next check could pass merely because the
        // signal had not been handled yet.
        ASSERT_TRUE(test::settle());
        EXPECT_EQ(toastText(), failure->text());
        failure->dismiss();
        ASSERT_TRUE(test::waitUntil([&] { return toastText() == news.shown; })) << toastText().toStdString();
        // Closes this news so that the next row starts with a clear window. The check covers the
        // case that no toast is left by then.
        if (Toast* shown = Toast::current(router.view()->window()))
            shown->dismiss();
        ASSERT_TRUE(test::settle());
    }

    // Two pieces of news while the failure shows: the latest is the one told.
    Toast* failure = Toast::showFailure(router.view(), QStringLiteral("저장 실패: 서버에 연결할 수 없습니다"));
    emit notifier.failed(title, reason, 1);
    // "Failed" is followed by "all filed", so showing the older news would report a failure that
    // is already over.
    emit notifier.allLanded(1);
    ASSERT_TRUE(test::settle());
    EXPECT_EQ(toastText(), failure->text());
    test::saveShot(router.view(), "archive_news_behind_a_save_failure.png");
    // The failure text was still showing just before this, so the filed text awaited next can only
    // follow from closing it.
    failure->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return toastText() == ArchiveNotice::filedText(1); }))
        << toastText().toStdString();
}

TEST(ArchiveNoticeTexts, NameTheDocumentHowManyAndThatTheSaveStands)
{
    // With a count of 1 the document stands alone, followed by the reason in brackets.
    EXPECT_EQ(ArchiveNotice::failureText(QStringLiteral("2025-07-07 TBM 일지"),
                                         QStringLiteral("서버에 연결할 수 없습니다"), 1),
              QStringLiteral("보관함 반영 실패: 2025-07-07 TBM 일지 (서버에 연결할 수 없습니다). 저장은 완료되었으며, "
                             "연결되면 자동으로 다시 반영합니다."));
    // The count includes the named document, so 3 reads as the name "외 2건". An empty reason leaves
    // out the brackets altogether.
    EXPECT_TRUE(ArchiveNotice::failureText(QStringLiteral("사진대지"), {}, 3)
                    .startsWith(QStringLiteral("보관함 반영 실패: 사진대지 외 2건.")));
    // A reason that ends in a full stop loses it, so that none stands before the closing bracket.
    EXPECT_TRUE(ArchiveNotice::failureText(QStringLiteral("사진대지"), QStringLiteral("연결을 확인하세요."), 1)
                    .startsWith(QStringLiteral("보관함 반영 실패: 사진대지 (연결을 확인하세요). ")));
    EXPECT_EQ(ArchiveNotice::filedText(2), QStringLiteral("보관함 반영 완료 (2건)"));
    // The refused text ends after saying that the save is done. It does not promise an automatic
    // retry, as the failure text does.
    EXPECT_EQ(ArchiveNotice::refusedText(QStringLiteral("체감온도 측정일지"), QStringLiteral("권한이 없습니다.")),
              QStringLiteral("보관함 반영 실패: 체감온도 측정일지 (권한이 없습니다). 저장은 완료되었습니다."));
}

} // namespace
} // namespace veltaro
