#include "services/accounts/auth_service.h"

#include "models/accounts/profile.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "services/accounts/profile_service.h"

#include <QDebug>
#include <QMutex>

namespace veltaro {

namespace {
QMutex profileMutex;
std::optional<Profile> profile;

void storeProfile(std::optional<Profile> value)
{
    QMutexLocker lock(&profileMutex);
    profile = std::move(value);
}

// A remembered token the project refuses (its data folder was made anew, the account is
// gone) will never be accepted again; an outage or a server fault may pass.
bool refusesTheToken(const PostgrestError& error) { return error.httpStatus() == 401 || error.httpStatus() == 403; }
} // namespace

void AuthService::init()
{
    init([] { return ProfileService::getCurrentProfile(); });
}

void AuthService::init(const std::function<std::optional<Profile>()>& readProfile)
{
    if (!isLoggedIn())
        return;
    try {
        storeProfile(readProfile());
    } catch (const PostgrestError& error) {
        if (!refusesTheToken(error))
            throw;
        qWarning().noquote() << "기억된 로그인이 거부되어 로그아웃합니다:" << error.message();
        signOut();
        return;
    }
    // Without a profile row nobody can be told apart from a stranger: ask for a new sign-in.
    if (!currentProfile() || refusesSignIn(currentProfile()))
        signOut();
}

void AuthService::refreshProfile() { storeProfile(ProfileService::getCurrentProfile()); }

std::optional<AuthUser> AuthService::currentUser() { return Backend::client().auth().currentUser(); }

bool AuthService::isLoggedIn() { return Backend::isInitialized() && currentUser().has_value(); }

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
    return signIn(id, password, [] { return ProfileService::getCurrentProfile(); });
}

AuthSession AuthService::signIn(const QString& id, const QString& password,
                                const std::function<std::optional<Profile>()>& readProfile)
{
    AuthSession session = Backend::client().auth().signInWithPassword(id, password);
    try {
        storeProfile(readProfile());
    } catch (...) {
        // Nobody passes the sign-in without the activity check on a loaded profile.
        try {
            signOut();
        } catch (...) {
        }
        throw;
    }
    return session;
}

void AuthService::signOut()
{
    storeProfile(std::nullopt);
    Backend::client().auth().signOut();
}

void AuthService::setCurrentProfileForTesting(std::optional<Profile> value) { storeProfile(std::move(value)); }

} // namespace veltaro
