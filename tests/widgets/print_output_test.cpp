#include "widgets/print_output.h"

#include "platform/system/print_service.h"
#include "support/wait.h"
#include "widgets/toast.h"

#include <gtest/gtest.h>

#include <QPointer>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace veltaro;

namespace {

// A print service whose printing fails, after running `meanwhile` (what the person does while
// the pages go to the printer).
class FailingPrintService final : public PrintService {
public:
    std::function<void()> meanwhile;
    bool printPdf(QWidget*, const QByteArray&, const QString&) override
    {
        if (meanwhile)
            meanwhile();
        throw std::runtime_error("프린터를 열 수 없습니다");
    }
};

struct ScopedPrintService {
    std::shared_ptr<FailingPrintService> service = std::make_shared<FailingPrintService>();
    ScopedPrintService() { PrintService::setInstance(service); }
    ~ScopedPrintService() { PrintService::setInstance(nullptr); }
};

} // namespace

TEST(PrintShowingFailure, AFailureIsSaidOnThePageOnlyWhileThePageLives)
{
    ScopedPrintService printing;
    QWidget window;
    window.resize(800, 600);
    QPointer<QWidget> page = new QWidget(&window);
    window.show();
    EXPECT_FALSE(printShowingFailure(page, QByteArray("%PDF"), QStringLiteral("작업")));
    ASSERT_NE(Toast::current(&window), nullptr);
    EXPECT_EQ(Toast::current(&window)->text(), QStringLiteral("인쇄 실패: 프린터를 열 수 없습니다"));
    Toast::current(&window)->dismiss();
    ASSERT_TRUE(test::waitUntil([&] { return Toast::current(&window) == nullptr; }));

    // The person left the page while it printed: nothing is shown, nothing gone is touched.
    printing.service->meanwhile = [&] { delete page.data(); };
    EXPECT_FALSE(printShowingFailure(page, QByteArray("%PDF"), QStringLiteral("작업")));
    EXPECT_TRUE(page.isNull());
    EXPECT_EQ(Toast::current(&window), nullptr);
}
