#include <gtest/gtest.h>

#include "platform/async/async.h"
#include "support/program_like_process.h"
#include "widgets/toast.h"

#include <QApplication>

int main(int argc, char** argv)
{
    veltaro::test::ProgramLikeProcess process(QStringLiteral("veltaro-tests"));
    QApplication app(argc, argv);
    process.styleLikeTheProgram(app);
    // A test reads what a screen said once the work is done, on a loaded machine too.
    veltaro::Toast::setTimedToastsClose(false);
    ::testing::InitGoogleTest(&argc, argv);
    const int code = RUN_ALL_TESTS();
    // A save a test left running may still draw its PDF: let it end while fonts exist.
    veltaro::waitForBackgroundWork();
    return code;
}
