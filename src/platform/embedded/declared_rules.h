#pragma once

#include "platform/embedded/access_rule.h"

#include <QString>

namespace veltaro::embedded {

// The access rule the compiled-in migrations declare for `target` (a table, or a bucket's
// target), read once and thread-safe; null when none is declared. These are the declarations
// both servers enforce: a client reads them only to tell a person early what will be refused.
const AccessRule* declaredAccessRule(const QString& target);

} // namespace veltaro::embedded
