/*
 * Builds the placeholder page for several addresses and compares the text of every label in it, in
 * order, with the expected name and note, so one extra label fails the test.
 */
#include "desktop/pending_page.h"

#include <gtest/gtest.h>

#include <QLabel>

using namespace veltaro;

TEST(PendingPage, ShowsOnlyThePageNameAndTheNoteNeverClassOrArguments)
{
    const struct {
        const char* address;
        // Empty where the address has no name: the note must then be the only label, without even
        // a blank one before it.
        const char* title;
    } cases[] = {
        {"/desktop/doc-archive", "서류 조회"},
        {"/desktop/edu/new", "교육일지"}, // a page below a forms card
        {"/desktop/heatindex/list?site=x", "체감온도 측정일지"},
        {"/desktop/sites/new", "현장 관리"},
        {"/desktop/unknown-place", ""},
    };
    for (const auto& c : cases) {
        // Screen and argument stay the same in each case, so differing titles can come only from
        // the address.
        PendingPage page(QStringLiteral("DocArchiveScreen"), {{QStringLiteral("editable"), true}},
                         QString::fromUtf8(c.address));
        // The search is recursive and includes hidden labels.
        QStringList shown;
        for (QLabel* label : page.findChildren<QLabel*>())
            shown << label->text();
        QStringList expected;
        if (*c.title)
            expected << QString::fromUtf8(c.title);
        expected << QStringLiteral("아직 만들어지지 않은 화면입니다");
        EXPECT_EQ(shown, expected) << c.address;
        EXPECT_EQ(page.screen(), QStringLiteral("DocArchiveScreen")) << "kept for the router's tests";
    }
}
