#pragma once

#include "support/archive_runs.h"
#include "support/pdf_tools.h"
#include "support/stored_rows.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QString>

namespace veltaro::test {

// The archive's row for a document, once every archive asked for is filed; empty when it
// holds none.
inline QJsonObject archiveRow(const QString& docType, const QString& sourceDocId)
{
    EXPECT_TRUE(archivesFiled());
    const QJsonArray rows =
        orderedRows(QStringLiteral("document_archive"), {}, {{"doc_type", docType}, {"source_doc_id", sourceDocId}});
    return rows.isEmpty() ? QJsonObject() : rows.first().toObject();
}

// The PDF the archive holds for a document, written to a file of the test's own; "" when it
// holds none.
inline QString archivedPdfPath(const QString& docType, const QString& sourceDocId)
{
    const QJsonObject row = archiveRow(docType, sourceDocId);
    if (row.isEmpty())
        return {};
    const std::optional<QByteArray> bytes = storedObject(QStringLiteral("documents"), row.value("pdf_path").toString());
    if (!bytes)
        return {};
    static int count = 0;
    // Tests run in parallel processes: each writes under its own name (a parameterised
    // test's name holds a "/").
    const QString test = QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                             .replace(QLatin1Char('/'), QLatin1Char('_'));
    return writeTestPdf(QStringLiteral("archived-%1-%2.pdf").arg(test).arg(++count), *bytes);
}

// The text of the PDF the archive holds for a document; "" when it holds none.
inline QString archivedPdfText(const QString& docType, const QString& sourceDocId)
{
    const QString path = archivedPdfPath(docType, sourceDocId);
    return path.isEmpty() ? QString() : pdfText(path);
}

// The pages of the PDF the archive holds for a document; 0 when it holds none.
inline int archivedPdfPages(const QString& docType, const QString& sourceDocId)
{
    const QString path = archivedPdfPath(docType, sourceDocId);
    return path.isEmpty() ? 0 : pdfPageCount(path);
}

} // namespace veltaro::test
