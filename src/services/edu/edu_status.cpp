/*
 * Groups education logs and their attendees into one status row per worker, company, kind of
 * education and special work. aggregate expands each log through workersOf, takes each worker's
 * identity from personOf, collects minutes, dates and contents in an Accumulator, then sorts the
 * finished rows. It counts whatever logs it is given, so narrowing them to a month with ofMonth
 * has to come first. Rows hold plain minutes; standing, fmt and remainingText work out the wording
 * and the state from them when asked. Nothing is kept between calls.
 */
#include "services/edu/edu_status.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "constants/edu/edu_legal_time.h"

#include <QSet>

#include <algorithm>

namespace veltaro {

namespace {
struct Worker {
    QString name;
    QString company;
    QString person; // who the profile is, when it says; "" for a name typed by hand
};

// Keeps only the digits, so the same number typed with and without separators compares equal:
// "12-34" and "1234" both give "1234". An absent text gives "".
QString digitsOf(const std::optional<QString>& text)
{
    QString digits;
    for (const QChar c : text.value_or(QString()))
        if (c.isDigit())
            digits += c;
    return digits;
}

// The person a profile stands for. A worker's profiles in several logs are copies of one
// registration and carry the same resident number (else birth date and phone), so they
// count as one person, while two namesakes of one company stay two.
QString personOf(const WorkerProfile& p)
{
    if (const QString resident = digitsOf(p.residentNo); !resident.isEmpty())
        return QStringLiteral("rn:") + resident;
    const QString phone = digitsOf(p.phone);
    // One of the two is enough: a birth date of 1980-05-01 without a phone gives "bp:1980-05-01/".
    // The "rn:" and "bp:" prefixes keep a resident number from matching the weaker identity.
    if (p.birthDate || !phone.isEmpty())
        return QStringLiteral("bp:") + (p.birthDate ? p.birthDate->toString(Qt::ISODate) : QString()) + QLatin1Char('/')
               + phone;
    // With no identity the person part of the group key stays empty, so such profiles merge by
    // name and company.
    return {};
}

// A row being built. Dates are a set because several logs can fall on one day; contents are a list
// because their first-met order is printed.
struct Accumulator {
    EduStatusRow row;
    QSet<QString> dates;
    QStringList contents;
};

QString nonEmpty(const std::optional<QString>& text) { return text.value_or(QString()); }

QList<Worker> workersOf(const EducationLog& log, const QList<WorkerProfile>& attendees)
{
    const QString logCompany = nonEmpty(log.companyName);
    // A log nobody is assigned to still yields one placeholder worker, so its hours show up in the
    // status instead of vanishing.
    if (attendees.isEmpty())
        return {{QStringLiteral("(미배정)"), logCompany}};
    QList<Worker> workers;
    for (const WorkerProfile& p : attendees) {
        const QString name = nonEmpty(p.workerName);
        const QString company = nonEmpty(p.companyName);
        // A profile without a company takes the log's, which also decides the group it lands in.
        workers.append({name.isEmpty() ? QStringLiteral("(이름없음)") : name, company.isEmpty() ? logCompany : company,
                        personOf(p)});
    }
    return workers;
}
} // namespace

QString EduStatusRow::fmt(int minutes)
{
    if (minutes < 1)
        return QStringLiteral("0");
    // Whole hours and the rest: 210 minutes give h = 3 and m = 30, 45 give h = 0 and only the
    // minutes are printed, 480 give m = 0 and only the hours.
    const int h = minutes / 60;
    const int m = minutes % 60;
    if (h == 0)
        return QStringLiteral("%1분").arg(m);
    if (m == 0)
        return QStringLiteral("%1시간").arg(h);
    return QStringLiteral("%1시간 %2분").arg(h).arg(m);
}

EduStatusRow::Standing EduStatusRow::standing() const
{
    if (!legalMinutes)
        return Standing::noLegalTime;
    // Reaching the legal time exactly counts as met: 360 of 360 is met, 359 is owed.
    return completedMinutes < *legalMinutes ? Standing::owed : Standing::met;
}

QString EduStatusRow::remainingText() const
{
    switch (standing()) {
    case Standing::noLegalTime: return QStringLiteral("-");
    // The legal minutes are certain to be set here, since standing answers owed only after
    // checking them. 210 done of 360 leaves 150, printed as "2시간 30분".
    case Standing::owed: return fmt(*legalMinutes - completedMinutes);
    case Standing::met: break;
    }
    return QStringLiteral("충족");
}

QString EduStatus::kindLabelOf(const EducationLog& log)
{
    const EduKind* kind = EduKind::byCode(log.eduCategory);
    // A special education log without a work number falls through to the plain label of its kind.
    if (kind && kind->code == EduKind::specialCode && log.specialWorkNo) {
        const QString name = EduContentStd1::specialName(*log.specialWorkNo);
        return name.isEmpty() ? QStringLiteral("특별교육(제%1호)").arg(*log.specialWorkNo)
                              : QStringLiteral("특별교육(제%1호 %2)").arg(*log.specialWorkNo).arg(name);
    }
    if (kind && !kind->label.isEmpty())
        return kind->label;
    return QStringLiteral("(교육종류 미정)");
}

QList<EducationLog> EduStatus::ofMonth(const QList<EducationLog>& logs, const QDate& month)
{
    QList<EducationLog> kept;
    for (const EducationLog& log : logs) {
        // A log with neither a kind nor contents is left out even when its date fits.
        const bool described = !nonEmpty(log.eduCategory).isEmpty() || !log.contents.isEmpty();
        if (described && log.logDate && log.logDate->year() == month.year() && log.logDate->month() == month.month())
            kept.append(log);
    }
    return kept;
}

QList<EduStatusRow> EduStatus::aggregate(const QHash<QString, QList<WorkerProfile>>& attendeesByLog,
                                         const QList<EducationLog>& logs, const QHash<QString, QString>& siteNames)
{
    // Maps a group key to its position in groups. Groups are only appended, so the positions stay
    // valid and rows start out in the order first met.
    QHash<QString, qsizetype> indexOf;
    QList<Accumulator> groups;
    for (const EducationLog& log : logs) {
        const EduKind* kind = EduKind::byCode(log.eduCategory);
        const QString code = kind ? kind->code : QString();
        const QString site = log.siteId ? siteNames.value(*log.siteId) : QString();
        const EduLegalTime* legal = EduLegalTime::of(code);
        // No value means the hours could not be read, which is kept apart from a reading of zero
        // until the minutes are added below.
        const std::optional<int> minutes = EduKind::parseHoursMinutes(log.eduHours);
        const QString content = nonEmpty(log.sessionContent).trimmed();
        for (const Worker& worker : workersOf(log, attendeesByLog.value(log.id))) {
            // The parts that make a group; changing them changes which logs are summed together.
            // -1 stands for no special work number, and a category that matches no kind gives an
            // empty code.
            const QString key = QStringList{worker.name, worker.company, code,
                                            QString::number(log.specialWorkNo.value_or(-1)), worker.person}
                                    .join(QLatin1Char('|'));
            if (!indexOf.contains(key)) {
                indexOf.insert(key, groups.size());
                EduStatusRow row{
                    .kindLabel = kindLabelOf(log), .name = worker.name, .company = worker.company, .site = site};
                // The label, legal time and names come from the log that opened the group; later
                // logs add only minutes, dates, contents and a missing site.
                row.legalMinutes = legal ? std::optional(legal->minutes) : std::nullopt;
                row.legalLabel = legal ? legal->label : QStringLiteral("-");
                groups.append({row, {}, {}});
            }
            // Taken after the append above, because growing the list can move its elements and
            // leave an earlier reference dangling.
            Accumulator& group = groups[indexOf.value(key)];
            if (log.logDate)
                group.dates.insert(log.logDate->toString(QStringLiteral("yyyy-MM-dd")));
            if (!content.isEmpty() && !group.contents.contains(content))
                group.contents.append(content);
            // Unreadable hours add 0 but mark the row for good: a log of 120 minutes and one that
            // cannot be read give 120 with timeUnknown set.
            group.row.completedMinutes += minutes.value_or(0);
            group.row.timeUnknown = group.row.timeUnknown || !minutes;
            // The first site name that is not empty wins, so a worker taught at two sites shows
            // only the first.
            if (group.row.site.isEmpty())
                group.row.site = site;
        }
    }
    QList<EduStatusRow> rows;
    for (Accumulator& group : groups) {
        QStringList dates(group.dates.begin(), group.dates.end());
        // The set has no order of its own; as "yyyy-MM-dd" text, alphabetical order is also date
        // order.
        std::sort(dates.begin(), dates.end());
        group.row.dates = dates.join(QLatin1Char('\n'));
        group.row.contents = group.contents.join(QLatin1Char('\n'));
        rows.append(group.row);
    }
    // The stable sort leaves rows with the same label and name, such as namesakes, in the order
    // they were met.
    std::stable_sort(rows.begin(), rows.end(), [](const EduStatusRow& a, const EduStatusRow& b) {
        const int byLabel = QString::compare(a.kindLabel, b.kindLabel); // UTF-16 code units
        return byLabel != 0 ? byLabel < 0 : QString::compare(a.name, b.name) < 0;
    });
    return rows;
}

QString EduStatus::siteNameOf(const QStringList& visibleSiteIds, const QList<EducationLog>& logs,
                              const QHash<QString, QString>& siteNames)
{
    // A single visible site settles the answer: if its name is unknown the result is "", without
    // looking at the logs.
    if (visibleSiteIds.size() == 1)
        return siteNames.value(visibleSiteIds.first());
    QSet<QString> carried;
    for (const EducationLog& log : logs)
        if (log.siteId && !log.siteId->isEmpty())
            carried.insert(*log.siteId);
    // Logs from two or more sites give "", so no one site is named for a mixed list.
    return carried.size() == 1 ? siteNames.value(*carried.begin()) : QString();
}

} // namespace veltaro
