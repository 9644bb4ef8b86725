#pragma once

#include "desktop/desktop_shell.h"

namespace veltaro {

// The shell's view of the signed-in user over the real services.
class LiveShellSession final : public ShellSession {
public:
    std::optional<Profile> currentProfile() const override;
    QList<Site> listSites() const override;
    void signOut() override;
};

} // namespace veltaro
