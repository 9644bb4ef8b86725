#include <gtest/gtest.h>

#include "desktop/first_paint.h"
#include "support/wait.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

namespace veltaro {
namespace {

// The rest of the style sheet goes in once the first page is painted: not before it is
// shown, once only, also when only the page's children paint.
TEST(FirstPaint, CallsBackOnceAfterTheFirstPaintOfTheRootOrAChild)
{
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("안전")));
    int calls = 0;
    afterFirstPaint(&root, [&calls] { ++calls; });
    test::settle();
    EXPECT_EQ(calls, 0) << "nothing is painted before the window is shown";

    root.resize(200, 100);
    root.show();
    ASSERT_TRUE(test::waitUntil([&calls] { return calls == 1; }));
    root.repaint();
    test::settle();
    EXPECT_EQ(calls, 1);
}

} // namespace
} // namespace veltaro
