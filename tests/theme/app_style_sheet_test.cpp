#include <gtest/gtest.h>

#include "theme/app_style_sheet.h"

namespace veltaro {
namespace {

// A name without a value would stay in the sheet as "@name", and Qt drops such a
// declaration without a word.
TEST(AppStyleSheet, EveryNamedValueIsPutIn)
{
    for (const StyleRules which : {StyleRules::signInPage, StyleRules::homePage, StyleRules::all}) {
        const QString sheet = appStyleSheetRules(which);
        const qsizetype at = sheet.indexOf(QLatin1Char('@'));
        EXPECT_EQ(at, -1) << qPrintable(sheet.mid(at, 40));
        EXPECT_TRUE(sheet.contains(QStringLiteral("font-family: \"NanumGothic\"")));
    }
}

} // namespace
} // namespace veltaro
