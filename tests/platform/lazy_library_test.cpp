/*
 * Exercises loading a shared library at run time and looking up its functions, with zlib as the
 * library that is present. A lookup never throws or stops the chain: it fills the pointer or nulls
 * it, and the outcome is read afterwards from ok() and errorString().
 */
#include "platform/lazy_library.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <zlib.h>

namespace veltaro {
namespace {

TEST(LazyLibraryTest, MissingLibraryIsReportedAndResolvesNothing)
{
    LazyLibrary library(QStringLiteral("veltaro_no_such_library"), 1);
    EXPECT_FALSE(library.isLoaded());
    EXPECT_FALSE(library.ok());
    EXPECT_TRUE(library.errorString().startsWith(QLatin1String("not loaded: "))) << qPrintable(library.errorString());

    // The pointer starts as a non-null dummy, so the null check below proves that resolve()
    // overwrote it.
    decltype(&zlibVersion) version = reinterpret_cast<decltype(&zlibVersion)>(0x1);
    library.resolve("zlibVersion", version);
    EXPECT_EQ(version, nullptr);
    EXPECT_TRUE(library.errorString().startsWith(QLatin1String("not loaded: ")));
}

TEST(LazyLibraryTest, PresentLibraryResolvesCallableFunctions)
{
    LazyLibrary library(QStringLiteral("z"), 1);
    ASSERT_TRUE(library.isLoaded()) << qPrintable(library.errorString());
    decltype(&zlibVersion) version = nullptr;
    decltype(&crc32) checksum = nullptr;
    library.resolve("zlibVersion", version).resolve("crc32", checksum);
    ASSERT_TRUE(library.ok()) << qPrintable(library.errorString());
    EXPECT_EQ(QByteArray(version()).left(2), "1.");
    const Bytef text[] = {'a', 'b', 'c'};
    // This is the standard CRC-32 of "abc"; getting it shows that the pointer reaches the real
    // function with the right signature.
    EXPECT_EQ(checksum(0, text, 3), 0x352441c2UL);
}

TEST(LazyLibraryTest, MissingFunctionNamesTheFirstOneAndLeavesItNull)
{
    LazyLibrary library(QStringLiteral("z"), 1);
    decltype(&zlibVersion) missing = nullptr;
    decltype(&zlibVersion) later = reinterpret_cast<decltype(&zlibVersion)>(0x1);
    decltype(&zlibVersion) present = nullptr;
    // The failures come first and a good name last, to show that the chain goes on after an error.
    // The library stays loaded while ok() turns false, and the message keeps the first missing
    // name.
    library.resolve("veltaro_no_such_function", missing)
        .resolve("veltaro_also_missing", later)
        .resolve("zlibVersion", present);
    EXPECT_TRUE(library.isLoaded());
    EXPECT_FALSE(library.ok());
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(later, nullptr);
    EXPECT_NE(present, nullptr);
    EXPECT_TRUE(library.errorString().contains(QLatin1String("veltaro_no_such_function")));
    EXPECT_FALSE(library.errorString().contains(QLatin1String("veltaro_also_missing")));
}

} // namespace
} // namespace veltaro
