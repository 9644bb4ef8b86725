/*
 * Resolves stored education codes to one fixed table of kinds and reads a duration out of free
 * hours text. A code is first looked up among the current kinds and only then among the older
 * codes, which lead back into the same table. Both tables are built on first use and never
 * changed, so pointers into them stay valid while the program runs.
 */
#include "constants/edu/edu_kind.h"

#include <QRegularExpression>

#include <utility>

namespace veltaro {

namespace {
EduKind kind(const char* code, const char16_t* label)
{
    // The code also fills legalCode, so the two are equal for every kind in this table.
    const QString wire = QString::fromLatin1(code);
    return {wire, QString::fromUtf16(label), wire};
}

// Codes older rows may hold, in lookup order.
const QList<std::pair<QString, QString>>& aliases()
{
    static const QList<std::pair<QString, QString>> table = {
        {QStringLiteral("cb_general"), QStringLiteral("hire")},
        {QStringLiteral("cb_manager"), QStringLiteral("hire")},
        {QStringLiteral("regular"), QStringLiteral("regular_worker")},
        {QStringLiteral("supervisor_regular"), QStringLiteral("regular_manager")},
    };
    return table;
}

const EduKind* exact(const QString& code)
{
    for (const EduKind& k : EduKind::all())
        if (k.code == code)
            return &k;
    return nullptr;
}
} // namespace

const QList<EduKind>& EduKind::all()
{
    static const QList<EduKind> kinds = {
        kind("hire", u"채용 시 교육"),
        kind("change", u"작업내용 변경 시 교육"),
        kind("supervisor", u"관리감독자 교육"),
        kind("regular_worker", u"정기교육 (근로자)"),
        kind("regular_manager", u"정기교육 (관리자)"),
        kind("special", u"특별교육"),
        kind("stw", u"특수형태근로종사자 교육"),
    };
    return kinds;
}

const EduKind* EduKind::byCode(const std::optional<QString>& code)
{
    if (!code)
        return nullptr;
    // Current codes win over older ones, so an alias can't hide a kind that exists.
    if (const EduKind* found = exact(*code))
        return found;
    // One step only: "cb_manager" gives "hire", which must itself be a current code, or the result
    // is null.
    for (const auto& [old, current] : aliases())
        if (old == *code)
            return exact(current);
    return nullptr;
}

QString EduKind::labelOf(const std::optional<QString>& code)
{
    const EduKind* found = byCode(code);
    return found ? found->label : QString();
}

std::optional<int> EduKind::parseHoursMinutes(const std::optional<QString>& hours)
{
    if (!hours || hours->isEmpty())
        return std::nullopt;
    // Not anchored, so text around the span is ignored.
    static const QRegularExpression span(QStringLiteral(R"((\d{1,2}):(\d{2})\s*~\s*(\d{1,2}):(\d{2}))"));
    const QRegularExpressionMatch m = span.match(*hours);
    if (!m.hasMatch())
        return std::nullopt;
    // Minutes since midnight: "09:00 ~ 11:30" gives 540 and 690, so 150.
    const int start = m.captured(1).toInt() * 60 + m.captured(2).toInt();
    const int end = m.captured(3).toInt() * 60 + m.captured(4).toInt();
    // A span past midnight has no length here: "22:00 ~ 02:00" gives 120 - 1320.
    if (end - start <= 0)
        return std::nullopt;
    return end - start;
}

} // namespace veltaro
