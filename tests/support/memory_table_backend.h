/*
 * Plays a REST project inside the process, keeping table rows and uploaded bytes in maps under one
 * mutex. Requests reach answer() through the fake transport: it serves public objects first, then
 * lets a test make writes fail, and only then stores uploads or reads, inserts and patches rows.
 * Tests seed and inspect the same maps through the public methods, so what a screen wrote can be
 * checked without another request.
 */
#pragma once

#include "platform/backend/backend_client.h"
#include "platform/http/http_client.h"
#include "support/fake_http_transport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QMutex>
#include <QUrlQuery>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace veltaro::test {

// A small in-memory stand-in for the REST tables and storage of a project, enough for
// screens that list, insert, patch and upload: top-level eq / in / is.null filters,
// newest rows first, public URLs served back. Installed as the backend client and as
// the local origin of its base URL (so stored images load) for the scope of a test.
class MemoryTableBackend {
public:
    static inline const QUrl base{QStringLiteral("https://memory.example")};

    MemoryTableBackend()
    {
        transport->onRequest([this](const HttpRequest& r) { return answer(r); });
        HttpClient::registerLocalOrigin(base, transport);
        Backend::initialize(std::make_shared<BackendClient>(base, QStringLiteral("anon"), transport, QString()));
    }
    ~MemoryTableBackend()
    {
        // Both registrations are process-wide, so with two instances alive, whichever is destroyed
        // first would clear the client for the other.
        Backend::initialize(nullptr);
        HttpClient::unregisterLocalOrigin(base);
    }

    std::shared_ptr<FakeHttpTransport> transport = std::make_shared<FakeHttpTransport>();
    std::atomic<int> failWrites{0};  // the next n writes answer 500
    // Writes this refuses answer 500 (set before the requests start).
    std::function<bool(const HttpRequest&)> refuse;

