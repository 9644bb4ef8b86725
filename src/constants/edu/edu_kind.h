#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// One of the seven statutory kinds of safety-and-health education. Its code is the
// wire value of edu_category in education_logs and worker_profiles.
struct EduKind {
    QString code;
    QString label;
    QString legalCode;

    // The seven kinds in the order of every kind dropdown.
    static const QList<EduKind>& all();
    // The kind of a code, older codes read as the kind they became; exact and
    // case-sensitive. The result points into all().
    static const EduKind* byCode(const std::optional<QString>& code);
    // The label of byCode, or "".
    static QString labelOf(const std::optional<QString>& code);
    // Minutes of the first "h:mm ~ h:mm" span in an hours text; none when there is no
    // span or it is not positive.
    static std::optional<int> parseHoursMinutes(const std::optional<QString>& hours);

    static inline const QString specialCode = QStringLiteral("special");

    bool operator==(const EduKind&) const = default;
};

} // namespace veltaro
