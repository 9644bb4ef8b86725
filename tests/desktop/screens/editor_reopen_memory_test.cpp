// Opening and closing an editor must give back what it took: 30 rounds of each editor on
// a stored document may grow the process by at most 1 MB. The resident size is read from
// VmRSS after the allocator has returned its free pages (returnFreedMemory), so what is counted
// is memory still held: caches keyed by something new at every opening grow here. Each
// editor is a test of its own, so ctest measures each in a process of its own.
#include "desktop/widgets/core/doc_editor.h"
#include "models/core/site.h"
#include "platform/clock/clock.h"
#include "services/core/site_service.h"
#include "support/every_editor.h"
#include "support/embedded_backend.h"
#include "support/resident_memory.h"
#include "support/ticking_clock.h"
#include "support/wait.h"

#include <gtest/gtest.h>

#include <QThreadPool>

#include <functional>
#include <ostream>

namespace veltaro {
namespace {

using test::EditorCase;
using test::everyEditor;
using test::kEditorDay;
using test::OpenEditor;

struct EditorReopenMemory : ::testing::TestWithParam<EditorCase> {
    test::EmbeddedBackend backend;
    Site site;
    QWidget window;

    EditorReopenMemory()
    {
        Clock::setInstance(std::make_shared<test::TickingClock>(QDateTime(kEditorDay, QTime(9, 0))));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("관리자"), "admin");
        // The transport's request log grows with every request; it is not the program's.
        backend.recordRequests(false);
        site = SiteService::save({.name = QStringLiteral("한빛 신축공사")});
        window.resize(1440, 900);
        window.show();
    }
    ~EditorReopenMemory() override
    {
        QThreadPool::globalInstance()->waitForDone(30000);
        Clock::setInstance(nullptr);
    }

    void openAndClose(const OpenEditor& open)
    {
        DocEditor* editor = open(&window);
        editor->resize(window.size());
        editor->show();
        ASSERT_TRUE(test::waitUntil([&] { return !editor->isPreparing(); }));
        test::settle();
        delete editor;
        test::settle();
    }

    double growthKb(const OpenEditor& open)
    {
        return test::residentGrowthKb([&] { openAndClose(open); });
    }
};

TEST_P(EditorReopenMemory, ThirtyOpeningsKeepAtMostOneMegabyte)
{
    const OpenEditor open = GetParam().prepare(site);
    const double grown = growthKb(open);
    RecordProperty("kept_kB", int(grown));
    EXPECT_LE(grown, test::memoryAllowedKb)
        << GetParam().name << " kept " << grown << " kB over " << test::memoryRounds << " openings";
}

INSTANTIATE_TEST_SUITE_P(EveryEditor, EditorReopenMemory, ::testing::ValuesIn(everyEditor()),
                         [](const ::testing::TestParamInfo<EditorCase>& info) { return info.param.name; });

} // namespace
} // namespace veltaro
