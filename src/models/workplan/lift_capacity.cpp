/*
 * Works out how much a lift may carry from the texts typed into its form, and words the result for
 * display. whole turns each text into a number or none, lineLoad multiplies within a row, and
 * applied takes the smallest limit found. summary then compares that limit with the target load.
 */
#include "models/workplan/lift_capacity.h"

#include <algorithm>

namespace veltaro {

std::optional<qint64> LiftCapacity::whole(const QString& text)
{
    const QString trimmed = text.trimmed();
    const QString digits =
        trimmed.startsWith(QLatin1Char('-')) || trimmed.startsWith(QLatin1Char('+')) ? trimmed.mid(1) : trimmed;
    // Only ASCII digits pass after one optional sign, so "1,000" and "12.5" give none. Digits
    // beyond the qint64 range fail in the conversion below.
    if (digits.isEmpty()
        || !std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    bool ok = false;
    const qint64 value = trimmed.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QString LiftCapacity::withCommas(qint64 value)
{
    // Negating as unsigned keeps the lowest qint64 from overflowing.
    QString digits = QString::number(value < 0 ? -static_cast<quint64>(value) : static_cast<quint64>(value));
    // Works from the right, so earlier positions stay valid: 1234567 gets a comma at 4, then at 1,
    // giving 1,234,567.
    for (qsizetype at = digits.size() - 3; at > 0; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return value < 0 ? QLatin1Char('-') + digits : digits;
}

std::optional<qint64> LiftCapacity::lineLoad(const WpLiftRow& row)
{
    const std::optional<qint64> load = whole(row.load);
    const std::optional<qint64> qty = whole(row.qty);
    qint64 product = 0;
    if (!load || !qty || __builtin_mul_overflow(*load, *qty, &product))
        return std::nullopt;
    return product;
}

QString LiftCapacity::lineText(const WpLiftRow& row)
{
    const std::optional<qint64> load = lineLoad(row);
    return load ? QStringLiteral("약 ") + withCommas(*load) + QStringLiteral("kg") : QStringLiteral("—");
}

std::optional<qint64> LiftCapacity::applied(const WpLiftData& lift)
{
    std::optional<qint64> capacity;
    for (const WpLiftRow& row : lift.rows) {
        // Rows that are unselected or unreadable set no limit. Selected rows of 4000 and 6000 with
        // a rated load of 3500 give 3500.
        const std::optional<qint64> load = row.selected ? lineLoad(row) : std::nullopt;
        if (load && (!capacity || *load < *capacity))
            capacity = load;
    }
    const std::optional<qint64> rated = whole(lift.ratedLoad);
    if (rated && (!capacity || *rated < *capacity))
        capacity = rated;
    return capacity;
}

LiftCapacity::Summary LiftCapacity::summary(const WpLiftData& lift)
{
    const std::optional<qint64> capacity = applied(lift);
    if (!capacity)
        return {QStringLiteral("정격하중·줄걸이를 입력하면 적용 인양능력이 자동 계산됩니다."), false};
    QString text = QStringLiteral("적용 인양능력 = ") + withCommas(*capacity) + QStringLiteral("kg");
    const std::optional<qint64> target = whole(lift.targetLoad);
    if (!target)
        return {text, false};
    // A target equal to the capacity still counts as possible.
    const bool possible = *capacity >= *target;
    text += QStringLiteral("   ·   인양물 ") + withCommas(*target) + QStringLiteral("kg → ")
            + (possible ? QStringLiteral("가능") : QStringLiteral("불가"));
    return {text, !possible};
}

} // namespace veltaro
