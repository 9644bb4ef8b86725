#pragma once

#include <QString>

namespace veltaro {

// The education records' list; "/new", "/<id>", "/<id>/photos", "/workers" and "/status" are below it.
inline const QString educationLogAddress = QStringLiteral("/desktop/edu");

} // namespace veltaro
