#include "widgets/style_release.h"

#include "widgets/growing_text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include <malloc.h>

#include <functional>
#include <memory>

using namespace veltaro;

namespace {
// A page as editors are made: a scroll area holding a form of labels, text boxes, a combo
// and a spin box.
struct Page {
    std::unique_ptr<QWidget> root = std::make_unique<QWidget>();
    QLabel* formLabel = nullptr;

    Page()
    {
        auto* area = new QScrollArea;
        area->setWidgetResizable(true);
        auto* form = new QWidget;
        auto* column = new QVBoxLayout(form);
        formLabel = new QLabel(QStringLiteral("작업 내용"));
        column->addWidget(formLabel);
        for (int i = 0; i < 10; ++i)
            column->addWidget(new GrowingTextEdit(QStringLiteral("내용을 입력하세요"), 40, 3));
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("가"), QStringLiteral("나")});
        column->addWidget(combo);
        column->addWidget(new QSpinBox);
        area->setWidget(form);
        (new QVBoxLayout(root.get()))->addWidget(area);
        root->resize(600, 900);
    }

    // On the screen once, as a user sees it before leaving.
    void paint() { root->grab(); }
};

size_t heapInUse() { return mallinfo2().uordblks; }

// Heap kept by pages made, painted, released by `release` and destroyed, 30 times after 5.
double keptPerPage(const std::function<void(QWidget*)>& release)
{
    const auto once = [&] {
        Page page;
        page.paint();
        release(page.root.get());
    };
    for (int i = 0; i < 5; ++i)
        once();
    const size_t before = heapInUse();
    constexpr int rounds = 30;
    for (int i = 0; i < rounds; ++i)
        once();
    return (double(heapInUse()) - double(before)) / rounds;
}
} // namespace

// The style sheet's style keeps what it noted for a text box's viewport, a combo's popup
// frame or a spin box's line edit after they are gone, unless they were given a sheet of
// their own: a dropped page or replaced part must be released first.
TEST(StyleRelease, APageReleasedBeforeItIsDroppedLeavesNothingInTheStyle)
{
    ASSERT_TRUE(qApp->style()->inherits("QStyleSheetStyle"));
    const double unreleased = keptPerPage([](QWidget*) {});
    const double part = keptPerPage(releaseStyleEntries);
    const double page = keptPerPage(releasePageStyleEntries);
    // Ten text boxes and a combo leave several kilobytes a page when nothing is released.
    EXPECT_GT(unreleased, 4000.0);
    EXPECT_LT(part, 600.0);
    EXPECT_LT(page, 600.0);
}

// A page's scroll area holds the whole page: a sheet on its viewport would style all of it
// again on every drop. A part replaced in place is released whole.
TEST(StyleRelease, ADroppedPageIsNotStyledAgain)
{
    struct Restyles : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::StyleChange;
            return false;
        }
    };
    for (const bool whole : {false, true}) {
        SCOPED_TRACE(whole ? "a part replaced in place" : "a page dropped");
        Page page;
        page.paint();
        Restyles restyles;
        page.formLabel->installEventFilter(&restyles);
        (whole ? releaseStyleEntries : releasePageStyleEntries)(page.root.get());
        EXPECT_EQ(restyles.count > 0, whole);
    }
}
