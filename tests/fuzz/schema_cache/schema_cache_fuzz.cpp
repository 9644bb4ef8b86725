// The schema cache is a file in the data folder: whatever it holds, reading answers a schema
// or nothing, never a crash. Each input is tried as a whole cache (written for the digest
// "d", as the corpus is) and as the schema part behind the cache's checks.
#include "platform/embedded/schema_cache.h"

#include <cstddef>
#include <cstdint>

using namespace veltaro::embedded;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QByteArray key = schemaCacheKey(QByteArrayLiteral("fuzz"));
    readSchemaCache(bytes, QByteArrayLiteral("d"), key);
    readSchemaPayload(bytes);
    return 0;
}
