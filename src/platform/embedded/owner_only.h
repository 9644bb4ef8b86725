#pragma once

#include <QString>

namespace veltaro::embedded {

// The data folder holds password hashes, the signing secret and everyone's files: only
// its owner may enter it, whoever made it and with whatever umask.

// Folders 0700, files 0600, from path down (nothing happens where the rights already fit).
void makeOwnerOnly(const QString& path);

// mkpath, every folder it makes below `base` owner-only. False when the folder cannot be made.
bool makeOwnerOnlyPath(const QString& base, const QString& folder);

} // namespace veltaro::embedded
