#pragma once

#include <QString>

namespace veltaro {

// The safety work logs' list; "/new" and "/<id>" below it are the editor and a log's detail.
inline const QString safetyWorkLogAddress = QStringLiteral("/desktop/worklog");
// The widest the log's body grows, in its detail and its editor alike.
inline constexpr int safetyWorkLogBodyWidth = 880;

} // namespace veltaro
