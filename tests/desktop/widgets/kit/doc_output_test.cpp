/*
 * Runs DocOutput::downloadInto against a temporary folder, with a fetch callback that answers from
 * memory, so that file names, contents and counts can be checked without a network. The files are
 * then read back from disk and compared with the url each was fetched by. A second case passes an
 * empty list.
 */
#include "desktop/widgets/kit/doc_output.h"

#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace veltaro {
namespace {

// A file that cannot be opened reads as empty, so a missing download fails its comparison with
// "%PDF-..." instead of stopping the test.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(DocOutputDownload, KeepsEveryFileCountsFailuresAndStaysInTheFolder)
{
    test::TempDir dir;
    // The throwing entry stands third of seven, so the four after it show that one failure does
    // not end the run: 6 saved, 1 failed.
    const QList<PdfDownload> files = {
        {QStringLiteral("u1"), QStringLiteral("2025-03-07_일지.pdf")},
        {QStringLiteral("u2"), QStringLiteral("2025-03-07_일지.pdf")},
        {QStringLiteral("bad"), QStringLiteral("2025-03-08_일지.pdf")},
        {QStringLiteral("u3"), QStringLiteral("2025-03-07_일지.pdf")},
        {QStringLiteral("u4"), QStringLiteral("../밖.pdf")},
        {QStringLiteral("u5"), QStringLiteral("확장자없음")},
        {QStringLiteral("u6"), QStringLiteral("확장자없음")},
    };
    const DownloadCount count = DocOutput::downloadInto(dir.path(), files, [](const QString& url) {
        if (url == QLatin1String("bad"))
            throw std::runtime_error("HTTP 404");
        return QByteArray("%PDF-") + url.toUtf8();
    });
    EXPECT_EQ(count.saved, 6);
    EXPECT_EQ(count.failed, 1);
    EXPECT_EQ(count.text(), QStringLiteral("다운로드 완료: 6건 / 실패 1건"));

    const QDir folder(dir.path());
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("2025-03-07_일지.pdf"))), "%PDF-u1");
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("2025-03-07_일지 (2).pdf"))), "%PDF-u2");
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("2025-03-07_일지 (3).pdf"))), "%PDF-u3");
    // Without an extension the number goes at the very end; with one it goes before ".pdf".
    EXPECT_EQ(readFile(folder.filePath(QStringLiteral("확장자없음 (2)"))), "%PDF-u6");
    EXPECT_FALSE(folder.exists(QStringLiteral("2025-03-08_일지.pdf")));
    QDir parent(dir.path());
    parent.cdUp();
    EXPECT_FALSE(parent.exists(QStringLiteral("밖.pdf"))) << "a name never leaves the folder";
    // Hidden files are counted too, so a leftover partial file would make this 7.
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden).size(), 6);
}

TEST(DocOutputDownload, NothingTickedWritesNothing)
{
    test::TempDir dir;
    const DownloadCount count = DocOutput::downloadInto(dir.path(), {}, [](const QString&) { return QByteArray(); });
    EXPECT_EQ(count.saved, 0);
    EXPECT_EQ(count.failed, 0);
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

} // namespace
} // namespace veltaro
