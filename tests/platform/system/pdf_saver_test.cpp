/*
 * Checks how PdfSaver::save answers a cancelled folder dialog, a chosen folder and a folder it
 * cannot write to. The fake system services supply the dialog's answer, so no window opens, and a
 * temporary folder receives the files.
 */
#include "platform/system/pdf_saver.h"
#include "support/fake_system_services.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace veltaro;

namespace {
QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as empty.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(PdfSaver, CancelledFolderDialogWritesNothingAndAnswersNothing)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    // An empty folder is how the fake answers for a cancelled dialog.
    system->folderToChoose.clear();
    EXPECT_FALSE(PdfSaver::save("%PDF-x", QStringLiteral("체감온도측정일지.pdf")).has_value());
    EXPECT_EQ(system->dialogTitles, QStringList({QStringLiteral("PDF를 저장할 폴더 선택")}));
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

TEST(PdfSaver, WritesIntoTheChosenFolderReplacingAFileOfTheSameName)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    system->folderToChoose = dir.path();
    const QString name = QStringLiteral("6월 3일 사진대지.pdf");
    {
        QFile old(dir.file(name));
        // The 28 bytes written here are longer than the new 8, so a leftover tail would show in
        // the comparison. The block closes the file before save replaces it.
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer document");
    }
    const auto path = PdfSaver::save("%PDF-new", name);
    ASSERT_TRUE(path.has_value());
    // The returned path has the platform's separators, so it is converted before comparing.
    EXPECT_EQ(QDir::fromNativeSeparators(*path), QDir(dir.path()).absoluteFilePath(name));
    EXPECT_EQ(readAll(dir.file(name)), QByteArray("%PDF-new"));
}

TEST(PdfSaver, AFailedWriteReachesTheCaller)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    // The parent folder does not exist either, so the file cannot be created there.
    system->folderToChoose = dir.file(QStringLiteral("missing/folder"));
    EXPECT_THROW(PdfSaver::save("%PDF", QStringLiteral("a.pdf")), std::runtime_error);
}
