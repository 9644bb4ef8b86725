#pragma once

#include "platform/embedded/schema.h"

#include <QJsonValue>
#include <QVariant>

namespace veltaro::embedded {

// Turns values from requests into the form a column stores, and back.
// Bad input throws RestError 400 with the database's error code (22P02, 22003, 22007).
class ValueCodec {
public:
    // A JSON body value; null gives an invalid QVariant (SQL NULL).
    static QVariant fromJson(const Column& column, const QJsonValue& value);
    // A filter operand as it appears in the URL.
    static QVariant fromText(const Column& column, const QString& text);
    // The stored form of a default, computed at insert time for the account `userId`.
    static QVariant defaultFor(const Column& column, const QString& userId = {});

    static QString nowTimestamp();
    static QString normalizeTimestamp(const QString& text, bool* ok);
};

} // namespace veltaro::embedded
