#pragma once

#include <QString>

namespace veltaro {

// The grade of a hazard from its frequency and severity (each 1 to 3).
class RaGrade {
public:
    static inline const QString high = QStringLiteral("상");
    static inline const QString medium = QStringLiteral("중");
    static inline const QString low = QStringLiteral("하");

    // Product 6 or more "상", 3 to 5 "중", below 3 "하".
    static QString level(int frequency, int severity);
};

} // namespace veltaro
