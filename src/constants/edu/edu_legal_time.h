#pragma once

#include <QString>

namespace veltaro {

// The minutes the law asks for each kind of education, and how the status names them.
// The regular kinds and the supervisor's count per half-year or year; the monthly status
// still counts only the month's minutes against them.
struct EduLegalTime {
    QString code;
    int minutes = 0;
    QString label;

    // The entry of a current kind code, or null.
    static const EduLegalTime* of(const QString& kindCode);
};

} // namespace veltaro
