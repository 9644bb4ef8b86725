#pragma once

#include "models/edu/education_log.h"
#include "models/sites/worker_profile.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace veltaro {

// One line of the monthly education status: one worker, company and kind of education.
struct EduStatusRow {
    QString kindLabel;
    QString name;
    QString company;
    QString dates; // distinct "yyyy-MM-dd", ascending, one per line
    QString site;
    QString contents; // distinct session contents in the order met, one per line
    int completedMinutes = 0;
    std::optional<int> legalMinutes;
    QString legalLabel;
    bool timeUnknown = false;

    // "0" below a minute, else "45분", "8시간" or "3시간 30분".
    static QString fmt(int minutes);
    QString completedText() const { return fmt(completedMinutes); }
    // "-" without legal minutes, the minutes still owed, or "충족".
    QString remainingText() const;
    enum class Standing { noLegalTime, owed, met };
    Standing standing() const;

    bool operator==(const EduStatusRow&) const = default;
};

// Turns a month's education logs and their attendees into status rows. Pure: no backend.
class EduStatus {
public:
    // "특별교육(제3호 <work>)", "특별교육(제99호)", the kind's label, or "(교육종류 미정)".
    static QString kindLabelOf(const EducationLog& log);
    // The logs that count for the month: a kind or contents, and a date in the month. Their
    // order is kept.
    static QList<EducationLog> ofMonth(const QList<EducationLog>& logs, const QDate& month);
    // Rows by worker, company, kind and special work, sorted by label, then name. A worker is
    // the person of the profile (resident number, else birth date and phone), so namesakes
    // stay apart; profiles without either count by name and company.
    static QList<EduStatusRow> aggregate(const QHash<QString, QList<WorkerProfile>>& attendeesByLog,
                                         const QList<EducationLog>& logs, const QHash<QString, QString>& siteNames);
    // The one visible site's name, else the one site the logs carry, else "".
    static QString siteNameOf(const QStringList& visibleSiteIds, const QList<EducationLog>& logs,
                              const QHash<QString, QString>& siteNames);

    static inline const QString regularNote = QStringLiteral("※ 정기교육 법정시간은 반기/연 기준입니다.");
    static inline const QString unknownTimeNote = QStringLiteral(
        "※ '시간 미상'은 교육시간이 \"HH:MM ~ HH:MM\" 형식이 아니어서 이수시간에 0으로 집계된 건입니다.");
};

} // namespace veltaro
