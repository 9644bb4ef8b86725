/*
 * Carries a work permit between its stored records and the editor. A form starts in opened, which
 * sets the header, blank rows and seals; fillChildren then lays the stored rows over it, and the
 * click, import and copy methods change it. Saving reads it back through record or updateValues
 * for the header and the three record lists for the rows. The manager lines made by opened must
 * exist before stored managers or seals are loaded, since those are matched to the lines by role.
 */
#include "models/workplan/work_permit_form.h"

#include "constants/workplan/work_permit_type.h"
#include "models/kit/json_fields.h"
#include "models/risk/ra_grade.h"
#include "models/risk/ra_line_items.h"

#include <QJsonArray>

#include <algorithm>

namespace veltaro {

namespace {
// The two groups inside the signatures object, as in {"approval": {"writer": ...}, "mgr":
// {"leader": ...}}. Loading, copying and writing share these keys.
const QString kApproval = QStringLiteral("approval");
const QString kManagers = QStringLiteral("mgr");

// A field of spaces is stored as none, the same as one that was left empty.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

// An empty list becomes two blank lines to type in. riskRecords skips blank lines, so these are
// not saved unless a hazard or measure is entered.
QList<PermitRiskRow> riskRowsOf(const QList<WorkPermitRisk>& stored)
{
    QList<PermitRiskRow> rows;
    for (const WorkPermitRisk& r : stored)
        rows.append({r.hazard.value_or(QString()), r.riskLevel.value_or(QString()), r.measure.value_or(QString()),
                     r.residual.value_or(QString())});
    if (rows.isEmpty())
        rows = {PermitRiskRow{}, PermitRiskRow{}};
    return rows;
}

// The stored manager of that role, the last one in sort order.
std::optional<WorkPermitManager> lastOfRole(const QList<WorkPermitManager>& stored, const QString& role)
{
    // The reverse search depends on the caller passing the rows in sort order. For supervisor A,
    // leader B, supervisor C, the supervisor found is C.
    const auto found =
        std::find_if(stored.crbegin(), stored.crend(), [&](const WorkPermitManager& m) { return m.role == role; });
    return found == stored.crend() ? std::nullopt : std::optional(*found);
}

// The fixed labels drive the result, not the stored rows: a label without a stored row stays
// unanswered, and a stored row with another label has no place in the form.
QList<PermitCheckRow> checkRowsOf(const QList<WorkPermitCheck>& stored)
{
    QList<PermitCheckRow> rows;
    for (const QString& label : WorkPermitType::checkLabels()) {
        PermitCheckRow row{label, std::nullopt, QString()};
        for (const WorkPermitCheck& c : stored)
            if (c.label == label) {
                // There is no early exit, so a later row with the same label replaces both answer
                // and note: true with "a", then unanswered with no note, ends up unanswered and
                // empty.
                row.done = c.done;
                row.note = c.note.value_or(QString());
            }
        rows.append(row);
    }
    return rows;
}

// The roles set here are what later lookups use, both for stored rows and for the keys of the
// seals.
QList<PermitManagerRow> blankManagers()
{
    return {PermitManagerRow{WorkPermitManager::supervisorRole}, PermitManagerRow{WorkPermitManager::leaderRole}};
}

// A temporary manager is built just to ask for its key, which keeps the mapping from role to key
// in one place.
QString sealKeyOf(const QString& role) { return WorkPermitManager{.role = role}.sealKey(); }
} // namespace

WorkPermitForm WorkPermitForm::opened(const QString& siteId, const QString& siteName,
                                      const std::optional<WorkPermitLog>& log, const QDate& today)
{
    WorkPermitForm form;
    form.siteId = siteId;
    form.siteName = siteName;
    // Today fills in for a stored permit's missing date as well, so saving that form writes the
    // date.
    form.permitDate = log && log->permitDate ? *log->permitDate : today;
    form.writeDate = log && log->writeDate ? *log->writeDate : today;
    if (log) {
        form.workName = log->workName.value_or(QString());
        form.workPeriod = log->workPeriod.value_or(QString());
        form.workLocation = log->workLocation.value_or(QString());
        form.workCompany = log->workCompany.value_or(QString());
        form.kinds = log->workTypes;
    }
    // Must come before loadSignatures below, which walks these lines to place the seals.
    form.managers = blankManagers();
    form.risks = riskRowsOf({});
    form.checks = checkRowsOf({});
    if (log)
        form.loadSignatures(log->signatures);
    return form;
}

void WorkPermitForm::fillChildren(const QList<WorkPermitManager>& storedManagers,
                                  const QList<WorkPermitRisk>& storedRisks, const QList<WorkPermitCheck>& storedChecks)
{
    // The seals are not touched, as they come from the header's signatures. A role without a
    // stored row keeps its line as it is, whereas copyManagers empties the texts.
    for (PermitManagerRow& row : managers)
        if (const std::optional<WorkPermitManager> stored = lastOfRole(storedManagers, row.role)) {
            row.deptTitle = stored->deptTitle.value_or(QString());
            row.name = stored->name.value_or(QString());
        }
    risks = riskRowsOf(storedRisks);
    checks = checkRowsOf(storedChecks);
}

void WorkPermitForm::loadSignatures(const QJsonObject& signatures)
{
    // A missing seat key gives an undefined value, which loadSeal ignores, so each seat is
    // replaced independently of the others.
    if (const QJsonValue approval = signatures.value(kApproval); approval.isObject())
        for (size_t i = 0; i < seats.size(); ++i)
            loadSeal(seats[i], approval.toObject().value(seatKeys[i]));
    if (const QJsonValue seals = signatures.value(kManagers); seals.isObject())
        for (PermitManagerRow& row : managers)
            loadSeal(row.seal, seals.toObject().value(sealKeyOf(row.role)));
}

void WorkPermitForm::toggleKind(const QString& key)
{
    // removeAll returns how many entries it took out, so zero means the kind was not chosen. From
    // [a, b], a click on a gives [b], and a second click gives [b, a].
    if (!kinds.removeAll(key))
        kinds.append(key);
}

void WorkPermitForm::answer(int check, bool done)
{
    if (check < 0 || check >= checks.size())
        return;
    std::optional<bool>& held = checks[check].done;
    // An empty optional equals neither true nor false, so an unanswered check takes the clicked
    // answer. From true, a click on true clears it and a click on false sets false.
    held = held == done ? std::nullopt : std::optional(done);
}

void WorkPermitForm::importRisks(const QList<RaSusiItem>& picks)
{
    for (const RaSusiItem& item : picks) {
        // Searched again for each item, because filling a line with a hazard or measure makes it
        // no longer blank. With lines blank, filled, blank and three such items, the first two
        // take lines one and three and the third is appended.
        auto target = std::find_if(risks.begin(), risks.end(), [](const PermitRiskRow& r) { return r.isBlank(); });
        if (target == risks.end()) {
            risks.append(PermitRiskRow{});
            // Appending can move the list's storage, so the iterator is taken anew.
            target = risks.end() - 1;
        }
        target->hazard = item.hazard;
        target->measure = item.measure.value_or(QString());
        target->riskLevel = RaGrade::level(item.frequency, item.severity);
    }
}

// Dates are taken as they are, so an unset one stays unset here, where opened would put today. The
// form keeps its own site, and the managers' seals are left to copyManagers.
void WorkPermitForm::copyHeader(const WorkPermitLog& source)
{
    workName = source.workName.value_or(QString());
    workPeriod = source.workPeriod.value_or(QString());
    workLocation = source.workLocation.value_or(QString());
    workCompany = source.workCompany.value_or(QString());
    permitDate = source.permitDate;
    writeDate = source.writeDate;
    kinds = source.workTypes;
    if (const QJsonValue approval = source.signatures.value(kApproval); approval.isObject())
        for (size_t i = 0; i < seats.size(); ++i)
            loadSeal(seats[i], approval.toObject().value(seatKeys[i]));
}

// The signatures must belong to the same permit as the managers, because texts and seals are both
// matched by role alone.
void WorkPermitForm::copyManagers(const QList<WorkPermitManager>& storedManagers, const QJsonObject& signatures)
{
    const QJsonValue seals = signatures.value(kManagers);
    for (PermitManagerRow& row : managers) {
        const std::optional<WorkPermitManager> stored = lastOfRole(storedManagers, row.role);
        row.deptTitle = stored ? stored->deptTitle.value_or(QString()) : QString();
        row.name = stored ? stored->name.value_or(QString()) : QString();
        if (seals.isObject())
            loadSeal(row.seal, seals.toObject().value(sealKeyOf(row.role)));
    }
}

void WorkPermitForm::copyRisks(const QList<WorkPermitRisk>& storedRisks) { risks = riskRowsOf(storedRisks); }

void WorkPermitForm::copyChecks(const QList<WorkPermitCheck>& storedChecks) { checks = checkRowsOf(storedChecks); }

// The header texts are trimmed but always set, so a cleared field is stored as an empty text and
// not as none.
WorkPermitLog WorkPermitForm::record(const QString& id) const
{
    WorkPermitLog log;
    log.id = id;
    log.siteId = siteId;
    log.siteName = siteName;
    log.permitDate = permitDate;
    log.writeDate = writeDate;
    log.workName = workName.trimmed();
    log.workPeriod = workPeriod.trimmed();
    log.workLocation = workLocation.trimmed();
    log.workCompany = workCompany.trimmed();
    log.workTypes = kinds;
    log.signatures = signatures();
    return log;
}

QJsonObject WorkPermitForm::updateValues() const
{
    // The id given here does not matter, since toInsert leaves it out.
    QJsonObject values = record(QString()).toInsert();
    values.remove(QStringLiteral("site_id"));
    return values;
}

// Seats and seals without an image are written too, with "img" empty, which loadSeal later reads
// as keeping the image held.
QJsonObject WorkPermitForm::signatures() const
{
    QJsonObject approval;
    for (size_t i = 0; i < seats.size(); ++i)
        approval.insert(seatKeys[i], seats[i].toMap());
    QJsonObject seals;
    for (const PermitManagerRow& row : managers)
        seals.insert(sealKeyOf(row.role), row.seal.toMap());
    return {{kApproval, approval}, {kManagers, seals}};
}

// Each line gives a record, even with both texts blank. As in the two methods below, id, permit id
// and sort order stay at their defaults.
QList<WorkPermitManager> WorkPermitForm::managerRecords() const
{
    QList<WorkPermitManager> records;
    for (const PermitManagerRow& row : managers)
        records.append({.role = row.role, .deptTitle = trimmedOrNone(row.deptTitle), .name = trimmedOrNone(row.name)});
    return records;
}

QList<WorkPermitRisk> WorkPermitForm::riskRecords() const
{
    QList<WorkPermitRisk> records;
    for (const PermitRiskRow& row : risks)
        if (!row.isBlank())
            records.append({.hazard = trimmedOrNone(row.hazard),
                            .riskLevel = trimmedOrNone(row.riskLevel),
                            .measure = trimmedOrNone(row.measure),
                            .residual = trimmedOrNone(row.residual)});
    return records;
}

QList<WorkPermitCheck> WorkPermitForm::checkRecords() const
{
    QList<WorkPermitCheck> records;
    for (const PermitCheckRow& row : checks)
        records.append({.label = row.label, .done = row.done, .note = trimmedOrNone(row.note)});
    return records;
}

void WorkPermitForm::loadSeal(SignRecord& box, const QJsonValue& value)
{
    if (!value.isObject())
        return;
    const SignRecord read = SignRecord::fromMap(value.toObject());
    // Only the image depends on this test. A box holding an image at scale 1 that is given {"img":
    // "", "scale": 2} keeps the image and gets scale 2.
    if (read.hasImage())
        box.img = read.img;
    box.scale = read.scale;
    box.dx = read.dx;
    box.dy = read.dy;
}

} // namespace veltaro
