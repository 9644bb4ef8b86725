/*
 * Checks that commitIme takes focus from the field being edited and runs its callback later from
 * the event loop, no sooner than about imeCommitDelayMs. One case starts with a focused field; the
 * other passes no window, and also destroys a context object while its callback is pending.
 */
#include "utils/ime.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <memory>

namespace veltaro {
namespace {

TEST(CommitImeTest, TakesFocusAwayThenCallsBackAfterTheDelay)
{
    QWidget window;
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    field->setFocus();
    // Window activation is asynchronous. Without this wait the field might never have had focus,
    // and the later hasFocus check would pass without proving anything.
    ASSERT_TRUE(test::waitUntil([&] { return field->hasFocus(); }));

    bool done = false;
    QElapsedTimer clock;
    clock.start();
    commitIme(&window, [&] { done = true; });
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(done); // never synchronous
    ASSERT_TRUE(test::waitUntil([&] { return done; }));
    // Qt timers may fire slightly early, hence the 5 ms of slack.
    EXPECT_GE(clock.elapsed(), imeCommitDelayMs - 5);
}

TEST(CommitImeTest, WaitsEvenWithoutFocusAndDropsTheCallbackOfAClosedScreen)
{
    bool kept = false;
    bool dropped = false;
    QElapsedTimer clock;
    clock.start();
    auto screen = std::make_unique<QObject>();
    commitIme(nullptr, [&] { kept = true; });
    commitIme(screen.get(), [&] { dropped = true; });
    // No event loop has run since the call, so the callback is still pending when its context
    // dies.
    screen.reset();
    ASSERT_TRUE(test::waitUntil([&] { return kept; }));
    EXPECT_GE(clock.elapsed(), imeCommitDelayMs - 5);
    // Both were due together: a timer set now comes due only after the dropped one would have.
    bool later = false;
    QTimer::singleShot(imeCommitDelayMs, [&] { later = true; });
    ASSERT_TRUE(test::waitUntil([&] { return later; }));
    EXPECT_FALSE(dropped);
}

} // namespace
} // namespace veltaro
