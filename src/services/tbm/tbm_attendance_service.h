#pragma once

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace veltaro {

// Who and what took part in one site's tool-box meetings of one day.
struct TbmAttendanceResult {
    QList<QPair<QString, int>> byCompany;   // work type (or "직영") and persons, most first
    QList<QPair<QString, int>> byEquipment; // equipment keyword and machines, most first
    int logCount = 0;                       // the site's logs dated that day

    bool operator==(const TbmAttendanceResult&) const = default;
};

// The day's TBM attendance by work type and equipment. Blocking; reads only. A failed read
// fails the whole call, so a caller never acts on a partial count.
class TbmAttendanceService {
public:
    static inline const QString directLabel = QStringLiteral("직영");

    // Live logs (drafts too) dated `day`, their attendees in order: lines naming a machine
    // count one machine, other non-blank lines one person under their trimmed work type.
    static TbmAttendanceResult aggregate(const QString& siteId, const QDate& day);
    // The most specific keyword found in work type and name joined without whitespace.
    static std::optional<QString> matchEquipment(const QString& workType, const QString& name);
};

} // namespace veltaro
