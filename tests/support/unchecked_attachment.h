#pragma once

#include "support/stored_rows.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace veltaro::test {

// A cost statement's attachment as an older program stored it, before uploads were checked
// (a document the PDF cannot draw, a web page named ".pdf"): its object and its row, which
// this answers.
inline QJsonObject storeUncheckedAttachment(const QString& table, const QString& bucket, const QString& statementId,
                                            const QString& fileName, const QByteArray& bytes, int sortOrder)
{
    const QString key = statementId + QStringLiteral("/unchecked-%1").arg(sortOrder);
    putObject(bucket, key, bytes);
    const QString id = insertRow(table, {{"cost_id", statementId},
                                         {"file_name", fileName},
                                         {"file_url", publicUrl(bucket, key)},
                                         {"storage_path", key},
                                         {"sort_order", sortOrder}});
    return storedRow(table, id);
}

} // namespace veltaro::test
