#pragma once

#include "desktop/widgets/kit/side_sheet.h"
#include "models/accounts/profile.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <optional>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QStackedWidget;

namespace veltaro {

struct Site;

// The list filters of the user page. `site` holds a site id, noSite for accounts without
// one, or nothing for every site.
struct UserFilter {
    static inline const QString noSite = QStringLiteral("__none__");
    enum class Status { all, active, inactive };

    QString search;
    std::optional<UserRole> role;
    std::optional<QString> site;
    Status status = Status::all;
};

// What the signed-in account may do on the user page.
struct UserPageRights {
    // The administrator: site managers and workers; a site manager: workers; others: none.
    static QList<UserRole> creatableRoles(const std::optional<Profile>& me);
    static bool isAdmin(const std::optional<Profile>& me) { return me && me->role == UserRole::admin; }
    // The administrator sees every account; anyone else the workers of the own site.
    static bool sees(const std::optional<Profile>& me, const Profile& account);
};

// "ID/PW 생성" (the administrator) or "근로자 계정" (a site manager): the accounts with their
// filters, the side panel that creates and edits one, password resets, the active and AI
// switches and the soft delete.
class UserManagementScreen : public QWidget {
    Q_OBJECT
public:
    explicit UserManagementScreen(QWidget* parent = nullptr);
    ~UserManagementScreen() override;

    // The loaded accounts that pass the rights and `filter`, in their order.
    static QList<Profile> filtered(const QList<Profile>& accounts, const UserFilter& filter,
                                   const std::optional<Profile>& me);

    bool isLoading() const { return loading_; }
    const std::optional<QString>& loadError() const { return loadError_; }
    const QList<Profile>& accounts() const { return accounts_; }
    QList<Profile> shownAccounts() const { return filtered(accounts_, filter_, me_); }
    const UserFilter& filter() const { return filter_; }
    SideSheet* sheet() const { return sheet_; }

    void load();
    void openCreate();
    void openEdit(const Profile& account);
    void resetPassword(const Profile& account);
    void deleteAccount(const Profile& account);
    enum class Switch { active, aiTest, aiSettings };
    void flip(const Profile& account, Switch which);

signals:
    void loadFinished();
    void actionFinished();

private:
    QWidget* buildHeader();
    QWidget* buildFilters();
    void takeFilters();
    void rebuildSiteFilter();
    void showState();
    void rebuildTable();
    void addRow(QGridLayout* grid, int row, const Profile& account);
    QWidget* actionCell(const Profile& account);
    QString siteText(const Profile& account) const;
    void openSheet(const std::optional<Profile>& edited);
    void failed(const QString& context, const std::exception_ptr& error);

    std::optional<Profile> me_;
    bool loading_ = true;
    std::optional<QString> loadError_;
    QList<Profile> accounts_;
    QHash<QString, QString> siteNames_;
    QList<Site> sites_;
    UserFilter filter_;
    bool fillingFilters_ = false;

    QLabel* counter_ = nullptr;
    QLineEdit* search_ = nullptr;
    QComboBox* roleFilter_ = nullptr;
    QComboBox* siteFilter_ = nullptr;
    QComboBox* statusFilter_ = nullptr;
    QStackedWidget* states_ = nullptr;
    QLabel* errorText_ = nullptr;
    QWidget* tableHost_ = nullptr;
    QPointer<SideSheet> sheet_;
};

} // namespace veltaro
