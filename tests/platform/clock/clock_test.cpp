/*
 * Checks that a fixed clock set as the shared instance answers its own time until setting null
 * puts a running clock back.
 */
#include "platform/clock/clock.h"

#include <gtest/gtest.h>

using namespace veltaro;

TEST(Clock, FixedClockReplacesAndSystemClockRestores)
{
    const QDateTime at(QDate(2026, 3, 1), QTime(17, 0));
    Clock::setInstance(std::make_shared<FixedClock>(at));
    EXPECT_EQ(Clock::instance().now(), at);
    EXPECT_EQ(Clock::instance().today(), QDate(2026, 3, 1));
    Clock::setInstance(nullptr);
    EXPECT_NE(Clock::instance().now(), at);
}
