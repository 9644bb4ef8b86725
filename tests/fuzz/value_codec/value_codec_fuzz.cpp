// Filter operands and JSON bodies reach the value codec straight from requests.
// The first byte picks the column type, the rest is the value: as URL text, and as a
// JSON body value when it parses. Bad values answer RestError, nothing else.
#include "platform/embedded/rest_error.h"
#include "platform/embedded/value_codec.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cstddef>
#include <cstdint>

using namespace veltaro::embedded;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const ColumnType types[] = {ColumnType::Text,   ColumnType::Uuid,        ColumnType::Integer,
                                       ColumnType::BigInt, ColumnType::Numeric,     ColumnType::Boolean,
                                       ColumnType::Date,   ColumnType::Timestamptz, ColumnType::Jsonb};
    Column column;
    column.name = QStringLiteral("c");
    column.type = types[data[0] % std::size(types)];
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    try {
        ValueCodec::fromText(column, QString::fromUtf8(bytes));
    } catch (const RestError&) {
    }
    const QJsonDocument doc = QJsonDocument::fromJson("[" + bytes + "]");
    if (doc.isArray() && doc.array().size() == 1) {
        try {
            ValueCodec::fromJson(column, doc.array().at(0));
        } catch (const RestError&) {
        }
    }
    bool ok = false;
    ValueCodec::normalizeTimestamp(QString::fromUtf8(bytes), &ok);
    return 0;
}
