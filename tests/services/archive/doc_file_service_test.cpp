/*
 * Runs DocFileService and DocFolderService against an embedded backend with two sites, and checks
 * the outcome in the stored rows, the sent requests and the public URLs as well as in the
 * services' own lists. Files come in two kinds: dated ones carry a day and no folder, the others
 * sit in a folder or at the top and carry no day. Deleting one file also removes its object, while
 * deleting a folder marks a whole branch and leaves the objects in place.
 */
#include <gtest/gtest.h>

#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "services/archive/doc_file_service.h"
#include "services/archive/doc_folder_service.h"
#include "services/kit/row_writes.h"
#include "support/embedded_backend.h"
#include "support/pinned_clock.h"
#include "support/site_ref.h"
#include "support/stored_rows.h"

#include <QRegularExpression>
#include <QUrl>

namespace veltaro {
namespace {

const QString kTbm = QStringLiteral("TBM 일지");
const QString kEtc = QStringLiteral("기타");

struct DocFileServiceTest : ::testing::Test {
    test::EmbeddedBackend backend;
    QString siteA;
    QString siteB;

    DocFileServiceTest()
    {
        // Pinned before anything is stored and released in the destructor, so later tests in the
        // same process get the normal clock back.
        test::pinTickingClock(QDateTime(QDate(2025, 3, 7), QTime(9, 0)));
        backend.signInAsNewUser("admin@veltaro.test", QStringLiteral("본사"), "admin");
        siteA = test::saveSite(QStringLiteral("A 현장")).id;
        siteB = test::saveSite(QStringLiteral("B 현장")).id;
    }
    ~DocFileServiceTest() override { test::unpinClock(); }

