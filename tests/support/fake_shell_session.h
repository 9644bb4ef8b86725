#pragma once

#include "desktop/desktop_shell.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"

#include <atomic>
#include <stdexcept>

namespace veltaro::test {

// A shell session whose answers the test sets; it can be told to fail. signedIn is what
// the router's redirect reads.
class FakeShellSession : public ShellSession {
public:
    std::optional<Profile> profile;
    QList<Site> sites;
    std::atomic<bool> failList{false};
    std::atomic<bool> failSignOut{false};
    std::atomic<bool> signedIn{true};
    std::atomic<int> signOuts{0};

    std::optional<Profile> currentProfile() const override { return profile; }
    QList<Site> listSites() const override
    {
        if (failList)
            throw std::runtime_error("network down");
        return sites;
    }
    void signOut() override
    {
        ++signOuts;
        if (failSignOut)
            throw std::runtime_error("sign-out refused");
        signedIn = false;
    }
};

} // namespace veltaro::test
