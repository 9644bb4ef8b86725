// Going to a page and back home again and again must give back what the page took: 30
// rounds through the router, signed in as administrator with the shell and sidebar in
// place, may grow the process by at most 1 MB for each page of the sidebar and a few
// document lists. The resident size is read as in the editor reopening test; each page is
// a test of its own, so ctest measures each in a process of its own.
#include "support/resident_memory.h"
#include "support/routed_program.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <iostream>
#include <ostream>

namespace veltaro {
namespace {

struct RoutedPage {
    const char* name;
    const char* address;
};

void PrintTo(const RoutedPage& page, std::ostream* out) { *out << page.name; }

const QList<RoutedPage>& routedPages()
{
    static const QList<RoutedPage> pages{
        // The administrator's sidebar, home aside.
        {"Users", "/desktop/users"},
        {"Sites", "/desktop/sites"},
        {"Forms", "/desktop/forms"},
        {"QrCode", "/desktop/qr"},
        {"QrStore", "/desktop/qr-store"},
        {"Notices", "/desktop/notices"},
        {"Files", "/desktop/files"},
        {"DocArchive", "/desktop/doc-archive"},
        {"Monitoring", "/desktop/monitoring"},
        // Document lists opened from the forms grid.
        {"TbmList", "/desktop/tbm"},
        {"SafetyWorkLogList", "/desktop/worklog"},
        {"EducationLogList", "/desktop/edu"},
    };
    return pages;
}

struct RoutedPageMemory : ::testing::TestWithParam<RoutedPage>, test::RoutedProgram {
    void goAndSettle(const QString& address)
    {
        router.go(address);
        ASSERT_EQ(router.location(), address);
        test::settle();
    }

    void thereAndBack(const QString& address)
    {
        goAndSettle(address);
        goAndSettle(DesktopRouter::initialLocation);
    }

    double growthKb(const QString& address)
    {
        return test::residentGrowthKb([&] { thereAndBack(address); });
    }
};

TEST_P(RoutedPageMemory, ThirtyVisitsKeepAtMostOneMegabyte)
{
    const double grown = growthKb(QString::fromLatin1(GetParam().address));
    RecordProperty("kept_kB", int(grown));
    std::cout << GetParam().name << " kept " << grown << " kB over " << test::memoryRounds << " visits\n";
    EXPECT_LE(grown, test::memoryAllowedKb)
        << GetParam().name << " kept " << grown << " kB over " << test::memoryRounds << " visits";
}

INSTANTIATE_TEST_SUITE_P(SidebarAndLists, RoutedPageMemory, ::testing::ValuesIn(routedPages()),
                         [](const ::testing::TestParamInfo<RoutedPage>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
