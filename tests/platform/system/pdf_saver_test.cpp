#include "platform/system/file_names.h"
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
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(PdfSaver, CancelledFolderDialogWritesNothingAndAnswersNothing)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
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
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older and longer document");
    }
    const auto path = PdfSaver::save("%PDF-new", name);
    ASSERT_TRUE(path.has_value());
    EXPECT_EQ(QDir::fromNativeSeparators(*path), QDir(dir.path()).absoluteFilePath(name));
    EXPECT_EQ(readAll(dir.file(name)), QByteArray("%PDF-new"));
}

TEST(PdfSaver, NamesThatWouldLeaveTheFolderStayInsideIt)
{
    test::TempDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    struct Case {
        QString name;
        QString expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("보고서.pdf"), QStringLiteral("보고서.pdf")},
        {QStringLiteral("a:b*c?.pdf"), QStringLiteral("a:b*c?.pdf")},   // only separators matter here
        {QStringLiteral("../../escape.pdf"), QStringLiteral(".._.._escape.pdf")},
        {QStringLiteral("..\\windows\\escape.pdf"), QStringLiteral(".._windows_escape.pdf")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {QStringLiteral(".."), QStringLiteral("_..")},
        {QString(), QStringLiteral("_")},
    };
    for (const Case& c : cases) {
        const QString path = PdfSaver::targetPath(folder, c.name);
        EXPECT_EQ(path, folder + QLatin1Char('/') + c.expected) << c.name.toStdString();
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << c.name.toStdString();
    }
}

TEST(PdfSaver, AFailedWriteReachesTheCaller)
{
    test::ScopedFakeSystemServices system;
    test::TempDir dir;
    system->folderToChoose = dir.file(QStringLiteral("missing/folder"));
    EXPECT_THROW(PdfSaver::save("%PDF", QStringLiteral("a.pdf")), std::runtime_error);
}

TEST(PdfSaver, NumberedWritesNeverReplaceAFile)
{
    test::TempDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    struct Case {
        QString name;
        QStringList written;
    };
    const QList<Case> cases = {
        {QStringLiteral("a.b.txt"), {"a.b.txt", "a.b(1).txt", "a.b(2).txt"}},
        {QStringLiteral("README"), {"README", "README(1)", "README(2)"}},
        {QStringLiteral("..\\evil.xlsx"), {".._evil.xlsx", ".._evil(1).xlsx", ".._evil(2).xlsx"}},
    };
    for (const Case& c : cases) {
        for (int i = 0; i < 3; ++i) {
            const QByteArray bytes = QByteArray::number(i);
            const QString path = writeFileNumbered(folder, c.name, bytes);
            EXPECT_EQ(path, folder + QLatin1Char('/') + c.written[i]) << c.name.toStdString();
            EXPECT_EQ(readAll(path), bytes);
        }
        EXPECT_EQ(readAll(folder + QLatin1Char('/') + c.written[0]), "0") << "the first file is untouched";
    }
    EXPECT_THROW(writeFileNumbered(dir.file("missing"), "a.txt", "x"), std::runtime_error);
}

TEST(FileNames, StoredTextNeverLeavesTheFolderNorBringsControlCharacters)
{
    const struct {
        QString name;
        QString cleaned;    // cleanFileName
        QString inside;     // pathInsideFolder's file name
    } cases[] = {
        {QStringLiteral("6월 3일 점검.pdf"), QStringLiteral("6월 3일 점검.pdf"), QStringLiteral("6월 3일 점검.pdf")},
        {QStringLiteral("a/b:c*?.pdf"), QStringLiteral("a_b_c__.pdf"), QStringLiteral("a_b:c*?.pdf")},
        {QStringLiteral("줄\n바꿈\t탭\x01.pdf"), QStringLiteral("줄_바꿈_탭_.pdf"), QStringLiteral("줄_바꿈_탭_.pdf")},
        {QStringLiteral("\"<>|\\"), QStringLiteral("_____"), QStringLiteral("\"<>|_")},
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("_..")},
    };
    test::TempDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    for (const auto& c : cases) {
        EXPECT_EQ(cleanFileName(c.name), c.cleaned) << c.name.toStdString();
        EXPECT_EQ(pathInsideFolder(folder, c.name), folder + QLatin1Char('/') + c.inside) << c.name.toStdString();
    }
    EXPECT_EQ(cleanFileName(QStringLiteral("A/B:C\n"), QString()), QStringLiteral("ABC"));
}
