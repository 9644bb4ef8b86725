/*
 * Creates an administrator account in a hosted project with two HTTP requests: one makes the
 * sign-in identity, the next writes the profile row that carries the admin role. Input is checked
 * before the first request goes out, and the id that request returns keys the row. If the row does
 * not come back as expected, a third request deletes the identity and the call fails. Failures
 * detected here are thrown as HostedAdminError with a Korean message. Reading the service key from
 * disk is a separate entry point with its own checks.
 */
#include "hosted_admin.h"

#include "platform/http/http_client.h"
#include "platform/http/http_types.h"
#include "platform/http/network_error.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace veltaro::admin {

namespace {

// Being noreturn lets a value-returning function end in a call to it, as the catch block in send
// does.
[[noreturn]] void fail(const QString& text) { throw HostedAdminError(text.toStdString()); }

// Keeps any path prefix of the project address: "/base/" with "/auth/v1/admin/users" gives
// "/base/auth/v1/admin/users". The path passed in must start with a slash, since trailing ones are
// stripped from the base.
QUrl endpoint(const QUrl& project, const QString& path)
{
    QUrl url = project;
    QString base = url.path();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + path);
    return url;
}

// Only a NetworkError is turned into a failure here, so callers must check the status of the
// response themselves.
HttpResponse send(const HostedAdministrator& account, const QByteArray& method, const QString& path,
                  const QByteArray& body = {}, const QList<QPair<QByteArray, QByteArray>>& extra = {})
{
    HttpRequest request;
    request.method = method;
    request.url = endpoint(account.project, path);
    request.setHeader("apikey", account.serviceKey);
    request.setHeader("Authorization", "Bearer " + account.serviceKey);
    if (!body.isEmpty())
        request.setHeader("Content-Type", "application/json");
    for (const auto& [name, value] : extra)
        request.setHeader(name, value);
    request.body = body;
    try {
        return HttpClient::send(request);
    } catch (const NetworkError& error) {
        // User info is removed so that a password written into the project address does not end up
        // in the message.
        fail(QStringLiteral("프로젝트에 연결할 수 없습니다 (%1): %2")
                 .arg(account.project.toString(QUrl::RemoveUserInfo), QString::fromUtf8(error.what())));
    }
}

// What a refusal says of itself: the auth interface's msg or error_description, the REST
// interface's message; the status when it says nothing.
QString refusalText(const HttpResponse& response)
{
    // A body that is not a JSON object parses to an empty one, so an HTML page sent with status
    // 502 ends up as "HTTP 502".
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    for (const char* key : {"msg", "error_description", "message", "error"})
        if (const QString text = body.value(QLatin1String(key)).toString(); !text.isEmpty())
            return text;
    return QStringLiteral("HTTP %1").arg(response.status);
}

QString refusalCode(const HttpResponse& response)
{
    // The fallback applies when error_code is not a string. A numeric code is not a string either,
    // so {"code":422} alone gives an empty result and no named case matches.
    const QJsonObject body = QJsonDocument::fromJson(response.body).object();
    return body.value(QStringLiteral("error_code")).toString(body.value(QStringLiteral("code")).toString());
}

QString createIdentity(const HostedAdministrator& account)
{
    const QJsonObject body{
        {QStringLiteral("email"), account.email},
        {QStringLiteral("password"), account.password},
        {QStringLiteral("email_confirm"), true},
        {QStringLiteral("user_metadata"), QJsonObject{{QStringLiteral("display_name"), account.displayName}}}};
    const HttpResponse response = send(account, "POST", QStringLiteral("/auth/v1/admin/users"),
                                       QJsonDocument(body).toJson(QJsonDocument::Compact));
    // Tested before the error codes because these statuses concern the key, not the account being
    // made.
    if (response.status == 401 || response.status == 403)
        fail(QStringLiteral("service-role 키가 이 프로젝트의 것이 아닙니다 (HTTP %1).").arg(response.status));
    const QString code = refusalCode(response);
    if (code == QLatin1String("email_exists") || code == QLatin1String("user_already_exists"))
        fail(QStringLiteral("이미 등록된 아이디입니다: %1").arg(account.email));
    if (code == QLatin1String("weak_password"))
        fail(QStringLiteral("비밀번호는 6자 이상이어야 합니다"));
    if (!response.ok())
        fail(QStringLiteral("계정을 만들 수 없습니다: %1").arg(refusalText(response)));
    // The id is needed twice later: as the key of the profile row and in the path that deletes the
    // identity.
    const QString id = QJsonDocument::fromJson(response.body).object().value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        fail(QStringLiteral("계정을 만들 수 없습니다: 프로젝트가 계정 id를 알려주지 않았습니다."));
    return id;
}

