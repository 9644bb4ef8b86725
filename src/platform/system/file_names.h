#pragma once

#include <QString>

namespace veltaro {

// Names of files written from stored data (titles, site names, dates). Every save and
// export goes through these two, so stored text can neither leave the chosen folder nor
// put control characters into a name.

// Replaces each character Windows refuses in a file name (\ / : * ? " < > |) and every
// control character with `replacement`; an empty replacement removes them.
QString cleanFileName(const QString& name, const QString& replacement = QStringLiteral("_"));

// The path of `fileName` inside `folder`. The name is kept as given, except that path
// separators and control characters become "_" and a name of "", "." or ".." gets a
// leading "_": the path never points outside the folder.
QString pathInsideFolder(const QString& folder, const QString& fileName);

} // namespace veltaro
