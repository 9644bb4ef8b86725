#pragma once

#include "models/workplan/sign_record.h"
#include "models/workplan/work_permit.h"

#include <QDate>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace veltaro {

struct RaSusiItem;

// One risk line of the permit form; the tick lives only on the form.
struct PermitRiskRow {
    QString hazard;
    QString riskLevel;
    QString measure;
    QString residual;
    bool ticked = false;

    // Neither hazard nor measure: such a line is not stored, and an import fills it.
    bool isBlank() const { return hazard.trimmed().isEmpty() && measure.trimmed().isEmpty(); }
};

// One of the form's two manager lines, with the person's seal or signature.
struct PermitManagerRow {
    QString role;
    QString deptTitle;
    QString name;
    SignRecord seal;
};

// One of the nine fixed checks: answered "이행" (true), "미이행" (false) or not at all.
struct PermitCheckRow {
    QString label;
    std::optional<bool> done;
    QString note;
};

// What the permit editor holds, apart from its widgets: opened from a stored permit or
// blank, changed by the form, and read back into the records a save writes.
struct WorkPermitForm {
    enum Seat { writer, manager, supervisor };
    static inline const std::array<QString, 3> seatKeys{QStringLiteral("writer"), QStringLiteral("manager"),
                                                        QStringLiteral("supervisor")};

    QString siteId;
    QString siteName;
    std::optional<QDate> permitDate;
    std::optional<QDate> writeDate;
    QString workName;
    QString workPeriod;
    QString workLocation;
    QString workCompany;
    QStringList kinds; // in the order they were ticked
    std::array<SignRecord, 3> seats;
    QList<PermitManagerRow> managers; // "관리감독자", then "작업지휘자"
    QList<PermitRiskRow> risks;
    QList<PermitCheckRow> checks; // the nine fixed checks in order

    // A new permit (none) or a stored one's header, with today for each unset date; the
    // rows are the blank ones until fillChildren.
    static WorkPermitForm opened(const QString& siteId, const QString& siteName,
                                 const std::optional<WorkPermitLog>& log, const QDate& today);
    // A stored permit's rows: exactly the two managers (the last of each role), the risks
    // as stored (two blank lines when none), the nine checks by exact label (the later wins).
    void fillChildren(const QList<WorkPermitManager>& storedManagers, const QList<WorkPermitRisk>& storedRisks,
                      const QList<WorkPermitCheck>& storedChecks);
    // The seats and the managers' seals from a permit's signatures; anything missing keeps
    // what the form holds.
    void loadSignatures(const QJsonObject& signatures);

    // A click on a kind: unticked when chosen, else ticked at the end.
    void toggleKind(const QString& key);
    // A click on a check's chip: the current answer clears, the other one is set.
    void answer(int check, bool done);
    // Imported ad-hoc lines, in the order given: each fills the first blank risk line, else
    // a new one; the residual and the tick of a filled line stay.
    void importRisks(const QList<RaSusiItem>& picks);

    // An earlier permit taken over by "복사": its texts, dates and kinds, and the seats its
    // approval holds.
    void copyHeader(const WorkPermitLog& source);
    void copyManagers(const QList<WorkPermitManager>& storedManagers, const QJsonObject& signatures);
    void copyRisks(const QList<WorkPermitRisk>& storedRisks);
    void copyChecks(const QList<WorkPermitCheck>& storedChecks);

    // What a save writes: the header (id "" until it has one), the update of a stored one
    // (no site, a date only when set), and the rows.
    WorkPermitLog record(const QString& id) const;
    QJsonObject updateValues() const;
    QJsonObject signatures() const;
    QList<WorkPermitManager> managerRecords() const;
    QList<WorkPermitRisk> riskRecords() const;
    QList<WorkPermitCheck> checkRecords() const;

    // A stored signature record laid over `box`: scale and offset as read; an empty or
    // unreadable image keeps the one held; a value that is no object changes nothing.
    static void loadSeal(SignRecord& box, const QJsonValue& value);
};

} // namespace veltaro
