#pragma once

#include "desktop/screens/sites/worker_profile_dialogs.h"
#include "models/sites/worker_profile.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace veltaro {

class FormGuard;
class SubTabBar;
class WorkerProfileForm;

// "/desktop/edu/workers", the "근로자정보" tab of the education logs: the worker profiles
// of the scoped site with search, copy, delete and the registration QR on the left, and
// the side form that creates or edits one profile on the right.
class WorkerProfileTabScreen : public QWidget {
    Q_OBJECT
public:
    explicit WorkerProfileTabScreen(QWidget* parent = nullptr);

    bool isLoading() const { return loading_; }
    const QList<WorkerProfile>& profiles() const { return profiles_; }
    // The loaded profiles the search lets through, in loaded order.
    QList<WorkerProfile> filtered() const;
    bool formOpen() const;
    WorkerProfileForm* form() const { return form_; }
    QLineEdit* searchField() const { return search_; }
    QPushButton* newButton() const { return new_; }
    QPushButton* qrButton() const { return qr_; }
    SubTabBar* tabs() const { return tabs_; }
    // The row of a shown profile, or null.
    QWidget* row(const QString& profileId) const;
    WorkerRegQrDialog* qrDialog() const { return qrDialog_; }

    void load();
    void openNew();
    void openEdit(const WorkerProfile& profile);
    void closeForm();
    void save();
    void deleteProfile(const WorkerProfile& profile);
    void openClone(const WorkerProfile& profile);
    void openRegQr();

signals:
    void loaded();
    void saved();
    void cloned();
    void deleted();
    void qrOpened();

private:
    QWidget* buildAppBar();
    QWidget* buildListSection();
    QWidget* buildRow(const WorkerProfile& profile);
    void refreshList();
    void goTo(const QString& address);
    static QList<WorkerProfile> reloadAfterWrite();

    bool loading_ = true;
    QList<WorkerProfile> profiles_;
    QString searchText_;
    SubTabBar* tabs_;
    QStackedWidget* body_;
    QLineEdit* search_;
    QPushButton* qr_;
    QPushButton* new_;
    QVBoxLayout* listHolder_;
    QWidget* formDivider_;
    WorkerProfileForm* form_;
    FormGuard* formGuard_ = nullptr;
    QPointer<WorkerRegQrDialog> qrDialog_;
};

} // namespace veltaro
