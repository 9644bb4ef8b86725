#pragma once

#include <QByteArray>
#include <QString>

// The statements' file names and downloads, apart from the PDF kit: the list pages save
// and name files without reading the layout types.
namespace veltaro::costpdf {

// Writes the bytes into the Downloads folder under "<month>월 <docName>.pdf", replacing a
// file of that name; the stored month can never lead the path out of the folder.
// `copy` > 0 names the file "<month>월 <docName>(copy).pdf": the statements of one
// multi-download share their month, and each must keep its own file.
QString saveToDownloads(const QString& yearMonth, const QString& docName, const QByteArray& bytes, int copy = 0);

// "3월 산업안전보건관리비.pdf", cleaned for a file system.
QString fileName(const QString& yearMonth, const QString& docName, int copy = 0);

} // namespace veltaro::costpdf
