#pragma once

#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QStackedWidget>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <optional>

namespace veltaro {

class DesktopRouter;
enum class StyleScope; // theme/style_scope.h

// The style rules of a page that names none: the core pages' (StyleScope::core).
StyleScope defaultPageStyle();

// What a page learns from the address it was opened for.
struct RouteState {
    QString location;    // the whole address as given, query included
    QString path;        // its decoded path, without trailing "/"
    QString matchedPath; // the part of the path this page's route answers
    QMap<QString, QString> pathParameters;
    QMap<QString, QString> queryParameters;
    QVariantMap extra; // in-memory objects handed over by the caller; empty when none
    DesktopRouter* router = nullptr;
    // The widget the page goes into, which holds the style rules of the page's part. A page
    // made inside it is styled once: under the style sheet, a polished page moved to a new
    // parent (or given rules of its own) is polished all over again.
    QWidget* host = nullptr;

    QString param(const QString& name) const { return pathParameters.value(name); }
    std::optional<QString> query(const QString& name) const;
};

using PageFactory = std::function<QWidget*(const RouteState&)>;

// How a route builds its page. `pendingScreen` names a screen that is not built yet:
// until it is, the factory shows a plain page saying so. The page is styled with the
// rules of `style` (theme/app_style_sheet.h).
struct PageSpec {
    PageFactory build;
    QString pendingScreen;
    StyleScope style = defaultPageStyle();
};

// One route as declared: a top-level route has an absolute path, a child only its own
// segments after its parent's path. Its children follow it in matching order.
struct RouteDef {
    QString path;
    PageSpec page;
    QList<RouteDef> children;
    // The page's identity; navigating to the same route with the same identity keeps the
    // open page. Without one it is the matched path.
    std::function<QString(const RouteState&)> identity;

    bool pending() const { return !page.pendingScreen.isEmpty(); }
};

// The routes of the program: those outside the shell (the sign-in page) and those shown
// inside it, each list in matching order.
struct RouteTable {
    QList<RouteDef> outside;
    QList<RouteDef> shell;
};

// The route chain that answers a path: a parent first, its matched child after it.
struct RouteMatch {
    bool inShell = false;
    QList<const RouteDef*> chain;
    QStringList matchedPaths;
    QMap<QString, QString> pathParameters;

    bool found() const { return !chain.isEmpty(); }
};

// The first route (in table order) whose path, or one of whose children's, matches the
// whole path. Literal segments win over parameters only by coming first.
RouteMatch matchRoute(const RouteTable& table, const QString& path);
// The same over decoded path segments (a segment may hold an encoded "/").
RouteMatch matchRoute(const RouteTable& table, const QStringList& segments);

// Where the sign-in rule sends a navigation instead, or nothing to carry it out.
std::optional<QString> redirectFor(const QString& path, bool signedIn);

// The program's router: maps addresses to page stacks, inside the shell or outside it.
// "go" replaces the stack with the target's route chain; "push" puts one page on top. Inside
// the shell, a "go" or "pop" that drops a page holding typed or picked work (form_guard.h)
// goes only once that work is settled: at once, or after the question; 취소 stays.
class DesktopRouter : public QObject {
    Q_OBJECT
public:
    static const QString initialLocation;

    using SignedIn = std::function<bool()>;
    // Builds the frame around the shell's page area (the sidebar and so on).
    using ShellFactory = std::function<QWidget*(DesktopRouter& router, QWidget* pageArea)>;
    using OnClosed = std::function<void(const QVariant& result)>;

    DesktopRouter(RouteTable table, SignedIn isSignedIn, QObject* parent = nullptr);
    ~DesktopRouter() override;

    void setShellFactory(ShellFactory factory) { shellFactory_ = std::move(factory); }
    const RouteTable& table() const { return table_; }

    // The widget that shows the routed pages; the caller places it (and then owns it).
    QWidget* view() const;
    // The router whose view holds `widget`, or null.
    static DesktopRouter* of(const QWidget* widget);

    void start() { go(initialLocation); }
    void go(const QString& address, const QVariantMap& extra = {});
    // `onClosed` runs when the pushed page is closed by pop(), only while `receiver` still
    // exists; a go() that replaces the page does not run it.
    void push(const QString& address, const QVariantMap& extra = {}, QObject* receiver = nullptr,
              OnClosed onClosed = {});
    // Closes the top page, after the question when it holds unsaved work; false when there
    // is only one.
    bool pop(const QVariant& result = {});
    bool canPop() const { return stack_.size() > 1; }
    // Discards every open page and builds each again for the same address and extra.
    // `keep`: pages it answers true for stay as they are.
    void rebuildPages(const std::function<bool(const QWidget* page)>& keep = {});
    // The property a page sets (true) when it shows nothing of the selected site: a change
    // of the site keeps it (DesktopShell).
    static constexpr const char* siteIndependentPage = "siteIndependentPage";

    // The path of the current address; a pushed page on top does not change it.
    QString location() const;
    QWidget* currentPage() const;
    QList<QWidget*> pages() const;
    const RouteState* currentState() const;
    bool inShell() const { return pageArea_ != nullptr; }

signals:
    void locationChanged(const QString& path);
    void pageShown(QWidget* page);

private:
    // One open page of the stack.
    struct Entry {
        RouteState state;
        const RouteDef* route = nullptr; // null: no route answers the path
        QString identity;
        bool pushed = false;
        QPointer<QWidget> widget;
        // What the page stack holds: the page inside a holder with its part's style rules.
        QPointer<QWidget> holder;
        bool hasReceiver = false;
        QPointer<QObject> receiver;
        OnClosed onClosed;
    };
    struct Target;

    std::optional<Target> resolve(const QString& address, const QVariantMap& extra);
    QList<Entry> entriesFor(const Target& target) const;
    // The open pages that showing `entries` would drop; none on a way out of the shell, which
    // only signing out takes (and settles first).
    QList<QWidget*> droppedBy(const QList<Entry>& entries, bool inShell) const;
    // Replaces the stack, keeping the open pages that stay the same.
    void show(QList<Entry> entries, bool inShell);
    void ensureShell();
    void dropShell();
    void dropEntry(Entry& entry);
    void build(Entry& entry);
    void present();

    RouteTable table_;
    SignedIn isSignedIn_;
    ShellFactory shellFactory_;
    QPointer<QStackedWidget> root_;
    QPointer<QWidget> shell_;
    QPointer<QStackedWidget> pageArea_;
    QList<Entry> stack_;
    QString lastLocation_;
};

} // namespace veltaro
