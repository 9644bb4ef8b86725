#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTimer>

using namespace veltaro;

TEST(FailureMessage, ActionWordFailAndTextWithoutPrefix)
{
    EXPECT_EQ(failureMessage("저장", "Exception: 네트워크 오류"), QStringLiteral("저장 실패: 네트워크 오류"));
    const auto error = std::make_exception_ptr(std::runtime_error("행 없음"));
    EXPECT_EQ(failureMessage("불러오기", error), QStringLiteral("불러오기 실패: 행 없음"));
}

TEST(Toast, ShowsAtTheFootAndANewerOneReplacesIt)
{
    QWidget window;
    window.resize(1200, 800);
    auto* page = new QWidget(&window);
    window.show();
    QPointer<Toast> first = Toast::show(page, "첫 번째");
    Toast* second = Toast::show(page, "두 번째");
    EXPECT_EQ(Toast::current(&window), second);
    EXPECT_EQ(second->text(), QStringLiteral("두 번째"));
    EXPECT_GT(second->y(), window.height() / 2);
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }));
}

TEST(Toast, DisappearsWithThePageThatRaisedIt)
{
    QWidget window;
    window.resize(800, 600);
    auto* page = new QWidget(&window);
    window.show();
    QPointer<Toast> toast = Toast::show(page, "저장 완료");
    delete page;
    EXPECT_TRUE(test::waitUntil([&] { return toast.isNull(); }));
    EXPECT_EQ(Toast::current(&window), nullptr);
}

TEST(Toast, ExpiresAfterItsDuration)
{
    // The test programs keep timed toasts (support/test_main.cpp); the program does not.
    Toast::setTimedToastsClose(true);
    QWidget window;
    window.show();
    QPointer<Toast> toast = Toast::show(&window, "잠깐", 50);
    EXPECT_TRUE(test::waitUntil([&] { return toast.isNull(); }));
    Toast::setTimedToastsClose(false);
    QPointer<Toast> kept = Toast::show(&window, "그대로", 1);
    bool past = false;
    QTimer::singleShot(20, &window, [&] { past = true; });
    ASSERT_TRUE(test::waitUntil([&] { return past; }));
    EXPECT_FALSE(kept.isNull()) << "held while the test programs hold timed toasts";
}

TEST(Toast, ActionButtonRunsItsCallbackAndCloses)
{
    QWidget window;
    window.show();
    bool ran = false;
    QPointer<Toast> toast = Toast::show(&window, "삭제됨", 4000, "실행 취소", [&] { ran = true; });
    auto* button = toast->findChild<QPushButton*>();
    ASSERT_NE(button, nullptr);
    button->click();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(test::waitUntil([&] { return toast.isNull(); }));
}

TEST(Toast, APersistentBarStaysUntilActedOnAndTellsOnlyOtherClosings)
{
    QWidget window;
    window.resize(800, 600);
    auto* page = new QWidget(&window);
    window.show();
    int undone = 0;
    int dismissed = 0;
    const auto raise = [&](const QString& text) {
        return QPointer<Toast>(Toast::showPersistent(
            page, text,
            {.actionLabel = "실행 취소", .action = [&] { ++undone; }, .onDismissed = [&] { ++dismissed; }}));
    };

    QPointer<Toast> first = raise("갑 삭제됨");
    QPointer<Toast> second = raise("을 삭제됨"); // replacing the first ends it without its action
    EXPECT_EQ(dismissed, 1);
    EXPECT_TRUE(test::waitUntil([&] { return first.isNull(); }));
    EXPECT_FALSE(second.isNull());

    second->findChild<QPushButton*>("toastAction")->click();
    EXPECT_EQ(undone, 1);
    EXPECT_EQ(dismissed, 1);

    QPointer<Toast> third = raise("병 삭제됨");
    third->findChild<QPushButton*>("toastClose")->click();
    EXPECT_EQ(dismissed, 2);

    QPointer<Toast> fourth = raise("정 삭제됨");
    page->hide(); // the editor is put away
    EXPECT_EQ(dismissed, 3);
    EXPECT_TRUE(fourth.isNull() || fourth->isHidden());
    EXPECT_EQ(undone, 1);
}

TEST(Toast, APersistentBarGoesWithItsPageWithoutANotice)
{
    QWidget window;
    auto* page = new QWidget(&window);
    window.show();
    bool dismissed = false;
    QPointer<Toast> bar = Toast::showPersistent(page, "갑 삭제됨", {.onDismissed = [&] { dismissed = true; }});
    delete page;
    EXPECT_TRUE(test::waitUntil([&] { return bar.isNull(); }));
    EXPECT_FALSE(dismissed);
}
