#pragma once

#include "models/accounts/user_role.h"
#include "platform/backend/auth_session.h"

#include <functional>
#include <optional>

namespace veltaro {

struct Profile;

// The signed-in user and their profile, process-wide. currentProfile is written only
// here (init, signIn, signOut); everything else reads it.
class AuthService {
public:
    // With a restored sign-in, loads the profile; an inactive profile ends the sign-in,
    // so a restart after deactivation lands on the sign-in page again.
    static void init();
    // init with `readProfile` in place of the profile read (HomeStart).
    static void init(const std::function<std::optional<Profile>()>& readProfile);
    static void refreshProfile();

    static std::optional<AuthUser> currentUser();
    static bool isLoggedIn();
    static std::optional<QString> currentUserId();
    static std::optional<Profile> currentProfile();
    // Whether someone is signed in with `role`.
    static bool hasRole(UserRole role);

    // The backend's password sign-in (ID as e-mail), then the profile. A profile that
    // cannot be loaded after the password was accepted ends the sign-in again, and the
    // error reaches the caller.
    static AuthSession signIn(const QString& id, const QString& password);
    // signIn with `readProfile` in place of the profile read: the signed-in user's profile,
    // read with whatever else goes in the same round trip (HomeStart).
    static AuthSession signIn(const QString& id, const QString& password,
                              const std::function<std::optional<Profile>()>& readProfile);
    static void signOut();

    // Tests only: sets the profile without a backend.
    static void setCurrentProfileForTesting(std::optional<Profile> profile);
};

} // namespace veltaro
