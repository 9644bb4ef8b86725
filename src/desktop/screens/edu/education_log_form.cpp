/*
 * Converts between a stored education log and the editable form, and reports edits. fill() loads a
 * log without any notification; the setters change a field and then call changed() with the part
 * touched; log() builds a fresh record from the current state. The hours exist twice, as text and
 * as two times: picking a time rewrites the text, and fill() reads the times back out of it. The
 * text is what gets stored.
 */
#include "desktop/screens/edu/education_log_form.h"

#include "constants/edu/edu_kind.h"

#include <QRegularExpression>

namespace veltaro {

namespace {
QString hhmm(const QTime& time) { return time.toString(QStringLiteral("HH:mm")); }
} // namespace

QString EducationLogForm::hoursText(const std::optional<QTime>& start, const std::optional<QTime>& end)
{
    if (!start || !end || !start->isValid() || !end->isValid())
        return {};
    QString text = hhmm(*start) + QStringLiteral(" ~ ") + hhmm(*end);
    // Whole minutes since midnight: 09:00 to 10:30 is 630 - 540 = 90, shown as 1 hour 30 minutes.
    // An end at or before the start gives zero or less and no total, so a span across midnight
    // shows just its two times.
    const int minutes = (end->hour() * 60 + end->minute()) - (start->hour() * 60 + start->minute());
    if (minutes >= 1) {
        text += QStringLiteral(" (총 %1시간").arg(minutes / 60);
        if (minutes % 60)
            text += QStringLiteral(" %1분").arg(minutes % 60);
        text += QLatin1Char(')');
    }
    return text;
}

std::optional<std::pair<QTime, QTime>> EducationLogForm::parseHours(const QString& text)
{
    // Not anchored, so the total that hoursText() appends, or any text around the span, is
    // ignored.
    static const QRegularExpression span(QStringLiteral("(\\d{1,2}):(\\d{2})\\s*~\\s*(\\d{1,2}):(\\d{2})"));
    const QRegularExpressionMatch m = span.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // Unchecked, as stored; an impossible time shows nothing until one is picked.
    return std::pair{QTime(m.captured(1).toInt(), m.captured(2).toInt()),
                     QTime(m.captured(3).toInt(), m.captured(4).toInt())};
}

void EducationLogForm::fill(const EducationLog& log)
{
    siteId = log.siteId;
    // A log without a date leaves the form's date as it was.
    if (log.logDate)
        date = *log.logDate;
    // Takes the code of the kind found, not the stored one, so later comparisons with EduKind
    // codes work on the table's own value.
    const EduKind* known = EduKind::byCode(log.eduCategory);
    kind = known ? std::optional(known->code) : std::nullopt;
    specialNo = log.specialWorkNo;
    docNo = log.docNo.value_or(1);
    hours = log.eduHours.value_or(QString());
    // The text is kept word for word even when no span is found; start and end then stay as they
    // were.
    if (const auto span = parseHours(hours)) {
        start = span->first;
        end = span->second;
    }
    methods.clear();
    // Reverses the join in log(): split at commas, trimmed, blanks dropped, so "A, B,," gives A
    // and B. A method name must not contain a comma itself.
    for (const QString& part : log.eduMethod.value_or(QString()).split(QLatin1Char(','))) {
        const QString method = part.trimmed();
        if (!method.isEmpty())
            methods << method;
    }
    count = log.eduCount.value_or(QString());
    instructor = log.instructor.value_or(QString());
    workType = log.workType.value_or(QString());
    company = log.companyName.value_or(QString());
    session = log.sessionContent.value_or(QString());
    reviewerSafety = log.reviewerSafety.value_or(QString());
    reviewerManager = log.reviewerManager.value_or(QString());
    place = log.eduPlace.value_or(QString());
    if (place.isEmpty())
        place = defaultPlace;
    sealSafety = log.sealSafety;
    sealManager = log.sealManager;
    signature = log.instructorSignature;
}

EducationLog EducationLogForm::log(const QString& id) const
{
    EducationLog log;
    log.id = id;
    log.siteId = siteId;
    log.logDate = date;
    log.eduCategory = kind;
    // Left out of the record only; the form's own number is untouched.
    log.specialWorkNo = kind == EduKind::specialCode ? specialNo : std::nullopt;
    log.docNo = docNo;
    // The texts are stored as set values even when empty, so a field that was none in the loaded
    // log comes back as an empty text.
    log.sessionContent = session.trimmed();
    log.eduHours = hours.trimmed();
    log.eduMethod = methods.join(QStringLiteral(", "));
    log.eduCount = count.trimmed();
    const QString trimmedPlace = place.trimmed();
    log.eduPlace = trimmedPlace.isEmpty() ? defaultPlace : trimmedPlace;
    log.instructor = instructor.trimmed();
    log.workType = workType.trimmed();
    log.companyName = company.trimmed();
    log.reviewerSafety = reviewerSafety.trimmed();
    log.reviewerManager = reviewerManager.trimmed();
    log.sealSafety = sealSafety;
    log.sealManager = sealManager;
    log.instructorSignature = signature;
    return log;
}

void EducationLogForm::changed(Part part)
{
    // Calling an empty std::function throws, so a form without a listener has to be checked for.
    if (onChanged)
        onChanged(part);
}

void EducationLogForm::setSite(const QString& id)
{
    siteId = id;
    changed(Part::site);
}

void EducationLogForm::setDate(const QDate& day)
{
    date = day;
    changed(Part::date);
}

void EducationLogForm::setKind(const std::optional<QString>& code)
{
    if (!code)
        return;
    kind = code;
    if (*code != EduKind::specialCode)
        specialNo.reset();
    changed(Part::kind);
}

void EducationLogForm::setSpecialWork(int no)
{
    // Reported as a change of kind, as the work number has no part of its own. The kind itself is
    // not set here.
    specialNo = no;
    changed(Part::kind);
}

void EducationLogForm::setDocNo(int no)
{
    docNo = no > 0 ? no : 1;
    changed(Part::docNo);
}

void EducationLogForm::setStart(const QTime& time)
{
    start = time;
    // Replaces the whole text, including one loaded by fill(). While the other time is missing or
    // invalid the result is empty.
    hours = hoursText(start, end);
    changed(Part::hours);
}

void EducationLogForm::setEnd(const QTime& time)
{
    end = time;
    hours = hoursText(start, end);
    changed(Part::hours);
}

void EducationLogForm::setMethod(const QString& method, bool on)
{
    // Removed first in either case, so switching on a method twice cannot duplicate it; it moves
    // to the end, and the stored order is the order of switching on.
    methods.removeAll(method);
    if (on)
        methods << method;
    changed(Part::methods);
}

void EducationLogForm::setSignature(const std::optional<QString>& base64)
{
    signature = base64;
    changed(Part::signature);
}

void EducationLogForm::setText(QString EducationLogForm::*field, const QString& text)
{
    // Writing the same text again notifies no one, so an input that is set to the value it already
    // shows causes no further round. setSeal() has no such check.
    if (this->*field == text)
        return;
    this->*field = text;
    changed(Part::text);
}

void EducationLogForm::setSeal(std::optional<QString> EducationLogForm::*seal, const std::optional<QString>& base64)
{
    this->*seal = base64;
    changed(Part::text);
}

} // namespace veltaro
