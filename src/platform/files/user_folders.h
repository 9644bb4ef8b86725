#pragma once

#include <QString>

#include <memory>

namespace veltaro {

// The person's own folders, which only a desktop knows. The desktop program installs its
// answer at start-up (SystemServices is one); a program without a desktop (the command-line
// tool) installs none, and a write into the Downloads folder then fails with a message
// instead of landing where nobody looks.
class UserFolders {
public:
    virtual ~UserFolders() = default;

    // The user's Downloads folder, the documents folder when there is none; created when
    // missing. "" when there is neither.
    virtual QString downloadsFolder() = 0;

    // The installed folders' Downloads folder; throws with a message fit for a toast when none
    // are installed or they know no such folder. Thread-safe.
    static QString currentDownloads();
    // Installs `folders` for the whole process; nullptr leaves none.
    static void install(std::shared_ptr<UserFolders> folders);
};

} // namespace veltaro
