/*
 * Reads and edits rows of the profiles table directly, while creating an account and resetting a
 * password go through server functions. Creating an account has two stages: the function call,
 * whose failure reaches the caller, then follow-up writes that look the new profile up by e-mail
 * and only log a failure. createSiteManager saves a site ahead of those stages and removes it
 * again if the account cannot be made. Deletion only stamps deleted_at, and the queries for live
 * profiles filter on that column.
 */
#include "services/admin/user_admin_service.h"

#include "models/accounts/profile.h"
#include "models/kit/json_fields.h"
#include "models/sites/site.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "platform/backend/functions_client.h"
#include "platform/clock/clock.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_service.h"

#include <QDebug>
#include <QJsonArray>
#include <QJsonDocument>

namespace veltaro {

namespace {
const QString profiles = QStringLiteral("profiles");

// An absent value becomes an explicit JSON null, so its key stays in the object; an empty string
// stays an empty string.
QJsonValue orNull(const std::optional<QString>& value) { return value ? QJsonValue(*value) : QJsonValue(); }

// One JSON value written on its own ("x", 5, null, {...}).
QByteArray compactJson(const QJsonValue& value)
{
    // QJsonDocument takes only an array or object at its root, so the value is wrapped in an array
    // and the brackets are cut off: 5 is written as [5], mid(1) leaves 5], chopped(1) leaves 5.
    return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
}

// A JSON value as text: a string as it is, anything else as compact JSON.
QString jsonText(const QJsonValue& value)
{
    return value.isString() ? value.toString() : QString::fromUtf8(compactJson(value));
}

// Shared by account creation and password reset. Only a FunctionsError without a reported error
// gets a new text; exceptions of other types pass through untouched.
void invokeAccountFunction(const QString& name, const QJsonObject& body, const QString& fallback)
{
    try {
        Backend::client().functions().invoke(name, body);
    } catch (const FunctionsError& failure) {
        if (failure.isReportedError())
            throw; // already the "error" of the reply, as text
        // Status and details are carried over because refusedField later reads the "field" entry
        // from the details.
        throw FunctionsError(UserAdminService::functionFailureText(failure, fallback), failure.httpStatus(),
                             failure.details());
    }
}

// The newest live profile of an account just made. The sign-in service keeps e-mails in
// small letters, so the typed form and the small one are both looked for.
std::optional<QString> newestLiveProfileId(const QString& email)
{
    // E-mail alone can match several rows, so deleted ones are skipped and the newest is taken. If
    // the typed form is already in small letters, both entries are the same and the match is
    // unaffected.
    const QJsonArray rows = Backend::client()
                                .from(profiles)
                                .select(QStringLiteral("id"))
                                .in_(QStringLiteral("email"), {email, email.toLower()})
                                .isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("created_at"), false)
                                .limit(1)
                                .execute();
    // With no matching profile, writeQuietly writes nothing and logs nothing.
    if (rows.isEmpty())
        return std::nullopt;
    return json::text(rows.first().toObject(), "id");
}

// The writes after the account exists: a failure leaves the account as the server made it.
void writeQuietly(const char* step, const QString& email, const QJsonObject& values)
{
    try {
        if (const std::optional<QString> id = newestLiveProfileId(email))
            RowWrites::update(profiles, *id, values);
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("UserAdminService.%1 실패:").arg(QLatin1String(step)) << e.what();
    }
}

// Treats an empty string like an absent value, so an empty site id is never written as an id.
bool hasText(const std::optional<QString>& value) { return value && !value->isEmpty(); }
} // namespace

QList<Profile> UserAdminService::listUsers()
{
    // A failed read reaches the caller here, unlike in listSiteNames.
    const QJsonArray rows = Backend::client()
                                .from(profiles)
                                .select(QStringLiteral("*"))
                                .isNull(QStringLiteral("deleted_at"))
                                .order(QStringLiteral("created_at"), false)
                                .execute();
    QList<Profile> users;
    users.reserve(rows.size());
    for (const QJsonValue& row : rows)
        users.append(Profile::fromJson(row.toObject()));
    return users;
}

