/*
 * Finds the profile of the current sign-in by looking up the `profiles` row whose id equals the
 * auth user's id.
 */
#include "services/accounts/profile_service.h"

#include "models/accounts/profile.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"

namespace veltaro {

std::optional<Profile> ProfileService::getCurrentProfile()
{
    BackendClient& client = Backend::client();
    // Checked before the query, which needs the user's id for its filter; without a user no
    // request is built.
    const std::optional<AuthUser> user = client.auth().currentUser();
    if (!user)
        return std::nullopt;
    const std::optional<QJsonObject> row = client.from(QStringLiteral("profiles"))
                                               .select(QStringLiteral("*"))
                                               .eq(QStringLiteral("id"), user->id)
                                               .maybeSingle();
    if (!row)
        return std::nullopt;
    return Profile::fromJson(*row);
}

} // namespace veltaro
