#pragma once

#include "models/accounts/profile.h"
#include "services/admin/user_admin_service.h"

#include <QHash>
#include <QList>
#include <QWidget>

#include <memory>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace veltaro {

class SwitchBox;
struct Site;
namespace SettingsKit {
class ButtonBusy;
}

// What the user page knows when it opens the panel.
struct AccountFormContext {
    std::optional<Profile> me;
    QList<Site> sites;                 // offered as a worker's site
    QHash<QString, QString> siteNames; // every site's name, deleted ones too
};

// The body of the user page's side panel: creates an account (no `edited`) or edits one.
// A site manager's account brings its site: a new one is made with the typed name, an
// existing one renamed. While a submit runs the panel cannot be closed.
class UserAccountForm : public QWidget {
    Q_OBJECT
public:
    UserAccountForm(AccountFormContext context, std::optional<Profile> edited, QWidget* parent = nullptr);
    ~UserAccountForm() override;

    bool isSubmitting() const { return submitting_; }
    std::optional<UserRole> chosenRole() const;
    void submit();

signals:
    // After a successful create or save, with its message.
    void saved(const QString& message);
    void cancelRequested();

private:
    QWidget* buildRoleSection();
    QWidget* buildManagerSite();
    QWidget* buildWorkerSite();
    QWidget* buildIdentity();
    QWidget* buildPerson();
    QWidget* buildFooter();
    void showRoleSections();
    // The first check that fails, as its message; empty when the form may be sent.
    QString refusal() const;
    std::optional<QString> workerSite() const;
    AccountFields fields() const;
    // The field of a profile column, for a refusal that names it; null for another column.
    QLineEdit* fieldOf(const QString& column) const;
    void setSubmitting(bool on);

    AccountFormContext context_;
    std::optional<Profile> edited_;
    bool submitting_ = false;

    QComboBox* role_ = nullptr;
    QWidget* managerSite_ = nullptr;
    QLineEdit* siteName_ = nullptr;
    QWidget* workerSiteBox_ = nullptr;
    QComboBox* siteChoice_ = nullptr;
    QLineEdit* email_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLineEdit* grade_ = nullptr;
    QLineEdit* title_ = nullptr;
    SwitchBox* aiTest_ = nullptr;
    SwitchBox* aiSettings_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* submit_ = nullptr;
    std::unique_ptr<SettingsKit::ButtonBusy> busy_;
};

// A text field with a "자동 생성" button that puts a new generated password in.
QWidget* passwordField(QLineEdit*& field);
// A caption over a field, in the form's label style.
QLabel* fieldCaption(const QString& text);

} // namespace veltaro
