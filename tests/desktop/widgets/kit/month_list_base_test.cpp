/*
 * Checks that saveNumbered hands its callback each index with a copy number counted among equal
 * names, keeps going when the callback throws, and sums up the run in a toast.
 */
#include <gtest/gtest.h>

#include "desktop/widgets/kit/month_list_base.h"

#include <stdexcept>

namespace veltaro {
namespace {

TEST(TickedDownload, FilesOfOneNameAreNumberedAndAFailureIsCountedWithoutStoppingTheRun)
{
    const QStringList names{"3월.pdf", "3월.pdf", "4월.pdf", "3월.pdf"};
    QList<int> copies;
    const TickedDownloadRun run = saveNumbered(names, [&](int index, int copy) -> QString {
        copies << copy;
        if (index == 1)
            throw std::runtime_error("disk full");
        return QStringLiteral("/downloads/%1(%2)").arg(names[index]).arg(copy);
    });
    // The failed file wrote nothing, so the next file of that name takes its number.
    EXPECT_EQ(copies, QList<int>({0, 1, 0, 1}));
    EXPECT_EQ(run.saved, 3);
    EXPECT_EQ(run.failed, 1);
    EXPECT_EQ(run.toast(), "3개 저장 / 1개 실패");

    // With a single saved file and no failure, the toast also gives the path the callback
    // returned.
    const TickedDownloadRun clean = saveNumbered({"a.pdf"}, [](int, int) { return QStringLiteral("/d/a.pdf"); });
    EXPECT_EQ(clean.toast(), "1개 저장 완료 · 위치: /d/a.pdf");
    EXPECT_EQ(TickedDownloadRun{}.toast(), "0개 저장 완료");
}

} // namespace
} // namespace veltaro
