#pragma once

#include <QString>

namespace veltaro {

// Names of files written from stored data (titles, site names, dates). Every save and
// export goes through these two, so stored text can neither leave the chosen folder nor
// put control characters into a name.

// Replaces each character Windows refuses in a file name (\ / : * ? " < > |) and every
// control character with `replacement`; an empty replacement removes them.
QString cleanFileName(const QString& name, const QString& replacement = QStringLiteral("_"));

// The name cut to `maxBytes` of UTF-8 (what file systems allow), keeping its extension and
// a "(1)" before it; never splits a character.
QString fitFileName(const QString& name, int maxBytes = 255);

// The path of `fileName` inside `folder`: the one rule every save and download goes by. The
// name's refused characters (cleanFileName) become "_", it is cut to fit (fitFileName), and a
// name of "", "." or ".." gets a leading "_": the path never points outside the folder.
QString pathInsideFolder(const QString& folder, const QString& fileName);

} // namespace veltaro
