/*
 * Checks that names from stored text become one path component inside the given folder, and that
 * numbered writes leave existing files alone. cleanFileName replaces unusable characters,
 * pathInsideFolder also handles ".." and the empty name, and fitFileName shortens to a byte limit.
 * The names writeFileNumbered returns show the same cleaning and shortening, with "(1)" or "(2)"
 * added while a name is taken. Written files are read back from disk.
 */
#include "platform/files/file_names.h"
#include "platform/files/file_writes.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace veltaro;

namespace {
// A file that cannot be opened reads as empty, so a comparison proves the file exists only when
// the expected bytes are not empty.
QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
} // namespace

TEST(FileNames, NamesThatWouldLeaveTheFolderStayInsideIt)
{
    test::TempDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    struct Case {
        QString name;
        QString expected;
    };
    const QList<Case> cases = {
        {QStringLiteral("보고서.pdf"), QStringLiteral("보고서.pdf")},
        {QStringLiteral("a:b*c?.pdf"), QStringLiteral("a_b_c_.pdf")}, // what Windows refuses, too
        {QStringLiteral("../../escape.pdf"), QStringLiteral(".._.._escape.pdf")},
        {QStringLiteral("..\\windows\\escape.pdf"), QStringLiteral(".._windows_escape.pdf")},
        {QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {QStringLiteral(".."), QStringLiteral("_..")},
        {QString(), QStringLiteral("_")},
    };
    for (const Case& c : cases) {
        const QString path = pathInsideFolder(folder, c.name);
        EXPECT_EQ(path, folder + QLatin1Char('/') + c.expected) << c.name.toStdString();
        // The parent is checked on its own: a separator left in the name would make it another
        // folder.
        EXPECT_EQ(QFileInfo(path).absolutePath(), folder) << c.name.toStdString();
    }
}

TEST(FileWrites, NumberedWritesNeverReplaceAFile)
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
            // The counter is both the content and the index of the expected name: the third write
            // of "a.b.txt" stores "2" in "a.b(2).txt".
            const QByteArray bytes = QByteArray::number(i);
            const QString path = writeFileNumbered(folder, c.name, bytes);
            EXPECT_EQ(path, folder + QLatin1Char('/') + c.written[i]) << c.name.toStdString();
            EXPECT_EQ(readAll(path), bytes);
        }
        EXPECT_EQ(readAll(folder + QLatin1Char('/') + c.written[0]), "0") << "the first file is untouched";
    }
    // A write into a folder that does not exist throws; it must not return a path as if the file
    // were there.
    EXPECT_THROW(writeFileNumbered(dir.file("missing"), "a.txt", "x"), std::runtime_error);
}

TEST(FileNames, StoredTextNeverLeavesTheFolderNorBringsControlCharacters)
{
    // The two functions differ on "..": cleaning alone keeps it, since its characters are allowed,
    // while building a path puts "_" in front.
    const struct {
        QString name;
        QString cleaned; // cleanFileName
        QString inside;  // pathInsideFolder's file name
    } cases[] = {
        {QStringLiteral("6월 3일 점검.pdf"), QStringLiteral("6월 3일 점검.pdf"), QStringLiteral("6월 3일 점검.pdf")},
        {QStringLiteral("a/b:c*?.pdf"), QStringLiteral("a_b_c__.pdf"), QStringLiteral("a_b_c__.pdf")},
        {QStringLiteral("줄\n바꿈\t탭\x01.pdf"), QStringLiteral("줄_바꿈_탭_.pdf"), QStringLiteral("줄_바꿈_탭_.pdf")},
        {QStringLiteral("\"<>|\\"), QStringLiteral("_____"), QStringLiteral("_____")},
        {QStringLiteral(".."), QStringLiteral(".."), QStringLiteral("_..")},
    };
    test::TempDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    for (const auto& c : cases) {
        EXPECT_EQ(cleanFileName(c.name), c.cleaned) << c.name.toStdString();
        EXPECT_EQ(pathInsideFolder(folder, c.name), folder + QLatin1Char('/') + c.inside) << c.name.toStdString();
    }
    // The second argument replaces each refused character; an empty one drops them, so the slash,
    // colon and line break vanish.
    EXPECT_EQ(cleanFileName(QStringLiteral("A/B:C\n"), QString()), QStringLiteral("ABC"));
}

// File systems take 255 bytes a name: a long Hangul title (three bytes a letter) is cut, its
// extension and "(n)" kept, never half a character.
TEST(FileNames, LongNamesAreCutToWhatTheFileSystemTakes)
{
    const QString hangul = QString(100, QChar(0xD604));                       // "현" x 100: 300 bytes
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(80); // 320 bytes
    const struct {
        QString name;
        QString ending;
    } cases[] = {
        {hangul + QStringLiteral(".png"), QStringLiteral("현.png")},
        {hangul + QStringLiteral("(1).pdf"), QStringLiteral("현(1).pdf")},
        {hangul, QStringLiteral("현")},
        {emoji + QStringLiteral(".pdf"), QString::fromUtf8("\xF0\x9F\x98\x80.pdf")},
        {QStringLiteral("짧은 이름.pdf"), QStringLiteral("짧은 이름.pdf")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const QString fitted = fitFileName(c.name);
        EXPECT_TRUE(fitted.endsWith(c.ending)) << fitted.toStdString();
        // Half of an emoji is a lone surrogate, which does not survive the trip through UTF-8 and
        // back.
        EXPECT_EQ(QString::fromUtf8(fitted.toUtf8()), fitted) << "no broken character";
        if (c.name.toUtf8().size() <= 255) {
            EXPECT_EQ(fitted, c.name);
        } else {
            EXPECT_LE(fitted.toUtf8().size(), 255);
            // With ".png", 251 bytes are left for the title: 83 whole letters take 249, giving 253
            // in all. The emoji name gets 62 characters, 248 bytes, plus 4 for 252.
            EXPECT_GT(fitted.toUtf8().size(), 250) << "cut no more than needed";
        }
    }

    test::TempDir dir;
    const QString folder = QDir(dir.path()).absolutePath();
    const QString first = writeFileNumbered(folder, hangul + QStringLiteral(".pdf"), "1");
    const QString second = writeFileNumbered(folder, hangul + QStringLiteral(".pdf"), "2");
    // The number has to go in before the cut spares the ending; cut off with the title, it would
    // leave both writes with one name.
    EXPECT_TRUE(QFileInfo(second).fileName().endsWith(QStringLiteral("현(1).pdf"))) << second.toStdString();
    EXPECT_EQ(readAll(first), "1");
    EXPECT_EQ(readAll(second), "2");
}
