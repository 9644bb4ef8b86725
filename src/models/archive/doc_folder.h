#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One folder of a site's "기타" tree (a doc_folders row); no parent at the top level.
struct DocFolder {
    QString id;
    std::optional<QString> siteId;
    QString docType;
    QString name;
    std::optional<QString> parentId;

    static DocFolder fromMap(const QJsonObject& row);
};

} // namespace veltaro
