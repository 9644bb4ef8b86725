/*
 * Plays a REST and storage server inside the test process. A request is recorded, may be failed by
 * the test's predicate, and is otherwise routed by its path to handlers that read and change
 * tables and buckets held in memory. One mutex guards all of that state, and the accessors for
 * tests take it too and return copies. ScopedMemoryBackend gives the same instance to the backend
 * client and to the HTTP client's local origin, so a file uploaded through one can be downloaded
 * through the other.
 */
#pragma once

#include "platform/backend/backend_client.h"
#include "platform/http/http_client.h"
#include "platform/http/http_types.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <mutex>

namespace veltaro::test {

// A small in-memory stand-in for the hosted project: REST tables (eq / neq / is.null
// filters, order, limit, insert, upsert on a conflict target, update, delete) and public
// storage buckets, served at `origin`. Requests can be made to fail.
class MemoryBackend final : public HttpTransport {
public:
    static inline const QUrl origin{QStringLiteral("https://memory.veltaro.test")};
    using FailWhen = std::function<bool(const HttpRequest&)>;

    HttpResponse send(const HttpRequest& request) override
    {
        // Held until the answer is built. The private handlers rely on it and take no lock
        // themselves, and neither they nor the failWhen predicate may call a public accessor such
        // as rows(), because std::mutex is not recursive.
        std::lock_guard lock(mutex_);
        // Recorded before the failure check, so a test also sees the requests that were made to
        // fail.
        requests_.append(request);
        // A failed request returns before a table or bucket is touched, so a failed write leaves
        // the data as it was.
        if (failWhen_ && failWhen_(request))
            return {500, {}, R"({"message":"서버 오류","code":"XX000"})"};
        const QString path = request.url.path();
        // The prefix is 9 characters long, so "/rest/v1/hazards" leaves "hazards"; the storage
        // prefix below is 19 and leaves the bucket and key.
        if (path.startsWith(QStringLiteral("/rest/v1/")))
            return rest(request, path.mid(9));
        if (path.startsWith(QStringLiteral("/storage/v1/object/")))
            return storage(request, path.mid(19));
        return {404, {}, "{}"};
    }

    void failWhen(FailWhen predicate)
    {
        std::lock_guard lock(mutex_);
        failWhen_ = std::move(predicate);
    }
    QJsonArray rows(const QString& table) const
    {
        std::lock_guard lock(mutex_);
        return tables_.value(table);
    }
    // Replaces the whole table and takes the rows as given; unlike an insert, it adds no ids.
    void setRows(const QString& table, const QJsonArray& rows)
    {
        std::lock_guard lock(mutex_);
        tables_.insert(table, rows);
    }
    QMap<QString, QByteArray> objects(const QString& bucket) const
    {
        std::lock_guard lock(mutex_);
        return buckets_.value(bucket);
    }
    // Overwrites an existing object without the x-upsert header that an upload needs.
    void putObject(const QString& bucket, const QString& key, const QByteArray& bytes)
    {
        std::lock_guard lock(mutex_);
        buckets_[bucket].insert(key, bytes);
    }
    QList<HttpRequest> requests() const
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    static bool isStorage(const HttpRequest& r) { return r.url.path().startsWith(QStringLiteral("/storage/")); }
    static bool isTable(const HttpRequest& r, const QString& table)
    {
        return r.url.path() == QStringLiteral("/rest/v1/") + table;
    }

private:
    using Row = QJsonObject;

    static bool matches(const Row& row, const QUrlQuery& query)
    {
        for (const auto& [key, raw] : query.queryItems(QUrl::FullyDecoded)) {
            if (key == u"select" || key == u"order" || key == u"limit" || key == u"on_conflict" || key == u"offset")
                continue;
            // A column that the row lacks reads as undefined and is treated like null below, since
            // a row holds only the fields it was given.
            const QJsonValue value = row.value(key);
            // Filters arrive as text, so a number is written out before the comparison: a stored
            // 12 matches "eq.12".
            const QString text = value.isDouble() ? QString::number(value.toDouble()) : value.toString();
            if (raw == u"is.null") {
                if (!value.isNull() && !value.isUndefined())
                    return false;
            } else if (raw.startsWith(u"eq.")) {
                // Null turns into an empty string above, so without this check "eq." with nothing
                // after it would match a null column.
                if (value.isNull() || value.isUndefined() || text != raw.mid(3))
                    return false;
            } else if (raw.startsWith(u"neq.")) {
                if (!value.isNull() && !value.isUndefined() && text == raw.mid(4))
                    return false;
            }
        }
        return true;
    }

