#pragma once

#include "models/accounts/user_role.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <exception>
#include <optional>

namespace veltaro {

class FunctionsError;
class RevisionCounter;
struct Profile;

// What an account is made or edited with. The e-mail and the password only count when an
// account is created; they are never stored by this program.
struct AccountFields {
    QString displayName;
    UserRole role = UserRole::worker;
    std::optional<QString> phone;
    std::optional<QString> jobGrade;
    std::optional<QString> jobTitle;
    std::optional<QString> siteId;
    bool aiTestEnabled = true;
    bool aiSettingsEnabled = true;
};

struct NewAccount {
    QString email;
    QString password;
    AccountFields fields;
};

// Account administration. Creating an account and changing a password run on the server
// ("create-user", "reset-password"), which decides who may do what; the rest are writes of
// `profiles` that the access rules narrow the same way.
class UserAdminService {
public:
    // Live accounts, newest first.
    static QList<Profile> listUsers();
    // Every site's name by id, deleted sites too; empty on any failure.
    static QHash<QString, QString> listSiteNames();

    // The function call, then the site and the AI flags on the newest live profile of that
    // e-mail (each only when needed; their failures leave the account as it was made).
    // Throws FunctionsError with the server's text, or "계정 생성 실패".
    static void createUser(const NewAccount& account);
    // A site manager's account with a new site named `siteName`, which the account belongs to.
    // The site is made first; when the account then fails, the site is removed again, so a
    // failed creation leaves no site behind. Throws what the account creation threw.
    static void createSiteManager(NewAccount account, const QString& siteName);
    // Writes all eight columns; a missing value clears its column.
    static void updateUser(const QString& profileId, const AccountFields& fields);
    // Throws FunctionsError with the server's text, or "비밀번호 초기화 실패".
    static void resetPassword(const QString& profileId, const QString& newPassword);
    // deleted_at is the UTC time, ending in "Z".
    static void softDelete(const QString& profileId);
    static void setActive(const QString& profileId, bool active);
    static void setAiSettingsEnabled(const QString& profileId, bool enabled);
    static void setAiTestEnabled(const QString& profileId, bool enabled);

    // Raised after every change of an account, so an open user page shows it even when the
    // page that asked for the change was rebuilt meanwhile.
    static RevisionCounter& revision();

    // The create-user body: e-mail, password, name, role and the three optional texts.
    static QJsonObject createUserBody(const NewAccount& account);
    // The text a function failure is reported with: the body's "error", else the body as
    // text, else `fallback`.
    static QString functionFailureText(const FunctionsError& failure, const QString& fallback);
    // The profile column a refused create-user names (its answer's "field": a text past its
    // bound), or empty.
    static QString refusedField(const std::exception_ptr& error);
};

} // namespace veltaro
