#pragma once

#include "models/edu/education_log.h"
#include "models/sites/worker_profile.h"
#include "services/edu/education_log_service.h"

#include <QFrame>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class BusySpinner;

// What the attendee card asks its editor.
struct EduAttendeeHost {
    std::function<std::optional<QString>()> logId; // the stored log or its draft; none before
    std::function<EducationLog()> form;            // the form as the next write would store it
    QLineEdit* count = nullptr;                    // "교육인원"
};

// "참석 근로자": the site's waiting worker profiles and this log's own. A tick assigns the
// profile to the log at once, under the form's set key; a cleared box lets it wait again.
// The count field follows the assigned profiles, except that the first load keeps a stored
// count. At a save the assigned profiles are filed again under the saved set key.
class EduAttendeeCard : public QFrame {
    Q_OBJECT
public:
    static inline const QString noIdText = QStringLiteral("세트 키를 저장/선택한 뒤 참석 근로자를 배정할 수 있습니다.");

    EduAttendeeCard(EduAttendeeHost host, QWidget* parent = nullptr);

    // "site|date|kind|special no|doc no|company": a change of it reads the candidates again.
    static QString setKeyText(const EducationLog& log);
    static WorkerSetKey setKeyOf(const EducationLog& log);

    // The attendee writes of a save, decided when it starts: the assigned profiles are filed
    // under the saved set key, those that still name the log but were cleared wait again.
    EducationLogService::AttendeeFiling pendingFiling(const QString& logId) const;
    // Reads the candidates when the set key changed since the last read, or always with
    // `force` or before a first read succeeded. Only the newest read's answer is used.
    void load(bool force = false);
    // Shows candidates read with the log for the form's set key, as a load would.
    void showCandidates(QList<WorkerProfile> profiles);
    void toggle(const QString& profileId, bool on);
    void moveToOtherLog(const WorkerProfile& profile);
    void importExisting();

    const QList<WorkerProfile>& candidates() const { return candidates_; }
    const QSet<QString>& assignedIds() const { return assigned_; }
    bool isBusy() const { return busy_; }
    QString bodyText() const;
    QPushButton* importButton() const { return import_; }
    QPushButton* refreshButton() const { return refresh_; }

signals:
    // A read of the candidates answered (or failed).
    void loadFinished();
    // A tick, move or import answered.
    void changed();

private:
    void setBusy(bool busy);
    void takeCandidates(QList<WorkerProfile> profiles);
    void syncCount(const QSet<QString>& assigned, bool initial);
    QSet<QString> assignedIn(const QList<WorkerProfile>& profiles) const;
    void redraw();
    void showAssignment(const QString& profileId);
    QWidget* row(const WorkerProfile& profile);

    struct RowWidgets {
        QFrame* frame = nullptr;
        QCheckBox* tick = nullptr;
    };

    EduAttendeeHost host_;
    QList<WorkerProfile> candidates_;
    QSet<QString> assigned_;
    bool busy_ = false;
    bool loadedOnce_ = false;
    std::optional<QString> lastKey_;
    int readSerial_ = 0;
    QHash<QString, RowWidgets> rows_;

    BusySpinner* spinner_ = nullptr;
    QPushButton* import_ = nullptr;
    QPushButton* refresh_ = nullptr;
    QVBoxLayout* body_ = nullptr;
};

// The texts of a profile's row: "업체 · 직종" (blank parts left out) and "제출 yyyy-MM-dd HH:mm"
// (creation time, else submit date; "" without either).
QString attendeeCompanyLine(const WorkerProfile& profile);
QString attendeeSubmittedLine(const WorkerProfile& profile);

} // namespace veltaro
