#pragma once

#include <QByteArray>
#include <QString>

namespace veltaro {

// The bytes at the address of a file the archive's screens list: http(s) only and answered
// with 200. Throws `badAddress` for another scheme and "HTTP <status>" for another answer.
QByteArray fetchStoredFile(const QString& url, const char* badAddress);

// The same for a PDF: "저장된 PDF의 주소가 올바르지 않습니다" for another scheme.
QByteArray fetchStoredPdfFile(const QString& url);

} // namespace veltaro