// Names are treated as optional: a failure is logged and yields an empty map instead of an
// exception.
QHash<QString, QString> UserAdminService::listSiteNames()
{
    QHash<QString, QString> names;
    try {
        const QJsonArray rows =
            Backend::client().from(QStringLiteral("sites")).select(QStringLiteral("id, name")).execute();
        for (const QJsonValue& value : rows) {
            const QJsonObject row = value.toObject();
            names.insert(json::text(row, "id"), json::text(row, "name"));
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << QStringLiteral("UserAdminService.listSiteNames 실패:") << e.what();
        // Drops names gathered before the failure, so the result is either complete or empty.
        names.clear();
    }
    return names;
}

QJsonObject UserAdminService::createUserBody(const NewAccount& account)
{
    // The site id and the two AI flags are not part of this body; createUser writes them to the
    // profile afterwards.
    const AccountFields& f = account.fields;
    return {{QStringLiteral("email"), account.email},         {QStringLiteral("password"), account.password},
            {QStringLiteral("display_name"), f.displayName},  {QStringLiteral("role"), userRoleWireValue(f.role)},
            {QStringLiteral("phone"), orNull(f.phone)},       {QStringLiteral("job_grade"), orNull(f.jobGrade)},
            {QStringLiteral("job_title"), orNull(f.jobTitle)}};
}

QString UserAdminService::functionFailureText(const FunctionsError& failure, const QString& fallback)
{
    // Tries the "error" entry first, then the whole details, then the fallback. Details
    // {"error":{"code":5}} give {"code":5}; {"error":null} has no usable entry and is returned
    // whole as text; null details give the fallback.
    const QJsonValue details = failure.details();
    if (details.isObject()) {
        const QJsonValue error = details.toObject().value(QStringLiteral("error"));
        if (!error.isNull() && !error.isUndefined())
            return jsonText(error);
    }
    if (!details.isNull() && !details.isUndefined())
        return jsonText(details);
    return fallback;
}

QString UserAdminService::refusedField(const std::exception_ptr& error)
{
    // Rethrowing is the way to learn the type behind an exception_ptr. A null pointer, another
    // exception type, or details without a string "field" all end in an empty string.
    try {
        if (error)
            std::rethrow_exception(error);
    } catch (const FunctionsError& failure) {
        return failure.details().toObject().value(QStringLiteral("field")).toString();
    } catch (...) {
    }
    return {};
}

void UserAdminService::createSiteManager(NewAccount account, const QString& siteName)
{
    // The site has to exist first, since its id goes into the account's fields. If this save
    // throws, no account is attempted and there is nothing to undo.
    const QString siteId = SiteService::save(SiteSaveArgs{.name = siteName}).id;
    account.fields.siteId = siteId;
    try {
        createUser(account);
    } catch (...) {
        // The cleanup has its own try so that its failure is logged and does not replace the error
        // that made the account fail.
        try {
            Backend::client().from(QStringLiteral("sites")).remove().eq(QStringLiteral("id"), siteId).execute();
            SiteService::revision().bump();
        } catch (const std::exception& e) {
            qDebug().noquote() << QStringLiteral("UserAdminService.createSiteManager: 현장 정리 실패:") << e.what();
        }
        // The inner handler has ended by now, so this rethrows createUser's original exception.
        throw;
    }
}

void UserAdminService::createUser(const NewAccount& account)
{
    // A failure throws here, before any profile is touched or the revision moves.
    invokeAccountFunction(QStringLiteral("create-user"), createUserBody(account), QStringLiteral("계정 생성 실패"));
    const AccountFields& f = account.fields;
    // The site and the flags are separate writes, so losing one does not stop the other. If either
    // flag is off, both are written: test off and settings on sends false and true.
    if (hasText(f.siteId))
        writeQuietly("_attachAffiliation", account.email, {{QStringLiteral("site_id"), *f.siteId}});
    // A new account starts with both tabs shown.
    if (!f.aiTestEnabled || !f.aiSettingsEnabled)
        writeQuietly("_setAiFlagsByEmail", account.email,
                     {{QStringLiteral("ai_test_enabled"), f.aiTestEnabled},
                      {QStringLiteral("ai_settings_enabled"), f.aiSettingsEnabled}});
    // Reached even when a follow-up write failed, because the account exists by then and lists
    // need to show it.
    revision().bump();
}

RevisionCounter& UserAdminService::revision() { return RevisionCounter::shared<UserAdminService>(); }

void UserAdminService::updateUser(const QString& profileId, const AccountFields& f)
{
    // Overwrites all eight columns, so the caller must pass the complete set of fields, not just
    // the changed ones. An absent phone, grade or title becomes null, and so does an absent or
    // empty site id.
    RowWrites::update(profiles, profileId,
                      {{QStringLiteral("display_name"), f.displayName},
                       {QStringLiteral("role"), userRoleWireValue(f.role)},
                       {QStringLiteral("phone"), orNull(f.phone)},
                       {QStringLiteral("job_grade"), orNull(f.jobGrade)},
                       {QStringLiteral("job_title"), orNull(f.jobTitle)},
                       {QStringLiteral("site_id"), hasText(f.siteId) ? QJsonValue(*f.siteId) : QJsonValue()},
                       {QStringLiteral("ai_test_enabled"), f.aiTestEnabled},
                       {QStringLiteral("ai_settings_enabled"), f.aiSettingsEnabled}});
    revision().bump();
}

void UserAdminService::resetPassword(const QString& profileId, const QString& newPassword)
{
    // The profile's id is sent under the key user_id.
    const QJsonObject body{{QStringLiteral("user_id"), profileId}, {QStringLiteral("new_password"), newPassword}};
    invokeAccountFunction(QStringLiteral("reset-password"), body, QStringLiteral("비밀번호 초기화 실패"));
}

void UserAdminService::softDelete(const QString& profileId)
{
    // Converting to UTC makes the text end in Z, so the instant is unambiguous: 09:00 at +09:00 is
    // stored as 00:00:00.000Z. Once stamped, the row drops out of listUsers and is passed over by
    // newestLiveProfileId, even if a new account uses the same e-mail.
    const QString utc = Clock::instance().now().toUTC().toString(Qt::ISODateWithMs);
    RowWrites::update(profiles, profileId, {{QStringLiteral("deleted_at"), utc}});
}

void UserAdminService::setActive(const QString& profileId, bool active)
{
    // An inactive profile still appears in listUsers, which filters on deleted_at alone.
    RowWrites::update(profiles, profileId, {{QStringLiteral("is_active"), active}});
}

void UserAdminService::setAiSettingsEnabled(const QString& profileId, bool enabled)
{
    // Sends this one column, so the other switch and the remaining fields keep their stored
    // values, whereas updateUser replaces them together.
    RowWrites::update(profiles, profileId, {{QStringLiteral("ai_settings_enabled"), enabled}});
}

void UserAdminService::setAiTestEnabled(const QString& profileId, bool enabled)
{
    RowWrites::update(profiles, profileId, {{QStringLiteral("ai_test_enabled"), enabled}});
}

} // namespace veltaro
