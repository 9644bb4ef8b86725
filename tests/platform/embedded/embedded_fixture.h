/*
 * Gives each test an embedded project in a temporary directory and helpers that hand requests
 * straight to it. `SetUp` opens the project, creates the administrator and signs in, keeping the
 * tokens for later requests. The request helpers all end in `call`, which builds the request and
 * picks the bearer token, while `toBytes` and `json` convert bodies on the way in and out.
 */
#pragma once

#include "platform/embedded/embedded_project.h"
#include "platform/http/http_types.h"
#include "support/locked_database.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <sqlite3.h>

namespace veltaro::test {

inline const QString kAdminEmail = "admin@veltaro.test";
inline const QString kAdminPassword = "first-admin-pw";

// A fresh embedded project with its first administrator signed in.
class EmbeddedFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The order matters: the account must exist before the sign-in, and `token` stays empty
        // until the sign-in has answered.
        project = open();
        adminId = project->createFirstAdministrator(kAdminEmail, "관리자", kAdminPassword);
        const QJsonObject session = signIn(kAdminEmail, kAdminPassword);
        token = session.value("access_token").toString().toUtf8();
        refreshToken = session.value("refresh_token").toString();
    }

    // Leaves `project` untouched and returns a separate instance on the same directory; the caller
    // owns it and decides whether to replace the current one.
    std::unique_ptr<EmbeddedProject> open(const QString& migrationsDir = {})
    {
        EmbeddedOptions options;
        options.passwordCost = embedded::PasswordCost::Minimal;
        options.migrationsDir = migrationsDir;
        return EmbeddedProject::open(dir.path(), options);
    }

    // The project again, its writes waiting at most `milliseconds` for another process's lock.
    void reopenWithBusyTimeout(int milliseconds)
    {
        EmbeddedOptions options;
        options.passwordCost = embedded::PasswordCost::Minimal;
        options.busyTimeoutMs = milliseconds;
        // Closes the current project before the directory is opened again, so the two never
        // overlap.
        project.reset();
        project = EmbeddedProject::open(dir.path(), options);
    }

    // The program's migrations copied into `folder`, followed by `extra` as a later migration.
    static void writeMigrations(const TempDir& folder, const QByteArray& extra = {})
    {
        // `QFile::copy` refuses to overwrite, so the folder must not already hold these files. A
        // failed `ASSERT_TRUE` leaves only this function; the calling test carries on.
        for (const QString& name : QDir(":/migrations").entryList({"*.sql"}, QDir::Files, QDir::Name))
            ASSERT_TRUE(QFile::copy(":/migrations/" + name, folder.file(name)));
        if (extra.isEmpty())
            return;
        QFile later(folder.file("9999_test.sql"));
        ASSERT_TRUE(later.open(QIODevice::WriteOnly));
        later.write(extra);
    }

    // pathAndQuery is sent as written (already percent-encoded where it matters).
    HttpResponse call(const QByteArray& method, const QByteArray& pathAndQuery, const QByteArray& body = {},
                      const HttpHeaders& headers = {}, const QByteArray& bearer = "<admin>")
    {
        HttpRequest request;
        request.method = method;
        request.url = QUrl::fromEncoded(QByteArray(EmbeddedProject::kOrigin) + pathAndQuery, QUrl::StrictMode);
        request.headers = headers;
        // A default argument cannot name the `token` member, so the marker `<admin>` stands for it
        // and is resolved at call time. An empty bearer sends no Authorization header.
        const QByteArray tokenToSend = bearer == "<admin>" ? token : bearer;
        if (!tokenToSend.isEmpty())
            request.setHeader("Authorization", "Bearer " + tokenToSend);
        request.body = body;
        return project->send(request);
    }

    HttpResponse get(const QByteArray& pathAndQuery, const HttpHeaders& headers = {})
    {
        return call("GET", pathAndQuery, {}, headers);
    }

    HttpResponse post(const QByteArray& pathAndQuery, const QJsonValue& body, const HttpHeaders& headers = {})
    {
        return call("POST", pathAndQuery, toBytes(body), headers);
    }

    QJsonObject signIn(const QString& email, const QString& password)
    {
        // Sends the project's anonymous key, since during `SetUp` there is no administrator token
        // yet.
        const HttpResponse response =
            call("POST", "/auth/v1/token?grant_type=password",
                 toBytes(QJsonObject{{"email", email}, {"password", password}}), {}, project->anonKey());
        // A refused sign-in is recorded but does not stop the test; the values then read from the
        // answer come out empty.
        EXPECT_EQ(response.status, 200) << response.body.constData();
        return json(response).toObject();
    }

    // Inserts rows (keys a row leaves out take their defaults) and answers them as stored.
    QJsonArray insert(const QByteArray& table, const QJsonArray& rows)
    {
        const HttpResponse response =
            post("/rest/v1/" + table, rows, {{"Prefer", "return=representation,missing=default"}});
        EXPECT_EQ(response.status, 201) << response.body.constData();
        return json(response).toArray();
    }

    static QByteArray toBytes(const QJsonValue& value)
    {
        // Anything other than an array is written as an object, so a bare string or number would
        // become `{}`.
        if (value.isArray())
            return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    }

    static QJsonValue json(const HttpResponse& response)
    {
        // A body that does not parse gives an empty object, whose `toArray()` is an empty array;
        // `insert` and `names` then return nothing rather than crash.
        const QJsonDocument doc = QJsonDocument::fromJson(response.body);
        return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
    }

    static QStringList names(const HttpResponse& response, const QString& key = "name")
    {
        QStringList out;
        // A JSON null becomes `<null>`, which keeps it apart from an empty string. A missing key
        // or a value that is not a string comes out as an empty string.
        for (const QJsonValue& row : json(response).toArray())
            out << (row.toObject().value(key).isNull() ? QString("<null>") : row.toObject().value(key).toString());
        return out;
    }

    // Declared before `project` so that it is destroyed after it: the project closes while its
    // directory still exists.
    TempDir dir;
    std::unique_ptr<EmbeddedProject> project;
    QString adminId;
    QByteArray token;
    QString refreshToken;
};

} // namespace veltaro::test
