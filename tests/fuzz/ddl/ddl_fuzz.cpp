// Migrations are stored text the embedded project reads at every start: whatever a file
// holds, the reader answers a schema or DdlError, never a crash.
#include "platform/embedded/ddl_parser.h"

#include <cstddef>
#include <cstdint>

using namespace veltaro::embedded;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    Schema schema;
    QByteArrayList ddl;
    try {
        DdlParser::apply(sql, QStringLiteral("fuzz.sql"), schema, &ddl);
    } catch (const DdlError&) {
    }
    return 0;
}
