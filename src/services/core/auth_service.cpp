/*
 * Joins the backend's sign-in session with a cached copy of the user's profile. The session
 * decides whether someone is logged in; role checks read the cache, which refreshProfile fills and
 * signOut empties.
 */
#include "services/core/auth_service.h"

#include "platform/backend/backend_client.h"
#include "services/core/profile_service.h"

#include <QDebug>
#include <QMutex>

namespace veltaro {

namespace {
// Guards the profile below; readers get a copy, so no reference outlives the lock.
QMutex profileMutex;
std::optional<Profile> profile;

void storeProfile(std::optional<Profile> value)
{
    QMutexLocker lock(&profileMutex);
    profile = std::move(value);
}
} // namespace

void AuthService::init()
{
    if (!isLoggedIn())
        return;
    refreshProfile();
    // A restored session is checked again at start-up, so an account refused since its last
    // sign-in is signed out.
    if (currentProfile() && refusesSignIn(currentProfile()))
        signOut();
}

void AuthService::refreshProfile()
{
    storeProfile(ProfileService::getCurrentProfile());
}

std::optional<AuthUser> AuthService::currentUser()
{
    return Backend::client().auth().currentUser();
}

bool AuthService::isLoggedIn()
{
    return Backend::isInitialized() && currentUser().has_value();
}

bool AuthService::hasRole(UserRole role)
{
    const std::optional<Profile> profile = currentProfile();
    return profile && profile->role == role;
}

std::optional<QString> AuthService::currentUserId()
{
    if (!Backend::isInitialized())
        return std::nullopt;
    const std::optional<AuthUser> user = currentUser();
    return user ? std::optional<QString>(user->id) : std::nullopt;
}

std::optional<Profile> AuthService::currentProfile()
{
    QMutexLocker lock(&profileMutex);
    return profile;
}

AuthSession AuthService::signIn(const QString& id, const QString& password)
{
    AuthSession session = Backend::client().auth().signInWithPassword(id, password);
    try {
        refreshProfile();
    } catch (...) {
        // Nobody passes the sign-in without the activity check on a loaded profile.
        try {
            // A failing sign-out is swallowed so that the rethrow below still carries the profile
            // error.
            signOut();
        } catch (...) {
        }
        throw;
    }
    return session;
}

void AuthService::signOut()
{
    // Cleared first: even if the backend call throws, no role check passes on the old profile.
    storeProfile(std::nullopt);
    Backend::client().auth().signOut();
}

void AuthService::setCurrentProfileForTesting(std::optional<Profile> value)
{
    storeProfile(std::move(value));
}

} // namespace veltaro
