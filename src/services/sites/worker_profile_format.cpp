/*
 * Turns worker-profile values into display text, a birth date, a file name and a QR image. The
 * resident and phone formatters first reduce their input to digits, so they accept text with or
 * without hyphens and can be applied again to their own output.
 */
#include "services/sites/worker_profile_format.h"

#include "constants/edu/edu_kind.h"
#include "constants/edu/edu_legal_content.h"
#include "platform/files/file_names.h"
#include "platform/qr/qr_code.h"

#include <QStringList>

namespace veltaro::WorkerProfileFormat {

namespace {
// Anything outside 1 to 8 falls to 1800, so the caller must pass a digit.
int centuryOf(QChar g)
{
    switch (g.unicode()) {
    case '1':
    case '2':
    case '5':
    case '6': return 1900;
    case '3':
    case '4':
    case '7':
    case '8': return 2000;
    default: return 1800; // 9 and 0
    }
}

QString kindPart(const WorkerProfile& p)
{
    QString label = EduKind::labelOf(p.eduCategory);
    if (label.isEmpty())
        return QStringLiteral("교육 미정");
    if (p.eduCategory == EduKind::specialCode && p.specialWorkNo)
        label += QStringLiteral(" 제%1호").arg(*p.specialWorkNo);
    return label;
}
} // namespace

// Keeps ASCII digits only; digits of other scripts are dropped.
QString residentDigits(const QString& text)
{
    QString digits;
    for (QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digits += c;
    return digits;
}

// The hyphen appears with the seventh digit and digits past the thirteenth are cut: 9001011234567
// becomes 900101-1234567.
QString formatResident(const QString& text)
{
    const QString digits = residentDigits(text);
    if (digits.size() <= 6)
        return digits;
    return digits.left(6) + QLatin1Char('-') + digits.mid(6, 7);
}

// Expects the output of residentDigits, since positions are fixed and a hyphen would shift them.
// For 0203043, the seventh digit 3 gives 2000, so the result is 2002-03-04.
std::optional<QDate> residentToBirth(const QString& digits)
{
    if (digits.size() < 7)
        return std::nullopt;
    const int yy = digits.left(2).toInt();
    const int mm = digits.mid(2, 2).toInt();
    const int dd = digits.mid(4, 2).toInt();
    if (mm < 1 || mm > 12 || dd < 1 || dd > 31)
        return std::nullopt;
    const QDate date(centuryOf(digits.at(6)) + yy, mm, dd); // invalid for 31 April, 29 Feb 1900
    if (!date.isValid())
        return std::nullopt;
    return date;
}

QString maskResident(const QString& stored)
{
    const QString digits = residentDigits(stored);
    if (digits.size() < 7)
        return digits;
    // The row of asterisks has a fixed length, whatever the number of digits stored: 9001011234567
    // becomes 900101-1******.
    return digits.left(6) + QLatin1Char('-') + digits.at(6) + QStringLiteral("******");
}

QString formatPhone(const QString& text)
{
    // Cut to 11 digits, then grouped 3-4-rest so that partial input formats too: 01012345 gives
    // 010-1234-5.
    const QString digits = residentDigits(text).left(11);
    if (digits.size() <= 3)
        return digits;
    if (digits.size() <= 7)
        return digits.left(3) + QLatin1Char('-') + digits.mid(3);
    return digits.left(3) + QLatin1Char('-') + digits.mid(3, 4) + QLatin1Char('-') + digits.mid(7);
}

QString setKeyLabel(const WorkerProfile& p)
{
    const QString date =
        p.submitDate ? p.submitDate->toString(QStringLiteral("yyyy-MM-dd")) : QStringLiteral("날짜 미정");
    const QString doc = QStringLiteral("문서 ") + (p.docNo ? QString::number(*p.docNo) : QStringLiteral("-"));
    return QStringList{date, kindPart(p), doc}.join(QStringLiteral("  ·  "));
}

QString specialWorkEntry(int no) { return QStringLiteral("제%1호 · %2").arg(no).arg(EduContentStd1::specialName(no)); }

QString regQrFileName(const QString& siteName)
{
    QString cleaned = cleanFileName(siteName, QString()).trimmed();
    // Checked after trimming, so a name of blanks also gets the generic word.
    if (cleaned.isEmpty())
        cleaned = QStringLiteral("현장");
    return cleaned + QStringLiteral(" 근로자등록QR.png");
}

QByteArray regQrPng(const QString& url) { return QrCode::encode(url, QrCode::Level::M).toPng(regQrPngSide); }

} // namespace veltaro::WorkerProfileFormat
