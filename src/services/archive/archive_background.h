#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>

#include <functional>

namespace veltaro {

// Archives a document without making the caller wait: builds the PDF and upserts it
// with source "desktop" on a worker thread. With an empty site id nothing is built.
// Never throws and never reports to the caller; failures go to the debug log.
void archiveInBackground(std::function<QByteArray()> buildBytes, const QString& docType, const QString& siteId,
                         const QString& siteName, const QString& sourceDocId, const QString& title,
                         const QDate& workDate);

} // namespace veltaro
