// What a memory test counts: a growth that every run adds, not a step made once.
#include "support/resident_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace veltaro {
namespace {

// Touched pages, so they are resident.
std::unique_ptr<char[]> touched(size_t bytes)
{
    auto block = std::make_unique<char[]>(bytes);
    std::memset(block.get(), 1, bytes);
    return block;
}

TEST(ResidentGrowth, WhatEveryRunKeepsCountsAndAStepMadeOnceDoesNot)
{
    std::vector<std::unique_ptr<char[]>> kept;
    int runs = 0;
    const double leaking = test::residentGrowthKb([&] { kept.push_back(touched(100 * 1024)); });
    EXPECT_GT(leaking, test::memoryAllowedKb) << "100 kB kept by every run";

    const double once = test::residentGrowthKb([&] {
        if (++runs == test::memoryWarmUps + test::memoryRounds * 3 / 4)
            kept.push_back(touched(4 * 1024 * 1024));
    });
    EXPECT_LT(once, test::memoryAllowedKb) << "4 MB kept once, late";
}

} // namespace
} // namespace veltaro
