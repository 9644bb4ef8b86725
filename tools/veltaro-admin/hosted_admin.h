#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <stdexcept>

namespace veltaro::admin {

// A step of the hosted administrator's creation that failed; the text is Korean and never
// holds the key.
class HostedAdminError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct HostedAdministrator {
    QUrl project;          // the hosted project's address (SUPABASE_URL)
    QByteArray serviceKey; // its service-role key: sent to the project, never printed
    QString email;
    QString displayName;
    QString password;
};

// The first administrator of a hosted project, where the desktop's first-run form does not
// exist and its own create-user needs an administrator: the sign-in identity through the
// auth admin interface (confirmed at once), then its profiles row as an active "admin", as
// the create-user function writes it. A profile that cannot be written takes the identity
// back with it, so the same e-mail can be tried again. Answers the account's id.
QString createHostedAdministrator(const HostedAdministrator& account);

// The key kept in `path`, trimmed; throws HostedAdminError naming the file (never the key)
// when it is missing, empty, or readable by others than its owner.
QByteArray readServiceKeyFile(const QString& path);

} // namespace veltaro::admin