    static void sortRows(QList<Row>& rows, const QString& order)
    {
        if (order.isEmpty())
            return;
        // Only the first sort term counts: "log_date.desc,id.asc" sorts by log_date, descending.
        const QStringList parts = order.split(QLatin1Char(',')).first().split(QLatin1Char('.'));
        const QString column = parts.value(0);
        const bool descending = parts.value(1) == u"desc";
        // A stable sort keeps rows with equal keys in the order they were stored. Two numbers
        // compare by value, so 9 comes before 10; other pairs compare as text.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            const QJsonValue va = a.value(column), vb = b.value(column);
            if (va.isDouble() && vb.isDouble())
                return descending ? va.toDouble() > vb.toDouble() : va.toDouble() < vb.toDouble();
            return descending ? va.toString() > vb.toString() : va.toString() < vb.toString();
        });
    }

    static HttpResponse json(const QJsonArray& rows, int status = 200)
    {
        return {status, {{"Content-Type", "application/json"}}, QJsonDocument(rows).toJson(QJsonDocument::Compact)};
    }

    HttpResponse rest(const HttpRequest& request, const QString& table)
    {
        const QUrlQuery query(request.url);
        // Creates an empty table on first use. The reference lets an insert or update change the
        // stored rows in place.
        QJsonArray& stored = tables_[table];
        const bool represent = request.header("Prefer").contains("return=representation");
        if (request.method == "GET") {
            QList<Row> found;
            for (const QJsonValue& v : std::as_const(stored))
                if (matches(v.toObject(), query))
                    found.append(v.toObject());
            sortRows(found, query.queryItemValue(QStringLiteral("order"), QUrl::FullyDecoded));
            // Cut after sorting, so "log_date.desc" with a limit of 1 gives the latest row and not
            // the first one stored.
            if (query.hasQueryItem(QStringLiteral("limit")))
                found = found.mid(0, query.queryItemValue(QStringLiteral("limit"), QUrl::FullyDecoded).toInt());
            QJsonArray out;
            for (const Row& r : found)
                out.append(r);
            return json(out);
        }
        if (request.method == "POST")
            return insert(request, stored, query, represent);
        // Methods other than GET and POST end up here. A row that does not match goes to kept; a
        // matching one goes to changed, and back into kept only for PATCH, so a DELETE drops it.
        // Without a filter the whole table matches.
        QJsonArray changed;
        QJsonArray kept;
        const Row values = QJsonDocument::fromJson(request.body).object();
        for (const QJsonValue& v : std::as_const(stored)) {
            Row row = v.toObject();
            if (!matches(row, query)) {
                kept.append(row);
                continue;
            }
            if (request.method == "PATCH") {
                for (auto it = values.begin(); it != values.end(); ++it)
                    row.insert(it.key(), it.value());
                kept.append(row);
            }
            changed.append(row);
        }
        stored = kept;
        return json(represent ? changed : QJsonArray());
    }

    HttpResponse insert(const HttpRequest& request, QJsonArray& stored, const QUrlQuery& query, bool represent)
    {
        const QJsonDocument body = QJsonDocument::fromJson(request.body);
        // A single object is wrapped in an array, so both shapes of body go through the same loop.
        const QJsonArray incoming = body.isArray() ? body.array() : QJsonArray{body.object()};
        const QStringList conflict = query.queryItemValue(QStringLiteral("on_conflict"), QUrl::FullyDecoded).split(QLatin1Char(','), Qt::SkipEmptyParts);
        QJsonArray written;
        for (const QJsonValue& v : incoming) {
            Row row = v.toObject();
            qsizetype existing = -1;
            // Without a conflict target the loop does not run and the row is inserted. The isEmpty
            // check is needed because all_of is true for an empty list and would match any stored
            // row.
            for (qsizetype i = 0; i < stored.size() && !conflict.isEmpty(); ++i) {
                const Row old = stored[i].toObject();
                if (std::all_of(conflict.cbegin(), conflict.cend(), [&](const QString& c) { return old.value(c) == row.value(c); }))
                    existing = i;
            }
            if (existing >= 0) {
                // Fields that were sent replace the stored ones and the rest stay: {id: id-1, a:
                // 1, b: 2} met by {a: 1, b: 3} on a becomes {id: id-1, a: 1, b: 3}.
                Row merged = stored[existing].toObject();
                for (auto it = row.begin(); it != row.end(); ++it)
                    merged.insert(it.key(), it.value());
                stored[existing] = merged;
                written.append(merged);
            } else {
                // An id sent by the client is kept. Generated ones run id-1, id-2 and so on across
                // all tables, not per table.
                if (!row.contains(QStringLiteral("id")))
                    row.insert(QStringLiteral("id"), QStringLiteral("id-%1").arg(++nextId_));
                stored.append(row);
                written.append(row);
            }
        }
        return json(represent ? written : QJsonArray(), 201);
    }

    HttpResponse storage(const HttpRequest& request, const QString& rest)
    {
        if (request.method == "GET" && rest.startsWith(QStringLiteral("public/"))) {
            // For "public/qr-files/held/1.bin" the bucket is "qr-files" and the key "held/1.bin";
            // section without an end takes the rest, so slashes in a key survive.
            const QString bucketAndKey = rest.mid(7);
            const QString bucket = bucketAndKey.section(QLatin1Char('/'), 0, 0);
            const QString key = bucketAndKey.section(QLatin1Char('/'), 1);
            if (!buckets_[bucket].contains(key))
                return {400, {}, R"({"error":"not_found","message":"Object not found"})"};
            return {200, {}, buckets_[bucket].value(key)};
        }
        const QString bucket = rest.section(QLatin1Char('/'), 0, 0);
        // The keys come in the body's prefixes list but are matched in full. A key that is not
        // stored is left out of the answer, which still has status 200.
        if (request.method == "DELETE") {
            QJsonArray removed;
            for (const QJsonValue& key : QJsonDocument::fromJson(request.body).object().value(QStringLiteral("prefixes")).toArray())
                if (buckets_[bucket].remove(key.toString()) > 0)
                    removed.append(QJsonObject{{QStringLiteral("name"), key.toString()}});
            return json(removed);
        }
        const QString key = rest.section(QLatin1Char('/'), 1);
        // An upload over an existing key needs "x-upsert: true". Otherwise the old bytes stay and
        // the status is 400, with 409 only in the body.
        if (buckets_[bucket].contains(key) && request.header("x-upsert") != "true")
            return {400, {}, R"({"error":"Duplicate","message":"The resource already exists","statusCode":"409"})"};
        buckets_[bucket].insert(key, request.body);
        return {200, {}, QJsonDocument(QJsonObject{{QStringLiteral("Key"), bucket + QLatin1Char('/') + key}}).toJson()};
    }

    // Mutable so that the const accessors can lock it.
    mutable std::mutex mutex_;
    QMap<QString, QJsonArray> tables_;
    QMap<QString, QMap<QString, QByteArray>> buckets_;
    QList<HttpRequest> requests_;
    FailWhen failWhen_;
    int nextId_ = 0;
};

// Points Backend::client() and public-URL downloads at a fresh MemoryBackend for one test.
class ScopedMemoryBackend {
public:
    ScopedMemoryBackend() : backend_(std::make_shared<MemoryBackend>())
    {
        Backend::initialize(std::make_shared<BackendClient>(MemoryBackend::origin, QStringLiteral("anon"), backend_, QString()));
        HttpClient::registerLocalOrigin(MemoryBackend::origin, backend_);
    }
    ~ScopedMemoryBackend()
    {
        // Both registrations are global, so they are undone in reverse order; otherwise the next
        // test could still reach this one's data.
        HttpClient::unregisterLocalOrigin(MemoryBackend::origin);
        Backend::initialize(nullptr);
    }
    MemoryBackend* operator->() const { return backend_.get(); }
    MemoryBackend& operator*() { return *backend_; }

private:
    std::shared_ptr<MemoryBackend> backend_;
};

} // namespace veltaro::test
