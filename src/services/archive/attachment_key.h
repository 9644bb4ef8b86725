#pragma once

#include <QString>

namespace veltaro {

// What a stored attachment's key may carry after its last ".": the lower-cased text after
// the last "." of the file name (the whole name when it has no "."; README gives "readme")
// when that is ASCII letters and digits only, else "". A Hangul extension gets no suffix:
// the hosted storage refuses keys with such characters, and the picked name is kept in the
// row anyway.
QString storableExtension(const QString& fileName);
// The extension a cost statement's attachment keeps: the text after the last "." with every
// character but A-Z, a-z and 0-9 removed, case kept; "" for a name without ".".
QString cleanedExtension(const QString& fileName);

// n in base 36, digits 0-9 then a-z ("2s" for 100).
QString toBase36(quint32 n);

// "<notice id>/<epoch ms>_<random in base 36>[.<extension>]" in bucket notice-files.
QString noticeObjectKey(const QString& noticeId, qint64 epochMs, quint32 random, const QString& fileName);
// "<post id>/<epoch ms>_<random in hex>[.<extension>]" in bucket site-files.
QString siteFileObjectKey(const QString& postId, qint64 epochMs, quint32 random, const QString& fileName);

} // namespace veltaro
