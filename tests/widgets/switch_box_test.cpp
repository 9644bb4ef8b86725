#include "widgets/switch_box.h"

#include "support/mouse_events.h"
#include "theme/app_colors.h"

#include <gtest/gtest.h>

using namespace veltaro;

TEST(SwitchBox, AClickAnywhereOnTheRowTogglesAndTheTrackShowsTheState)
{
    SwitchBox box(QStringLiteral("활성 현장"));
    box.setChecked(true);
    box.resize(240, box.sizeHint().height());
    box.show();
    // The track's inner end, away from the knob: primary when on, grey when off.
    const QPoint trackSpot(box.width() - 40, box.height() / 2);
    EXPECT_EQ(box.grab().toImage().pixelColor(trackSpot), AppColors::primary);

    test::click(&box, QPointF(10, box.height() / 2.0)); // on the label
    EXPECT_FALSE(box.isChecked());
    const QImage off = box.grab().toImage();
    EXPECT_EQ(off.pixelColor(box.width() - 14, box.height() / 2), AppColors::border);
}
