/*
 * Checks that file and folder rows read leniently from JSON, with bad optional values becoming
 * absent, and that writing a file back leaves out the id and whatever is unset.
 */
#include <gtest/gtest.h>

#include "models/archive/doc_file.h"
#include "models/archive/doc_folder.h"

namespace veltaro {
namespace {

TEST(DocFileRecord, ReadsTolerantlyAndWritesOnlyWhatItHolds)
{
    // Every key but folder_id is filled, so the later check on that key shows that an unset
    // optional is left out, not written as null.
    const DocFile full = DocFile::fromMap(QJsonObject{{"id", "f1"},
                                                      {"site_id", "s"},
                                                      {"doc_type", "TBM 일지"},
                                                      {"name", "a.pdf"},
                                                      {"ext", "pdf"},
                                                      {"url", "http://x/a"},
                                                      {"path", "s/u.pdf"},
                                                      {"size_bytes", 12.9},
                                                      {"doc_date", "2025-03-05"}});
    EXPECT_EQ(full.sizeBytes, 12) << "a number is cut to an integer";
    EXPECT_EQ(full.docDate, QDate(2025, 3, 5));
    const QJsonObject written = full.toJson();
    EXPECT_FALSE(written.contains("id"));
    EXPECT_FALSE(written.contains("folder_id"));
    EXPECT_EQ(written["doc_date"], "2025-03-05");
    EXPECT_EQ(written["size_bytes"].toInteger(), 12);

    // The Korean day text and the null size both read as absent instead of failing the row.
    const DocFile sparse =
        DocFile::fromMap(QJsonObject{{"id", "f2"}, {"doc_date", "3월 5일"}, {"size_bytes", QJsonValue()}});
    EXPECT_FALSE(sparse.docDate) << "an unreadable day is no day";
    EXPECT_FALSE(sparse.sizeBytes);
    EXPECT_EQ(sparse.docType, "");
    // doc_type and name are written even when empty; the optional keys drop out entirely.
    EXPECT_EQ(sparse.toJson(), (QJsonObject{{"doc_type", ""}, {"name", ""}}));

    const DocFolder folder =
        DocFolder::fromMap(QJsonObject{{"id", "d"}, {"name", "도면"}, {"parent_id", QJsonValue()}});
    EXPECT_EQ(folder.name, "도면");
    EXPECT_FALSE(folder.parentId);
}

} // namespace
} // namespace veltaro
