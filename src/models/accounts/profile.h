#pragma once

#include "models/accounts/user_role.h"

#include <QJsonObject>
#include <QString>

#include <optional>

namespace veltaro {

// One row of `profiles`: the signed-in user's name, role, site and flags.
struct Profile {
    QString id;
    QString displayName;
    UserRole role = UserRole::worker;
    std::optional<QString> email;
    std::optional<QString> siteId;
    std::optional<QString> phone;
    std::optional<QString> jobGrade;
    std::optional<QString> jobTitle;
    // No defaults: every reader decides what an absent flag means.
    std::optional<bool> isActive;
    std::optional<bool> pushEnabled;
    std::optional<bool> aiTestEnabled;
    std::optional<bool> aiSettingsEnabled;
    // deleted_at is set: the account was deleted on the user page.
    bool deleted = false;

    // Strict: throws json::RowFormatError when a key field is missing, a value has the
    // wrong type, or created_at / updated_at / deleted_at are not timestamps.
    static Profile fromJson(const QJsonObject& row);
    // The ten columns the program writes (not the ai_* flags).
    QJsonObject toJson() const;

    bool operator==(const Profile&) const = default;
};

// The activity rule of every sign-in, fresh or restored: a loaded profile must be marked
// active (an absent flag counts as inactive) and not deleted. A user without a profile row
// is let through.
bool refusesSignIn(const std::optional<Profile>& profile);

} // namespace veltaro
