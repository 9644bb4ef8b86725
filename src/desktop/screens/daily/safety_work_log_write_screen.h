#pragma once

#include "desktop/widgets/kit/doc_editor.h"
#include "models/daily/safety_work_log.h"
#include "models/sites/site_approval_settings.h"
#include "models/sites/site_attendance_defaults.h"

#include <QDate>
#include <QJsonObject>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltaro {

class EditGrid;
class GrowingTextEdit;

// What the editor reads before it shows: the scoped sites, the stored log (none for a new
// one, or a missing id) and the approval settings of the form's site.
struct WorkLogOpening {
    QList<Site> sites;
    std::optional<SafetyWorkLog> log;
    std::optional<SiteApprovalSettings> approval;
};

// "/desktop/worklog/new" and "/desktop/worklog/:id/edit": the whole form in the printed
// log's order. The row is written at the first "저장" (create), later ones update it; the
// PDF is archived within the save.
class SafetyWorkLogWriteScreen : public DocEditor {
    Q_OBJECT
public:
    explicit SafetyWorkLogWriteScreen(std::optional<QString> id, QWidget* parent = nullptr);

    bool isEdit() const { return editing_; }
    QDate logDate() const { return date_; }
    QString weather() const { return weather_; }
    std::optional<QString> siteId() const { return siteId_; }
    QLabel* siteLabel() const { return siteLabel_; }
    QComboBox* weatherBox() const { return weatherBox_; }
    QLineEdit* staffField() const { return staff_; }
    QLineEdit* hoursField() const { return hours_; }
    QLineEdit* rateField() const { return rate_; }
    EditGrid* mustCheckGrid() const { return mustChecks_; }
    EditGrid* riskGrid() const { return risks_; }
    EditGrid* workerGrid() const { return workers_; }
    EditGrid* equipmentGrid() const { return equipment_; }
    EditGrid* accidentGrid() const { return accidents_; }
    QLabel* sealLabel(bool safety) const { return safety ? safetySeal_ : managerSeal_; }

    // The 18 keys the form saves, from the inputs as they stand.
    QJsonObject content() const;
    // The date picker (2020-01-01 to 2035-01-01); a picked day recomputes the figures.
    void pickDate();
    void openAttendancePanel();
    void applyAttendance(const SiteAttendanceDefaults& defaults);
    void loadFromTbm();
    void saveLog();

private:
    QWidget* buildForm();
    QWidget* buildBasics();
    QWidget* buildNotes();
    QWidget* buildApproval();
    void fill(const WorkLogOpening& opening);
    void fillFromLog(const SafetyWorkLog& log);
    void applyApproval(const SiteApprovalSettings& settings);
    void recalcAccidentFree();
    void setDate(const QDate& day);
    void showSeals();
    void showWeather();
    std::optional<Site> formSite() const;
    void goBack();

    bool editing_ = false;
    QDate date_;
    QString weather_ = WorkLogContent::defaultWeather;
    QList<Site> sites_;
    std::optional<QString> siteId_;
    QString notableRecord_;
    std::optional<QString> safetySealValue_;
    std::optional<QString> managerSealValue_;

    QLabel* siteLabel_ = nullptr;
    QPushButton* dateButton_ = nullptr;
    QComboBox* weatherBox_ = nullptr;
    QLineEdit* staff_ = nullptr;
    QLineEdit* hours_ = nullptr;
    QLineEdit* rate_ = nullptr;
    EditGrid* mustChecks_ = nullptr;
    EditGrid* risks_ = nullptr;
    EditGrid* workers_ = nullptr;
    EditGrid* equipment_ = nullptr;
    EditGrid* accidents_ = nullptr;
    GrowingTextEdit* checkActions_ = nullptr;
    GrowingTextEdit* specialNotes_ = nullptr;
    GrowingTextEdit* opinions_ = nullptr;
    QLineEdit* safetyName_ = nullptr;
    QLineEdit* managerName_ = nullptr;
    QLabel* safetySeal_ = nullptr;
    QLabel* managerSeal_ = nullptr;
};

} // namespace veltaro
