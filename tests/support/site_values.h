#pragma once

#include "models/sites/site.h"

namespace veltaro::test {

// A site value, never stored: id `id`, name "현장 <id>".
inline Site site(const char* id)
{
    Site s;
    s.id = QString::fromLatin1(id);
    s.name = QStringLiteral("현장 ") + s.id;
    return s;
}

} // namespace veltaro::test
