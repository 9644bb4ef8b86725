#pragma once

#include "desktop/widgets/kit/form_dialog.h"
#include "models/cost/hazard_report.h"
#include "services/kit/unreadable_row.h"

#include <QDate>
#include <QList>
#include <QSet>
#include <QString>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QVBoxLayout;

namespace veltaro {

class MonthSearchBar;
struct Profile;
struct Site;
struct RaLibraryItem;

// "위험 및 조치확인서": the hazards workers reported from the worker app with their uploaded
// confirmation PDFs, one month at a time. The worker app writes them, so there is no
// editor: the page opens, downloads, deletes and registers them into the hazard library.
class ActionReportScreen : public QWidget {
    Q_OBJECT
public:
    explicit ActionReportScreen(QWidget* parent = nullptr);
    ~ActionReportScreen() override;

    bool isLoading() const { return loading_; }
    // The rows that pass the search (trimmed, case-sensitive, in content or reporter).
    QList<HazardReport> shownRows() const;
    // The month's reports that could not be read: marked above the list.
    const QList<UnreadableRow>& unreadable() const { return unreadable_; }

private:
    ActionReportScreen(const std::optional<Profile>& profile, QWidget* parent);

    void load();
    void stepMonth(int months);
    void showState();
    void showSiteControl();
    QWidget* buildHeader();
    QWidget* buildBody();
    QWidget* card(const HazardReport& report);
    bool allTicked() const;
    void toggleAll();
    void openPdf(const HazardReport& report);
    void downloadTicked();
    void deleteReport(const HazardReport& report);
    void reflect(const HazardReport& report);

    const bool admin_;
    const bool mayManage_; // delete and register: the administrator and site managers
    std::optional<QString> chosenSite_;
    QDate month_;
    QList<Site> sites_;
    QList<HazardReport> rows_;
    QList<UnreadableRow> unreadable_;
    std::optional<QString> error_;
    bool loading_ = true;
    bool downloading_ = false;
    QSet<QString> ticked_;
    int loadTicket_ = 0; // only the newest load's answer counts

    MonthSearchBar* monthBar_ = nullptr;
    QWidget* siteHolder_ = nullptr;
    QPushButton* tickAll_ = nullptr;
    QPushButton* download_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QVBoxLayout* bodyHolder_ = nullptr;
    QWidget* body_ = nullptr;
};

// "위험성평가 반영 등록": the hazard and its improvement as they are, the accident type,
// frequency and severity to grade it, and the tick that enables "반영 등록".
class ActionReportReflectDialog : public FormDialog {
    Q_OBJECT
public:
    ActionReportReflectDialog(const QString& hazard, const QString& measure, QWidget* parent = nullptr);

    // The library entry to add: source "조치확인서", no site, no worker opinion.
    RaLibraryItem entry() const;

private:
    QString hazard_;
    QString measure_;
    QLineEdit* accidentType_;
    QComboBox* frequency_;
    QComboBox* severity_;
};

} // namespace veltaro