    void insertRow(const QString& table, QJsonObject row)
    {
        QMutexLocker lock(&mutex_);
        // The counter moves only for rows without an id and is shared by the tables: two such rows
        // may become sites-1 and photos-2.
        if (!row.contains("id"))
            row.insert("id", QStringLiteral("%1-%2").arg(table).arg(++nextId_));
        // Seconds are the counter modulo 60: 7 gives 00:00:07, while 61 wraps to 00:00:01.
        if (!row.contains("created_at"))
            row.insert("created_at", QStringLiteral("2025-01-01T00:00:%1").arg(nextId_ % 60, 2, 10, QLatin1Char('0')));
        // Position alone puts the newest row first, since answer() does not sort by `order`.
        tables_[table].prepend(row);
    }
    void removeRow(const QString& table, const QString& id)
    {
        QMutexLocker lock(&mutex_);
        QList<QJsonObject>& list = tables_[table];
        list.erase(std::remove_if(list.begin(), list.end(), [&](const QJsonObject& r) { return r.value("id").toString() == id; }),
                   list.end());
    }
    QList<QJsonObject> rows(const QString& table) const
    {
        QMutexLocker lock(&mutex_);
        return tables_.value(table);
    }
    QJsonObject row(const QString& table, const QString& id) const
    {
        // rows() locks and returns a copy; holding mutex_ here as well would deadlock, as QMutex
        // is not recursive.
        for (const QJsonObject& r : rows(table))
            if (r.value("id").toString() == id)
                return r;
        return {};
    }
    QByteArray object(const QString& bucketAndKey) const
    {
        QMutexLocker lock(&mutex_);
        return objects_.value(bucketAndKey);
    }
    int objectCount() const
    {
        QMutexLocker lock(&mutex_);
        return static_cast<int>(objects_.size());
    }

private:
    static HttpResponse json(int status, const QJsonValue& value)
    {
        const QByteArray body = value.isArray() ? QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact)
                                                : QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
        return {status, {{"content-type", "application/json"}}, body};
    }

    // A row stays unless some filter rejects it; an operator not handled below, such as gt.,
    // rejects nothing.
    static bool matches(const QJsonObject& row, const QUrlQuery& query)
    {
        for (const auto& [key, rawValue] : query.queryItems(QUrl::FullyDecoded)) {
            if (key == "select" || key == "order" || key == "or" || key == "limit" || key == "offset")
                continue;
            const QJsonValue v = row.value(key);
            // A column the row lacks counts as null.
            if (rawValue == "is.null") {
                if (!v.isNull() && !v.isUndefined())
                    return false;
            } else if (rawValue.startsWith("eq.")) {
                // Compared as text, so a JSON number 5 matches eq.5 and true matches eq.true.
                if (v.toVariant().toString() != rawValue.mid(3))
                    return false;
            } else if (rawValue.startsWith("in.(")) {
                // Drops the 4 leading characters and the closing bracket: in.(a,b) has 8
                // characters, so 3 are taken, giving a and b.
                const QStringList options = rawValue.mid(4, rawValue.size() - 5).split(',');
                if (!options.contains(v.toVariant().toString()))
                    return false;
            }
        }
        return true;
    }

    HttpResponse answer(const HttpRequest& r)
    {
        const QString path = r.url.path();
        if (path.startsWith("/storage/v1/object/public/") && r.method == "GET") {
            // object() takes the lock itself, so this must run before answer() does. An object
            // stored with no bytes answers 404 like an absent one.
            const QByteArray bytes = object(path.mid(QStringLiteral("/storage/v1/object/public/").size()));
            return bytes.isEmpty() ? HttpResponse{404, {}, "not found"} : HttpResponse{200, {}, bytes};
        }
        // Asked before the countdown, so a write turned down here does not use up one of
        // failWrites.
        if (r.method != "GET" && refuse && refuse(r))
            return json(500, QJsonObject{{"message", "쓰기 거부"}});
        if (r.method != "GET" && failWrites.load() > 0) {
            --failWrites;
            return json(500, QJsonObject{{"message", "쓰기 거부"}});
        }
        if (path.startsWith("/storage/v1/object/") && r.method == "POST") {
            QMutexLocker lock(&mutex_);
            // The key keeps its bucket, as the public GET expects: photos/a.png posted under
            // /storage/v1/object/ is read back under /storage/v1/object/public/. A repeated upload
            // replaces the bytes.
            const QString key = path.mid(QStringLiteral("/storage/v1/object/").size());
            objects_.insert(key, r.body);
            return json(200, QJsonObject{{"Key", key}});
        }
        if (!path.startsWith("/rest/v1/"))
            return {404, {}, "{}"};
        const QString table = path.mid(QStringLiteral("/rest/v1/").size());
        const QUrlQuery query(r.url);
        // Held to the end, because `list` refers into tables_.
        QMutexLocker lock(&mutex_);
        QList<QJsonObject>& list = tables_[table];
        if (r.method == "GET") {
            QJsonArray out;
            for (const QJsonObject& row : list)
                if (matches(row, query))
                    out.append(row);
            return json(200, out);
        }
        if (r.method == "POST") {
            QJsonObject row = QJsonDocument::fromJson(r.body).object();
            // Unlike insertRow(), this overwrites an id or created_at sent by the caller.
            row.insert("id", QStringLiteral("%1-%2").arg(table).arg(++nextId_));
            row.insert("created_at", QStringLiteral("2025-06-01T00:00:%1").arg(nextId_ % 60, 2, 10, QLatin1Char('0')));
            list.prepend(row);
            return json(201, QJsonArray{row});
        }
        if (r.method == "PATCH") {
            const QJsonObject values = QJsonDocument::fromJson(r.body).object();
            QJsonArray changed;
            for (QJsonObject& row : list) {
                if (!matches(row, query))
                    continue;
                // Columns missing from the body keep their values. The filter has already run, so
                // a row whose filtered column changes here is still returned.
                for (auto it = values.begin(); it != values.end(); ++it)
                    row.insert(it.key(), it.value());
                changed.append(row);
            }
            return json(200, changed);
        }
        return {405, {}, "{}"};
    }

    mutable QMutex mutex_;
    int nextId_ = 0;
    QMap<QString, QList<QJsonObject>> tables_;
    QMap<QString, QByteArray> objects_;
};

} // namespace veltaro::test