// The row the hosted sign-up trigger may already have made (as a worker) becomes the
// administrator's; without one it is made.
void writeProfile(const HostedAdministrator& account, const QString& id)
{
    const QJsonObject row{{QStringLiteral("id"), id},
                          {QStringLiteral("email"), account.email.toLower()},
                          {QStringLiteral("display_name"), account.displayName},
                          {QStringLiteral("role"), QStringLiteral("admin")},
                          {QStringLiteral("is_active"), true},
                          {QStringLiteral("ai_test_enabled"), true},
                          {QStringLiteral("ai_settings_enabled"), true}};
    // merge-duplicates turns the insert into an update when the row exists; return=representation
    // sends the stored row back, which the check below depends on.
    const HttpResponse response = send(account, "POST", QStringLiteral("/rest/v1/profiles"),
                                       QJsonDocument(QJsonArray{row}).toJson(QJsonDocument::Compact),
                                       {{"Prefer", "resolution=merge-duplicates,return=representation"}});
    // A success status is not enough: an empty array, or a row whose role is still "worker",
    // counts as failure.
    const QJsonArray written = QJsonDocument::fromJson(response.body).array();
    if (response.ok() && written.size() == 1
        && written.first().toObject().value(QStringLiteral("role")).toString() == QLatin1String("admin"))
        return;
    const QString why = response.ok() ? QStringLiteral("프로필이 저장되지 않았습니다") : refusalText(response);
    // No identity without its profile: the same e-mail can be tried again.
    send(account, "DELETE", QStringLiteral("/auth/v1/admin/users/") + id);
    fail(QStringLiteral("프로필을 만들 수 없습니다: %1").arg(why));
}

} // namespace

QByteArray readServiceKeyFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("service-role 키 파일을 열 수 없습니다: %1").arg(path));
    // The key passes every access rule of the project: a file others may read is refused.
    const QFile::Permissions others = QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther;
    // One matching bit is enough: mode 0640 is refused for group read and 0620 for group write,
    // while 0600 passes.
    if (QFileInfo(path).permissions() & others)
        fail(QStringLiteral("service-role 키 파일을 다른 사용자도 읽을 수 있습니다. chmod 600 %1 후 다시 실행하세요.")
                 .arg(path));
    const QByteArray key = file.readAll().trimmed();
    // Trimming has already dropped a final newline, so "abc\n" is accepted as "abc", but
    // "abc\ndef" still holds a line break and is refused.
    if (key.isEmpty() || key.contains('\n'))
        fail(QStringLiteral("service-role 키 파일에 키 한 줄만 있어야 합니다: %1").arg(path));
    return key;
}

QString createHostedAdministrator(const HostedAdministrator& account)
{
    const QString scheme = account.project.scheme();
    if (!account.project.isValid() || account.project.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        fail(QStringLiteral("프로젝트 주소가 올바르지 않습니다: %1")
                 .arg(account.project.toString(QUrl::RemoveUserInfo)));
    if (account.email.trimmed().isEmpty() || account.displayName.trimmed().isEmpty())
        fail(QStringLiteral("아이디와 이름을 입력해주세요"));
    // Five characters fail here without a request; a longer password can still be refused by the
    // project as weak_password.
    if (account.password.size() < 6)
        fail(QStringLiteral("비밀번호는 6자 이상이어야 합니다"));
    const QString id = createIdentity(account);
    writeProfile(account, id);
    return id;
}

} // namespace veltaro::admin
