#include "widgets/flow_layout.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <QWidget>

using namespace veltaro;

namespace {
QWidget* tile()
{
    auto* w = new QWidget;
    w->setFixedSize(80, 60);
    return w;
}
} // namespace

// Tiles added or cleared after the layout was first placed (thumbnails under the "추가" tile)
// take their places at once, never piled on the first spot.
TEST(FlowLayout, PlacesItemsAddedAndClearedAfterItWasShown)
{
    QWidget host;
    host.resize(200, 400);
    auto* flow = new FlowLayout(10, 10, &host);
    flow->addWidget(tile());
    host.show();
    ASSERT_TRUE(test::waitUntil([&] { return flow->itemAt(0)->geometry().width() == 80; }));

    flow->addWidget(tile());
    flow->addWidget(tile());
    ASSERT_TRUE(test::waitUntil([&] { return flow->itemAt(2)->widget()->geometry().topLeft() == QPoint(0, 70); }))
        << "the third tile wraps to the second line";
    EXPECT_EQ(flow->itemAt(1)->widget()->geometry().topLeft(), QPoint(90, 0));

    flow->clear();
    flow->addWidget(tile());
    flow->addWidget(tile());
    EXPECT_TRUE(test::waitUntil([&] { return flow->itemAt(1)->widget()->geometry().topLeft() == QPoint(90, 0); }));
}
