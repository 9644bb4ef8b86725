#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/postgrest_query.h"
#include "platform/http/repeat_policy.h"

#include <QString>
#include <QUrl>

#include <memory>

namespace veltaro {

class AuthClient;
class BackendContext;
class FunctionsClient;
class HttpTransport;
class StorageClient;

// The client of one backend project: REST tables, password auth, storage and
// functions over one transport. A sign-in persisted in sessionFilePath by an
// earlier run is restored here; its token is refreshed on first use when it has
// expired (auth().accessToken() does that at once, e.g. off the UI thread at start-up).
// Thread-safe; every call blocks, so screens run them through runAsync.
//
//   auto& db = Backend::client();
//   QJsonArray logs = db.from("tbm_logs").select("*, sites(name)").eq("site_id", siteId)
//                         .isNull("deleted_at").order("work_date", false).execute();
//   QJsonObject row = db.from("sites").insert(site).select().single();
//   db.from("document_archive").upsert(entry, "doc_type,source_doc_id").execute();
//   db.storage().from("documents").upload(key, pdf, "application/pdf", "0", true);
//   db.functions().invoke("create-user", body);
//   db.rpc("replace_children", {{"child_table", "tbm_pairs"}, ...});
class BackendClient {
public:
    BackendClient(QUrl baseUrl, QString anonKey, std::shared_ptr<HttpTransport> transport, QString sessionFilePath);

    PostgrestQuery from(const QString& table) const;
    AuthClient& auth() const;
    StorageClient storage() const;
    FunctionsClient functions() const;
    // Calls a database function (/rest/v1/rpc/<name>) with named arguments and answers its
    // JSON result. It runs in one transaction with the caller's rights; failures throw as
    // table requests do (PostgrestError, NetworkError). `repeat`: Idempotent for a function
    // that puts rows by id, which the network may then send again after a dropped connection.
    QJsonValue rpc(const QString& name, const QJsonObject& args, RepeatPolicy repeat = RepeatPolicy::UnsentOnly) const;

    // Refreshes a restored sign-in whose token has expired, off the calling thread.
    // A failure is only logged: the next request meets it again and reports it.
    void refreshSessionInBackground() const;

    const QUrl& baseUrl() const;
    const QString& anonKey() const;

private:
    std::shared_ptr<BackendContext> context_;
};

} // namespace veltaro
