#pragma once

#include "desktop/role_menu.h"
#include "services/sites/site_scope.h"

#include <QComboBox>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;

class QStyleOptionComboBox;

namespace veltaro {

class DesktopRouter;
struct Profile;
struct Site;

// What the shell needs of the signed-in session. listSites and signOut run off the UI
// thread and may throw; their failures are swallowed by the shell.
class ShellSession {
public:
    virtual ~ShellSession() = default;
    virtual std::optional<Profile> currentProfile() const = 0;
    // Every non-deleted site, newest first.
    virtual QList<Site> listSites() const = 0;
    virtual void signOut() = 0;
};

// A session of fixed values, for previews and for running without a backend.
class FixedShellSession : public ShellSession {
public:
    FixedShellSession();
    explicit FixedShellSession(std::optional<Profile> profile);
    FixedShellSession(std::optional<Profile> profile, QList<Site> sites);
    ~FixedShellSession() override;
    std::optional<Profile> currentProfile() const override;
    QList<Site> listSites() const override;
    void signOut() override;

private:
    // Held by pointer so that the shell's readers need not read the profile's fields.
    std::unique_ptr<const Profile> profile_;
    QList<Site> sites_;
};

// One clickable menu entry: icon and label, highlighted while its route is active. It
// draws itself: a frame with two labels in a layout cost every start three widgets to
// style, measure and lay out for each entry.
class SidebarEntry : public QWidget {
    Q_OBJECT
public:
    SidebarEntry(const DesktopMenuItem& item, QWidget* parent = nullptr);
    const DesktopMenuItem& item() const { return item_; }
    bool isActive() const { return active_; }
    void setActive(bool active);
    void click() { emit clicked(); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QFont labelFont() const;

    DesktopMenuItem item_;
    bool active_ = false;
};

// The administrator's site selector: loads every site once, when first shown, mends a
// missing or stale selection, and follows SiteScope::selected.
class SiteScopeSelector : public QComboBox {
    Q_OBJECT
public:
    explicit SiteScopeSelector(std::shared_ptr<ShellSession> session, QWidget* parent = nullptr);
    ~SiteScopeSelector() override;
    const QList<Site>& sites() const { return sites_; }
    bool loaded() const { return loaded_; }
    // While the loaded sites mend a missing or stale selection.
    bool isRepairing() const { return repairing_; }

    void showPopup() override;
    // The text the closed selector shows: the chosen name, cut with "…" to the field.
    QString shownText() const;
    // Runs before a picked site takes effect; the pick is dropped unless it calls `proceed`
    // (an editor with unsaved changes asks first: every page is built again for the site).
    void setBeforeChange(std::function<void(std::function<void()> proceed)> guard) { beforeChange_ = std::move(guard); }

protected:
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    QString elided(const QString& text, const QStyleOptionComboBox& option) const;
    void fill(const QList<Site>& sites);
    void followSelection();

    std::shared_ptr<ShellSession> session_;
    std::function<void(std::function<void()>)> beforeChange_;
    QList<Site> sites_;
    bool loadStarted_ = false;
    bool loaded_ = false;
    bool repairing_ = false;
};

// The sidebar: product header, the administrator's site selector, the role's menu and
// the user box with logout.
class Sidebar : public QWidget {
    Q_OBJECT
public:
    static constexpr int fixedWidth = 248;

    Sidebar(std::shared_ptr<ShellSession> session, DesktopRouter& router, QWidget* parent = nullptr);

    DesktopRole role() const { return role_; }
    QString location() const { return location_; }
    // Whether the entry of `route` is highlighted for the current location.
    bool isActive(const QString& route) const { return routeIsActive(route, location_); }
    static bool routeIsActive(const QString& route, const QString& location);

    QList<SidebarEntry*> entries() const { return entries_; }
    SiteScopeSelector* selector() const { return selector_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildMenu();
    QWidget* buildUserBox();
    void setLocation(const QString& location);
    // Signs out once the open editors' unsaved changes are settled.
    void logout();
    void signOut();

    std::shared_ptr<ShellSession> session_;
    QPointer<DesktopRouter> router_;
    QString userName_; // what the user box shows
    DesktopRole role_;
    QString location_;
    QList<SidebarEntry*> entries_;
    SiteScopeSelector* selector_ = nullptr;
};

// Every page after the sign-in sits in this shell: the sidebar and the page area. For
// the administrator, a change of the selected site rebuilds every open page.
class DesktopShell : public QWidget {
    Q_OBJECT
public:
    DesktopShell(std::shared_ptr<ShellSession> session, DesktopRouter& router, QWidget* pageArea,
                 QWidget* parent = nullptr);
    Sidebar* sidebar() const { return sidebar_; }
    QWidget* pageArea() const { return pageArea_; }
    // "scope_" and the selected site id (or "null"): pages are rebuilt when it changes.
    QString scopeKey() const { return scopeKey_; }

    // Draws the sidebar's icons of `role` (of both when unknown) and the badge's shadow ahead,
    // on any thread: a start with a remembered sign-in does it while the window is made.
    static void prepare(std::optional<DesktopRole> role);

    // A router shell factory that builds this shell over `session`.
    static std::function<QWidget*(DesktopRouter&, QWidget*)> factory(std::shared_ptr<ShellSession> session);

private:
    static QString currentScopeKey();
    void onScopeChanged();

    QPointer<DesktopRouter> router_;
    Sidebar* sidebar_;
    QWidget* pageArea_;
    QString scopeKey_;
};

} // namespace veltaro
