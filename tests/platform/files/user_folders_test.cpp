#include "platform/files/user_folders.h"
#include "support/fake_system_services.h"
#include "support/thrown_message.h"

#include <gtest/gtest.h>

using namespace veltaro;

namespace {

struct FixedFolders final : UserFolders {
    QString folder;
    QString downloadsFolder() override { return folder; }
};

} // namespace

// Below the desktop nothing guesses a folder: a program that installed none (the command-line
// tool) is told so, and the desktop's services are the folders while installed.
TEST(UserFolders, AnswerOnlyWhatTheDesktopInstalled)
{
    UserFolders::install(nullptr);
    EXPECT_EQ(test::messageOf([] { UserFolders::currentDownloads(); }), "다운로드 폴더를 찾을 수 없습니다");

    auto fixed = std::make_shared<FixedFolders>();
    UserFolders::install(fixed);
    EXPECT_ANY_THROW(UserFolders::currentDownloads()) << "a desktop without such a folder";
    fixed->folder = QStringLiteral("/home/kim/다운로드");
    EXPECT_EQ(UserFolders::currentDownloads(), QStringLiteral("/home/kim/다운로드"));

    {
        test::ScopedFakeSystemServices system;
        system->downloads = QStringLiteral("/tmp/받은 파일");
        EXPECT_EQ(UserFolders::currentDownloads(), QStringLiteral("/tmp/받은 파일"));
    }
    EXPECT_ANY_THROW(UserFolders::currentDownloads()) << "the desktop's restored services install none";
}