    static QJsonObject row(const QString& table, const QString& id) { return test::storedRow(table, id); }
    static QStringList names(const QList<DocFile>& files)
    {
        QStringList out;
        for (const DocFile& f : files)
            out << f.name;
        return out;
    }
    // Without a parent the folder lands at the top level; both helpers work in site A.
    DocFolder folder(const QString& name, const std::optional<QString>& parent = std::nullopt)
    {
        return DocFolderService::addNested(name, parent, siteA);
    }
    // The extension is taken from the name and no content type is declared.
    DocFile etcFile(const QString& name, const std::optional<QString>& folderId = std::nullopt)
    {
        return DocFileService::upload("x", std::nullopt, DocFileService::extensionOf(name), folderId, name, siteA);
    }
    QByteArray contentTypeSentFor(const QString& key) const
    {
        for (const HttpRequest& r : backend.requests())
            if (r.method == "POST" && r.url.path().endsWith(key))
                return r.header("content-type");
        return "<none>";
    }
};

TEST_F(DocFileServiceTest, KeysTakeTheExtensionOnlyWhenTheStorageCanHoldIt)
{
    const QRegularExpression uuidV4(
        QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
    // ext is what the row stores, suffix is what the object key ends in; they differ when the key
    // cannot carry the extension.
    struct Case {
        QString name;
        QString ext;
        QString suffix;
    };
    // "보고서.한글" keeps its Hangul extension in the row, but its key ends in "bin". The same happens
    // to an extension with a space, to one of eleven letters, and to a name that has none.
    const QList<Case> cases{
        {"Plan.PDF", "pdf", "pdf"},
        {"README", "", "bin"},
        {"name.", "", "bin"},
        {"a.b.c", "c", "c"},
        {"보고서.한글", "한글", "bin"},
        {"a.b c", "b c", "bin"},
        {"x.abcdefghijk", "abcdefghijk", "bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const DocFile file = DocFileService::uploadDated("%PDF-1.4", QDate(2025, 3, 5), kTbm, c.name, siteA);
        EXPECT_EQ(file.name, c.name);
        EXPECT_EQ(file.ext, c.ext);
        // A missing path becomes an empty string, which splits into one part and stops at the size
        // check before at(1) is read.
        const QStringList key = file.path.value_or("").split('/');
        ASSERT_EQ(key.size(), 2);
        EXPECT_EQ(key.at(0), siteA);
        // Takes everything after the first dot of the key, so "a.b.c" passes only if "c" alone was
        // carried over.
        EXPECT_EQ(key.at(1).section('.', 1), c.suffix);
        EXPECT_TRUE(uuidV4.match(key.at(1).section('.', 0, 0)).hasMatch()) << key.at(1).toStdString();
        // "%PDF-1.4" is eight bytes.
        EXPECT_EQ(file.sizeBytes, 8);
        EXPECT_EQ(file.docDate, QDate(2025, 3, 5));
        // The public URL answers the stored bytes.
        EXPECT_EQ(HttpClient::get(QUrl(*file.url)).body, QByteArray("%PDF-1.4"));
    }
}

TEST_F(DocFileServiceTest, EtcUploadsDeclareTheirTypeFromTheTableAndDatedUploadsNone)
{
    const DocFile zip =
        DocFileService::upload("PK", DocFileService::contentTypeFor("zip"), "zip", std::nullopt, "a.zip", siteA);
    const DocFile hwp =
        DocFileService::upload("H", DocFileService::contentTypeFor("hwp"), "hwp", std::nullopt, "b.hwp", siteA);
    EXPECT_EQ(contentTypeSentFor(*zip.path), "application/zip");
    // A type the table does not know gives nullopt, not a generic type; the lookup also ignores
    // case, as "JPG" shows.
    EXPECT_EQ(DocFileService::contentTypeFor("hwp"), std::nullopt);
    EXPECT_EQ(DocFileService::contentTypeFor("JPG"), "image/jpeg");
    EXPECT_NE(contentTypeSentFor(*hwp.path), "<none>");
    EXPECT_EQ(zip.docType, kEtc);
    EXPECT_FALSE(zip.docDate);
    // The day is stored as a real null, not as an empty string.
    EXPECT_TRUE(row(DocFileService::table, zip.id)["doc_date"].isNull());
}

TEST_F(DocFileServiceTest, DatedListsHoldOnlyLiveDatedFilesOfTheSite)
{
    // The later day is uploaded first, so the expected order can only come from the document's
    // day.
    DocFileService::uploadDated("p", QDate(2025, 3, 9), kTbm, "late.pdf", siteA);
    DocFileService::uploadDated("p", QDate(2025, 3, 1), kTbm, "early.pdf", siteA);
    DocFileService::uploadDated("p", QDate(2025, 3, 2), QStringLiteral("사진대지"), "photo.pdf", siteA);
    DocFileService::uploadDated("p", QDate(2025, 3, 2), kTbm, "other site.pdf", siteB);
    const DocFile gone = DocFileService::uploadDated("p", QDate(2025, 3, 3), kTbm, "gone.pdf", siteA);
    // Deleted through the service, so the lists must leave out a row that is still in the table.
    DocFileService::softDelete(gone.id, gone.path);
    etcFile("etc.pdf");
    // A row that has both a folder and a day is not a dated file.
    const DocFolder box = folder("box");
    // Written straight to the table, because uploadDated takes no folder and upload takes no day.
    // Its 4 March would put it between photo.pdf and late.pdf if it leaked into the site's list.
    test::insertRows(DocFileService::table, QJsonArray{QJsonObject{{"site_id", siteA},
                                                                   {"doc_type", kTbm},
                                                                   {"name", "in folder.pdf"},
                                                                   {"folder_id", box.id},
                                                                   {"doc_date", "2025-03-04"}}});

    EXPECT_EQ(names(DocFileService::listDatedByType(kTbm, siteA)), (QStringList{"early.pdf", "late.pdf"}));
    // Listing by site drops the type filter, so photo.pdf of 2 March joins between the other two.
    EXPECT_EQ(names(DocFileService::listDatedBySite(siteA)), (QStringList{"early.pdf", "photo.pdf", "late.pdf"}));
}

TEST_F(DocFileServiceTest, EtcListsAFolderNewestFirstAndMovesWriteNullForTheTop)
{
    const DocFolder a = folder("A");
    etcFile("old.txt");
    etcFile("inside.txt", a.id);
    const DocFile newest = etcFile("new.txt");
    DocFileService::uploadDated("p", QDate(2025, 3, 2), kTbm, "dated.pdf", siteA);
    // A null folder means the top level, not every folder: inside.txt is missing here, and so is
    // the dated file.
    EXPECT_EQ(names(DocFileService::list(std::nullopt, siteA)), (QStringList{"new.txt", "old.txt"}));
    EXPECT_EQ(names(DocFileService::list(a.id, siteA)), QStringList{"inside.txt"});

    DocFileService::move(newest.id, a.id);
    // new.txt was uploaded after inside.txt and stays ahead of it once moved.
    EXPECT_EQ(names(DocFileService::list(a.id, siteA)), (QStringList{"new.txt", "inside.txt"}));
    DocFileService::move(newest.id, std::nullopt);
    // Read from the row itself, since the top level is stored as a null folder_id.
    EXPECT_TRUE(row(DocFileService::table, newest.id)["folder_id"].isNull());

    const DocFolder b = folder("B", a.id);
    DocFolderService::move(b.id, std::nullopt);
    QStringList top;
    for (const DocFolder& f : DocFolderService::listByParent(std::nullopt, siteA))
        top << f.name;
    EXPECT_EQ(top, (QStringList{"A", "B"}));
}

TEST_F(DocFileServiceTest, WritesThatReachNoRowFail)
{
    // A well-formed id that no row has, so the write is accepted as a request and simply matches
    // nothing.
    const QString missing = "00000000-0000-4000-8000-000000000000";
    // Gives the text of the exception, or an empty string if the write went through, so a silent
    // success fails the comparison as well.
    const auto message = [](const std::function<void()>& write) {
        try {
            write();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(message([&] { DocFileService::moveDate(QDate(2025, 1, 1), missing); }), noRowChangedMessage);
    EXPECT_EQ(message([&] { DocFileService::move(missing, std::nullopt); }), noRowChangedMessage);
    EXPECT_EQ(message([&] { DocFileService::softDelete(missing, std::nullopt); }), noRowChangedMessage);
    EXPECT_EQ(message([&] { DocFolderService::move(missing, std::nullopt); }), noRowChangedMessage);
    // The cascade fails too when its root folder does not exist, instead of counting as an empty
    // branch.
    EXPECT_EQ(message([&] { DocFolderService::deleteCascade(missing, siteA); }), noRowChangedMessage);
}

TEST_F(DocFileServiceTest, SoftDeleteMarksTheRowAndRemovesTheObject)
{
    const DocFile file = DocFileService::uploadDated("%PDF", QDate(2025, 3, 5), kTbm, "a.pdf", siteA);
    const DocFile keyless = DocFileService::uploadDated("%PDF", QDate(2025, 3, 5), kTbm, "b.pdf", siteA);
    DocFileService::softDelete(file.id, file.path);
    // An empty key is passed although the file has an object, to show that removal follows the
    // argument and not the stored path.
    DocFileService::softDelete(keyless.id, QString());
    EXPECT_FALSE(row(DocFileService::table, file.id)["deleted_at"].isNull());
    EXPECT_NE(HttpClient::get(QUrl(*file.url)).status, 200) << "the object is gone";
    EXPECT_EQ(HttpClient::get(QUrl(*keyless.url)).status, 200) << "an empty key only marks the row";
}

TEST_F(DocFileServiceTest, SubtreesHoldTheBranchOnlyAndEndOnStoredLoops)
{
    // The tree is A with A1 and A2, A11 below A1, and a separate branch B with B1 that must stay
    // out of A's results.
    const DocFolder a = folder("A");
    const DocFolder a1 = folder("A1", a.id);
    const DocFolder a2 = folder("A2", a.id);
    const DocFolder a11 = folder("A11", a1.id);
    const DocFolder b = folder("B");
    folder("B1", b.id);
    // A leaf's subtree is the leaf itself.
    EXPECT_EQ(DocFolderService::subtreeIds(a11.id, siteA), QSet<QString>{a11.id});
    EXPECT_EQ(DocFolderService::subtreeIds(a.id, siteA), (QSet<QString>{a.id, a1.id, a2.id, a11.id}));
    // The starting id is part of the result even if no folder has it, so callers cannot take a
    // non-empty set as proof that the folder exists.
    EXPECT_EQ(DocFolderService::subtreeIds("not-a-folder", siteA), QSet<QString>{"not-a-folder"});

    // Another client can store parents that loop; the walk still ends.
    const DocFolder x = folder("X");
    const DocFolder y = folder("Y", x.id);
    // X is now the child of Y and Y the child of X. A walk that did not remember visited folders
    // would go round forever.
    test::updateRows(DocFolderService::table, "id", x.id, QJsonObject{{"parent_id", y.id}});
    EXPECT_EQ(DocFolderService::subtreeIds(x.id, siteA), (QSet<QString>{x.id, y.id}));
    DocFolderService::deleteCascade(y.id, siteA);
    // Deleting from Y reaches X through the loop, so both ends of it are marked.
    EXPECT_FALSE(row(DocFolderService::table, x.id)["deleted_at"].isNull());
}

TEST_F(DocFileServiceTest, DeleteCascadeMarksTheBranchAtOnceAndKeepsTheObjects)
{
    const DocFolder a = folder("A");
    const DocFolder a1 = folder("A1", a.id);
    const DocFolder a2 = folder("A2", a.id);
    const DocFolder other = folder("other");
    // Spread over the root and both children, so a cascade that handled only the root's own files
    // would leave three of them live.
    QList<DocFile> inside{etcFile("1", a.id), etcFile("2", a.id), etcFile("3", a1.id), etcFile("4", a2.id),
                          etcFile("5", a2.id)};
    const DocFile top = etcFile("top");
    const DocFile elsewhere = etcFile("elsewhere", other.id);

    DocFolderService::deleteCascade(a.id, siteA);
    // The root's timestamp is the reference for the rest of the branch. Comparing with it, rather
    // than checking for any value, shows that folders and files were marked with one shared
    // moment.
    const QJsonValue at = row(DocFolderService::table, a.id)["deleted_at"];
    ASSERT_FALSE(at.isNull());
    for (const QString& id : {a1.id, a2.id})
        EXPECT_EQ(row(DocFolderService::table, id)["deleted_at"], at);
    for (const DocFile& file : inside) {
        EXPECT_EQ(row(DocFileService::table, file.id)["deleted_at"], at);
        EXPECT_EQ(HttpClient::get(QUrl(*file.url)).status, 200) << "the objects stay";
    }
    // The top level and a sibling folder bound the cascade: their rows must stay unmarked.
    EXPECT_TRUE(row(DocFileService::table, top.id)["deleted_at"].isNull());
    EXPECT_TRUE(row(DocFileService::table, elsewhere.id)["deleted_at"].isNull());
    EXPECT_TRUE(row(DocFolderService::table, other.id)["deleted_at"].isNull());
    // Of the two top folders only "other" is still listed, so marked folders drop out of the list.
    EXPECT_TRUE(DocFolderService::listByParent(std::nullopt, siteA).size() == 1);
}

TEST_F(DocFileServiceTest, ASiteManagerReachesOnlyTheOwnSite)
{
    DocFileService::uploadDated("p", QDate(2025, 3, 2), kTbm, "a.pdf", siteA);
    // Stored while the administrator is signed in, because the manager could not create it.
    const DocFile foreign = DocFileService::uploadDated("p", QDate(2025, 3, 2), kTbm, "b.pdf", siteB);
    backend.signInAsNewUser("manager@veltaro.test", QStringLiteral("현장A"), "site_manager", siteA);
    // Reading a foreign site gives an empty list, while the writes below throw.
    EXPECT_EQ(names(DocFileService::listDatedBySite(siteB)), QStringList{});
    EXPECT_THROW(DocFileService::moveDate(QDate(2025, 1, 1), foreign.id), std::runtime_error);
    EXPECT_ANY_THROW(DocFileService::uploadDated("p", QDate(2025, 3, 2), kTbm, "c.pdf", siteB));
    // The same upload succeeds for the manager's own site, so the refusal above comes from the
    // site and not from the role.
    EXPECT_NO_THROW(DocFileService::uploadDated("p", QDate(2025, 3, 2), kTbm, "c.pdf", siteA));
}

} // namespace
} // namespace veltaro
