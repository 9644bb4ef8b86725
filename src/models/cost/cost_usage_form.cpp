/*
 * Moves a cost statement into the text fields of an editor and back into a record. A form starts
 * with fresh, which gives the lists their full length; fill then overwrites them by index from a
 * stored statement, so it must not run on a form whose lists are still empty. fill either shows
 * the statement as stored or carries it over into the next month, and toRecord parses the texts
 * back into numbers. The header fields take the same path for both statements through fillHeader
 * and writeHeader.
 */
#include "models/cost/cost_usage_form.h"

#include "models/cost/cost_money.h"

namespace veltaro {

namespace {
using costmoney::parse;

// Pads but never cuts: "3" becomes "03", while a longer text keeps its length.
QString twoDigits(const QString& text) { return text.trimmed().rightJustified(2, QLatin1Char('0')); }

QString trimmedText(const QString& text) { return text.trimmed(); }

void freshHeader(CostHeaderForm& form, const QDate& today, const QString& round, const std::optional<QString>& siteId)
{
    form.year = today.toString(QStringLiteral("yy"));
    form.month = today.toString(QStringLiteral("MM"));
    form.round = round;
    form.siteId = siteId;
}

// An absent value gives an empty field but a stored zero shows "0", unlike amountCell, which
// blanks both the zero and its cell.
QString numberText(const std::optional<double>& value) { return value ? costmoney::grouped(*value) : QString(); }

void fillHeader(CostHeaderForm& form, const CostStatementHeader& s, bool carryOver, const QDate& today)
{
    // On carry-over the round already in the form stays, as set by fresh, while siteId is taken
    // from the stored statement in both modes.
    if (!carryOver)
        form.round = s.round;
    const QStringList parts = s.yearMonth.split(QLatin1Char('-'));
    // When the stored month does not have two parts, the year and month already in the form stay.
    if (parts.size() == 2) {
        bool yearOk = false, monthOk = false;
        int year = parts[0].toInt(&yearOk);
        int month = parts[1].toInt(&monthOk);
        // Today's year or month stands in for an unreadable part, but only carry-over uses these
        // numbers; loading copies the stored text.
        if (!yearOk)
            year = today.year();
        if (!monthOk)
            month = today.month();
        if (carryOver) {
            // "2025-12" counts on to 13, which becomes month 1 of 2026 and is shown as "26" and
            // "01".
            if (++month > 12) {
                month = 1;
                ++year;
            }
            form.year = QString::number(year % 100).rightJustified(2, QLatin1Char('0'));
            form.month = QString::number(month).rightJustified(2, QLatin1Char('0'));
        } else {
            form.year = parts[0].size() >= 2 ? parts[0].right(2) : parts[0];
            form.month = parts[1];
        }
    }
    form.companyName = s.companyName.value_or(QString());
    form.projectName = s.projectName.value_or(QString());
    form.address = s.address.value_or(QString());
    form.representative = s.representative.value_or(QString());
    form.contractAmount = numberText(s.contractAmount);
    form.contractPeriod = s.contractPeriod.value_or(QString());
    form.clientName = s.clientName.value_or(QString());
    // Not grouped like the amounts, because that would round the rate to a whole number: 45.5 has
    // to stay "45.5".
    form.progressRate = s.progressRate ? costmoney::plainNumber(*s.progressRate) : QString();
    form.appropriatedAmount = numberText(s.appropriatedAmount);
    form.reviewer = s.reviewer.value_or(QString());
    form.sealReviewer = s.sealReviewer;
    form.siteId = s.siteId;
}

// Empty texts are recorded as empty strings and empty figures as 0, so a field that was absent
// when loaded has a value afterwards. Only siteId and sealReviewer keep their absence.
void writeHeader(const CostHeaderForm& form, CostStatementHeader& s, const QString& id)
{
    s.id = id;
    s.siteId = form.siteId;
    s.yearMonth = form.yearMonth();
    s.round = form.round;
    s.companyName = trimmedText(form.companyName);
    s.projectName = trimmedText(form.projectName);
    s.address = trimmedText(form.address);
    s.representative = trimmedText(form.representative);
    s.contractAmount = parse(form.contractAmount);
    s.contractPeriod = trimmedText(form.contractPeriod);
    s.clientName = trimmedText(form.clientName);
    s.progressRate = parse(form.progressRate);
    s.appropriatedAmount = parse(form.appropriatedAmount);
    s.reviewer = trimmedText(form.reviewer);
    s.sealReviewer = form.sealReviewer;
}

// fill assigns through operator[], which needs the entry to exist already, hence lists of empty
// texts rather than empty lists.
QStringList blanks(int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << QString();
    return out;
}
} // namespace

QString CostHeaderForm::yearMonth() const
{
    return QStringLiteral("20") + twoDigits(year) + QLatin1Char('-') + twoDigits(month);
}

double CostHeaderForm::baseAmount() const
{
    // "1,000,000" at "45" gives 450,000. A rate of "120" is refused and counts as 0, which makes
    // the whole result 0.
    return costmoney::acceptedWon(appropriatedAmount) * (costmoney::acceptedRate(progressRate) / 100.0);
}

QString amountCell(double amount) { return amount == 0 ? QString() : costmoney::grouped(amount); }

ShcUsageForm ShcUsageForm::fresh(const QDate& today, const QString& round, const std::optional<QString>& siteId)
{
    ShcUsageForm form;
    freshHeader(form, today, round, siteId);
    form.names = SafetyHealthCost::defaultCategoryNames();
    form.prevAmounts = blanks(categories);
    form.monthAmounts = blanks(categories);
    return form;
}

void ShcUsageForm::fill(const SafetyHealthCost& stored, bool carryOver, const QDate& today)
{
    fillHeader(*this, stored, carryOver, today);
    writer = stored.writer.value_or(QString());
    sealWriter = stored.sealWriter;
    // Stops at the shorter of the two lists, so names that were not stored keep what the form has,
    // the defaults after fresh.
    for (int i = 0; i < categories && i < stored.categoryNames.size(); ++i)
        names[i] = stored.categoryNames[i];
    for (int i = 0; i < categories && i < stored.categoryAmounts.size(); ++i) {
        const QList<double>& row = stored.categoryAmounts[i];
        if (carryOver) {
            // The stored total is preferred; a shorter row is added up instead, with missing
            // entries as 0. {100, 50, 150} and {100, 50} both bring over 150.
            prevAmounts[i] = amountCell(row.size() >= 3 ? row[2] : row.value(0) + row.value(1));
            monthAmounts[i].clear();
        } else {
            // The stored total is not loaded, since toRecord works it out again from the two
            // cells.
            prevAmounts[i] = row.isEmpty() ? QString() : amountCell(row[0]);
            monthAmounts[i] = row.size() >= 2 ? amountCell(row[1]) : QString();
        }
    }
}

SafetyHealthCost ShcUsageForm::toRecord(const QString& id) const
{
    SafetyHealthCost s;
    writeHeader(*this, s, id);
    s.writer = trimmedText(writer);
    s.sealWriter = sealWriter;
    for (int i = 0; i < categories; ++i) {
        s.categoryNames << names.value(i).trimmed();
        // "1,000" and "500" are recorded as {1000, 500, 1500}, so the total always follows the
        // edited cells. A cell that holds no number counts as 0.
        const double p = parse(prevAmounts.value(i)), m = parse(monthAmounts.value(i));
        s.categoryAmounts << QList<double>{p, m, p + m};
    }
    return s;
}

EnvUsageForm EnvUsageForm::fresh(const QDate& today, const QString& round, const std::optional<QString>& siteId)
{
    EnvUsageForm form;
    freshHeader(form, today, round, siteId);
    form.prevAmounts = blanks(leaves);
    form.monthAmounts = blanks(leaves);
    return form;
}

void EnvUsageForm::fill(const EnvironmentalCost& stored, bool carryOver, const QDate& today)
{
    fillHeader(*this, stored, carryOver, today);
    for (int i = 0; i < leaves; ++i) {
        const double p = stored.leafPrev(i), m = stored.leafMonth(i);
        // These rows store no total, so carry-over adds the two amounts: 300 and 200 become 500 as
        // the earlier amount.
        prevAmounts[i] = amountCell(carryOver ? p + m : p);
        monthAmounts[i] = carryOver ? QString() : amountCell(m);
    }
}

EnvironmentalCost EnvUsageForm::toRecord(const QString& id) const
{
    EnvironmentalCost s;
    writeHeader(*this, s, id);
    // The order within the pair matters: leafPrev reads the first entry and leafMonth the second.
    for (int i = 0; i < leaves; ++i)
        s.leafAmounts << QList<double>{parse(prevAmounts.value(i)), parse(monthAmounts.value(i))};
    return s;
}

} // namespace veltaro
