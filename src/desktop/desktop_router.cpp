/*
 * Turns an address into a stack of page widgets and keeps that stack in step with navigation. go()
 * resolves the address through the sign-in redirects, matches it against the route table, makes
 * one entry per route of the matched chain and passes them to show(), which keeps the unchanged
 * leading pages and builds the rest. push() lays a single page on top without changing the
 * location; pop() takes the top page off and hands a result back. When pages about to go hold
 * unsaved forms, go() and pop() have those settled first and then run again from the start. Stack
 * changes end in present(), which brings the top page forward and emits the signals.
 */
#include "desktop/desktop_router.h"

#include "desktop/not_found_page.h"
#include "desktop/widgets/kit/form_guard.h"
#include "theme/app_style_sheet.h"
#include "widgets/style_release.h"

#include <QStackedWidget>
#include <QUrl>
#include <QUrlQuery>
#include <QVBoxLayout>

#include <algorithm>

namespace veltaro {

namespace {
const char* const routerProperty = "veltaroRouter";
const QString loginPath = QStringLiteral("/login");
const QString desktopPath = QStringLiteral("/desktop");
constexpr int maxRedirects = 5;

QStringList segmentsOf(const QString& path) { return path.split(QLatin1Char('/'), Qt::SkipEmptyParts); }

// Path segments decoded one by one, so an encoded "/" stays inside its segment.
QStringList decodedSegments(const QUrl& url)
{
    QStringList segments = segmentsOf(url.path(QUrl::FullyEncoded));
    for (QString& segment : segments)
        segment = QUrl::fromPercentEncoding(segment.toUtf8());
    return segments;
}

// Matches depth first and backtracks: a route whose own segments fit but whose children cannot use
// up the rest is given up for its next sibling, so earlier routes win. `match` is written on
// success alone. For "/desktop/sites/7", a route "/desktop" with a child "sites/:id" gives the
// matched paths "/desktop" and "/desktop/sites/7", and id = "7".
bool matchChain(const QList<RouteDef>& routes, const QStringList& segments, qsizetype offset, RouteMatch& match)
{
    for (const RouteDef& route : routes) {
        const QStringList declared = segmentsOf(route.path);
        if (offset + declared.size() > segments.size())
            continue;
        QMap<QString, QString> params;
        bool same = true;
        for (qsizetype i = 0; i < declared.size() && same; ++i) {
            const QString& part = declared.at(i);
            const QString& actual = segments.at(offset + i);
            if (part.startsWith(QLatin1Char(':')))
                params.insert(part.mid(1), actual);
            else
                same = part == actual;
        }
        if (!same)
            continue;
        const qsizetype end = offset + declared.size();
        RouteMatch deeper;
        // When the address ends exactly here the children are not tried, so a parent route is a
        // page of its own.
        if (end != segments.size() && !matchChain(route.children, segments, end, deeper))
            continue;
        match.chain = QList<const RouteDef*>{&route} + deeper.chain;
        match.matchedPaths =
            QStringList{QLatin1Char('/') + segments.first(end).join(QLatin1Char('/'))} + deeper.matchedPaths;
        match.pathParameters = params;
        // Inserted second, so a deeper route's parameter replaces a parent's of the same name.
        match.pathParameters.insert(deeper.pathParameters);
        return true;
    }
    return false;
}
} // namespace

StyleScope defaultPageStyle() { return StyleScope::core; }

// Tells a missing parameter from an empty one: "?q=" gives an empty string, no q at all gives
// nullopt.
std::optional<QString> RouteState::query(const QString& name) const
{
    if (!queryParameters.contains(name))
        return std::nullopt;
    return queryParameters.value(name);
}

RouteMatch matchRoute(const RouteTable& table, const QString& path) { return matchRoute(table, segmentsOf(path)); }

// Routes outside the shell are tried first and so win over shell routes. The chain points into
// `table`, which must outlive the match. With no match the chain stays empty and inShell false.
RouteMatch matchRoute(const RouteTable& table, const QStringList& segments)
{
    RouteMatch match;
    if (matchChain(table.outside, segments, 0, match))
        return match;
    if (matchChain(table.shell, segments, 0, match))
        match.inShell = true;
    return match;
}

std::optional<QString> redirectFor(const QString& path, bool signedIn)
{
    if (!signedIn)
        return path == loginPath ? std::nullopt : std::optional<QString>(loginPath);
    if (path == loginPath || !path.startsWith(desktopPath))
        return desktopPath;
    return std::nullopt;
}

// Copied from desktopPath during static initialisation, so it has to stay below that constant in
// this file.
const QString DesktopRouter::initialLocation = desktopPath;

// What an address comes to once its redirects are followed. The match holds pointers to routes
// inside table_.
struct DesktopRouter::Target {
    RouteState state;
    RouteMatch match;
};

DesktopRouter::DesktopRouter(RouteTable table, SignedIn isSignedIn, QObject* parent)
    : QObject(parent), table_(std::move(table)), isSignedIn_(std::move(isSignedIn))
{
    root_ = new QStackedWidget;
    root_->setObjectName(QStringLiteral("routerView"));
    root_->setProperty(routerProperty, QVariant::fromValue(static_cast<QObject*>(this)));
}

DesktopRouter::~DesktopRouter()
{
    if (!root_)
        return;
    // Once the view has a parent, that parent deletes it; just the property is cleared, so that
    // of() cannot return a router that is gone. A view without a parent is deleted here.
    if (root_->parent())
        root_->setProperty(routerProperty, QVariant());
    else
        delete root_.data();
}

QWidget* DesktopRouter::view() const { return root_; }

// Walks up from the widget itself to the nearest ancestor carrying the router property, so pages
// and the widgets inside them can find their router.
DesktopRouter* DesktopRouter::of(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget())
        if (auto* router = qobject_cast<DesktopRouter*>(w->property(routerProperty).value<QObject*>()))
            return router;
    return nullptr;
}

std::optional<DesktopRouter::Target> DesktopRouter::resolve(const QString& address, const QVariantMap& extra)
{
    QString current = address;
    // Follows up to five redirects. Signed in, "/login" becomes "/desktop" on the first pass, and
    // the second pass resolves it.
    for (int hop = 0; hop <= maxRedirects; ++hop) {
        const QUrl url(current);
        const QStringList segments = decodedSegments(url);
        const QString path = QLatin1Char('/') + segments.join(QLatin1Char('/'));
        if (const std::optional<QString> next = redirectFor(path, isSignedIn_ && isSignedIn_())) {
            current = *next;
            continue;
        }
        Target target;
        target.state.location = current;
        target.state.path = path;
        target.state.extra = extra;
        target.state.router = this;
        // The first value of a repeated key is kept: "?a=1&a=2" gives a = "1".
        for (const auto& [key, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
            if (!target.state.queryParameters.contains(key))
                target.state.queryParameters.insert(key, value);
        // Matched by segments, not by the joined path: a decoded "/" inside a segment would
        // otherwise split it in two.
        target.match = matchRoute(table_, segments);
        target.state.pathParameters = target.match.pathParameters;
        return target;
    }
    qWarning("DesktopRouter: redirect loop at %s", qPrintable(address));
    return std::nullopt;
}

QList<DesktopRouter::Entry> DesktopRouter::entriesFor(const Target& target) const
{
    QList<Entry> entries;
    // An unknown address still gets an entry, without a route; build() shows the not-found page
    // for it.
    if (!target.match.found()) {
        Entry entry;
        entry.state = target.state;
        entry.state.matchedPath = target.state.path;
        entry.identity = target.state.path;
        entries.append(entry);
        return entries;
    }
    for (qsizetype i = 0; i < target.match.chain.size(); ++i) {
        Entry entry;
        entry.route = target.match.chain.at(i);
        entry.state = target.state;
        entry.state.matchedPath = target.match.matchedPaths.at(i);
        // The identity decides whether show() may keep a page. By default it is the matched path,
        // so a change in the query alone keeps the page.
        entry.identity = entry.route->identity ? entry.route->identity(entry.state) : entry.state.matchedPath;
        entries.append(entry);
    }
    return entries;
}

void DesktopRouter::go(const QString& address, const QVariantMap& extra)
{
    const std::optional<Target> target = resolve(address, extra);
    if (!target)
        return;
    const QList<Entry> entries = entriesFor(*target);
    // The not-found page is shown inside the shell, although its match says inShell = false.
    const bool inShell = !target->match.found() || target->match.inShell;
    const QList<QWidget*> dropped = droppedBy(entries, inShell);
    if (std::none_of(dropped.cbegin(), dropped.cend(), [](const QWidget* page) { return unsavedFormsIn(page); })) {
        show(entries, inShell);
        return;
    }
    // Starts again from the address, not from the entries worked out above, because the stack or
    // the sign-in may have changed by the time the forms are settled.
    leaveFormsIn(dropped, [self = QPointer<DesktopRouter>(this), address, extra] {
        if (self)
            self->go(address, extra);
    });
}

// The pages go() would remove, for its question about unsaved forms. Entering, leaving or staying
// outside the shell gives an empty list.
QList<QWidget*> DesktopRouter::droppedBy(const QList<Entry>& entries, bool inShell) const
{
    QList<QWidget*> dropped;
    if (!inShell || !this->inShell())
        return dropped;
    qsizetype kept = 0;
    // This must count the kept pages just as show() does, or the user is asked about the wrong
    // ones. With pages for A, B and C open and A, B and D wanted, two are kept and C is dropped.
    while (kept < stack_.size() && kept < entries.size() && !stack_.at(kept).pushed
           && stack_.at(kept).route == entries.at(kept).route && stack_.at(kept).identity == entries.at(kept).identity)
        ++kept;
    for (qsizetype i = kept; i < stack_.size(); ++i)
        if (stack_.at(i).widget)
            dropped << stack_.at(i).widget.data();
    return dropped;
}

void DesktopRouter::push(const QString& address, const QVariantMap& extra, QObject* receiver, OnClosed onClosed)
{
    const std::optional<Target> target = resolve(address, extra);
    if (!target)
        return;
    // A redirected address, or one that cannot lie on top of the shell's pages, replaces the stack
    // through go(); onClosed is then not kept and will not be called.
    const bool redirected = target->state.location != address;
    if (redirected || !inShell() || (target->match.found() && !target->match.inShell)) {
        go(target->state.location, extra);
        return;
    }
    // Just the last route of the chain is pushed; its parents are not built beneath it.
    Entry entry = entriesFor(*target).constLast();
    entry.pushed = true;
    // Remembers that a receiver was given, so pop() can tell one that has since gone from none at
    // all and skips the callback in the first case.
    entry.hasReceiver = receiver != nullptr;
    entry.receiver = receiver;
    entry.onClosed = std::move(onClosed);
    build(entry);
    stack_.append(entry);
    present();
}

bool DesktopRouter::pop(const QVariant& result)
{
    if (!canPop())
        return false;
    if (QWidget* top = currentPage(); top && unsavedFormsIn(top)) {
        leaveFormsIn(top, [self = QPointer<DesktopRouter>(this), page = QPointer<QWidget>(top), result] {
            // Popped only when the page asked about is still the top one.
            if (self && page && self->currentPage() == page)
                self->pop(result);
        });
        // True here means the request was taken up; the page may still be open, and stays so if
        // the forms are not left.
        return true;
    }
    Entry closed = stack_.takeLast();
    dropEntry(closed);
    present();
    // Called last, with the page off the stack and the one below shown, so the callback may itself
    // navigate. Pages removed by show() do not get this call.
    if (closed.onClosed && (!closed.hasReceiver || closed.receiver))
        closed.onClosed(result);
    return true;
}

// Remakes pages in place from their stored state, except those `keep` accepts. Nothing is asked
// about unsaved forms, so a page holding them has to be kept by the caller.
void DesktopRouter::rebuildPages(const std::function<bool(const QWidget* page)>& keep)
{
    for (Entry& entry : stack_) {
        if (keep && entry.widget && keep(entry.widget))
            continue;
        dropEntry(entry);
        build(entry);
    }
    present();
}

void DesktopRouter::show(QList<Entry> entries, bool inShell)
{
    // Crossing the shell's border keeps no page, since the holders live in a different stack on
    // either side. They are dropped before the shell changes under them.
    if (inShell != this->inShell()) {
        for (Entry& entry : stack_)
            dropEntry(entry);
        stack_.clear();
        if (inShell)
            ensureShell();
        else
            dropShell();
    }
    // Pages whose route and identity stay the same are kept, with their state.
    qsizetype kept = 0;
    while (kept < stack_.size() && kept < entries.size() && !stack_.at(kept).pushed
           && stack_.at(kept).route == entries.at(kept).route && stack_.at(kept).identity == entries.at(kept).identity)
        ++kept;
    while (stack_.size() > kept) {
        Entry dropped = stack_.takeLast();
        dropEntry(dropped);
    }
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (i < kept) {
            // A kept page is not built again, but its entry takes the new state, so currentState()
            // gives the new query and extra.
            stack_[i].state = entries.at(i).state;
            continue;
        }
        // Built before it is appended: the entry is copied, and the copy must already carry its
        // holder and widget.
        build(entries[i]);
        stack_.append(entries.at(i));
    }
    present();
}

void DesktopRouter::ensureShell()
{
    pageArea_ = new QStackedWidget;
    pageArea_->setObjectName(QStringLiteral("pageArea"));
    // Without a factory the page area is itself the shell.
    shell_ = shellFactory_ ? shellFactory_(*this, pageArea_) : pageArea_.data();
    // Joining the stack shows it and lays it out: polished first, its text is measured in the
    // fonts it shows, not in the window's and then again.
    shell_->ensurePolished();
    root_->addWidget(shell_);
    root_->setCurrentWidget(shell_);
}

void DesktopRouter::dropShell()
{
    if (!shell_)
        return;
    root_->removeWidget(shell_);
    shell_->hide();
    shell_->deleteLater();
    shell_ = nullptr;
    // Cleared at once, though deletion comes later: build() and present() take a null page area to
    // mean that pages go straight into the root.
    pageArea_ = nullptr;
}

void DesktopRouter::dropEntry(Entry& entry)
{
    // An entry already dropped has no holder, so a second call does nothing.
    if (!entry.holder)
        return;
    // Later, not now: the page may be the sender of the navigation in progress.
    if (auto* stack = qobject_cast<QStackedWidget*>(entry.holder->parentWidget()))
        stack->removeWidget(entry.holder);
    entry.holder->hide();
    // What the style drew and noted for this page is never used again.
    releasePageStyleEntries(entry.holder);
    entry.holder->deleteLater();
    entry.holder = nullptr;
    entry.widget = nullptr;
}

void DesktopRouter::build(Entry& entry)
{
    // The rules are in place before the page is made: what it polishes while it is made is
    // polished once, under them.
    QStackedWidget* area = pageArea_ ? pageArea_.data() : root_.data();
    auto* holder = new QWidget(area);
    holder->setStyleSheet(appStyleSheetRules(entry.route ? entry.route->page.style : StyleScope::core));
    auto* fill = new QVBoxLayout(holder);
    fill->setContentsMargins(0, 0, 0, 0);
    area->addWidget(holder);
    // Set before the page is made, so that its build function can already use the holder.
    entry.state.host = holder;
    entry.widget = entry.route ? entry.route->page.build(entry.state) : new NotFoundPage(entry.state.path, holder);
    fill->addWidget(entry.widget);
    entry.holder = holder;
}

void DesktopRouter::present()
{
    QWidget* top = currentPage();
    if (top) {
        QWidget* holder = stack_.constLast().holder;
        // Two levels to switch: the page within the page area, then the shell within the root.
        // Outside the shell the holder sits in the root directly.
        if (pageArea_)
            pageArea_->setCurrentWidget(holder);
        root_->setCurrentWidget(pageArea_ ? shell_.data() : holder);
    }
    const QString now = location();
    // locationChanged is sent on a real change alone, while pageShown follows whenever there is a
    // top page, also after a push or a pop.
    if (now != lastLocation_) {
        lastLocation_ = now;
        emit locationChanged(now);
    }
    if (top)
        emit pageShown(top);
}

// The matched path of the topmost page that was not pushed, without its query; a pushed page
// leaves the location as it was. Empty when the stack is.
QString DesktopRouter::location() const
{
    for (auto it = stack_.crbegin(); it != stack_.crend(); ++it)
        if (!it->pushed)
            return it->state.matchedPath;
    return {};
}

QWidget* DesktopRouter::currentPage() const { return stack_.isEmpty() ? nullptr : stack_.constLast().widget.data(); }

// Bottom page first, one item per entry; an entry whose widget is gone gives null.
QList<QWidget*> DesktopRouter::pages() const
{
    QList<QWidget*> out;
    for (const Entry& entry : stack_)
        out.append(entry.widget.data());
    return out;
}

// Points into the stack, so it must not be held across a navigation.
const RouteState* DesktopRouter::currentState() const { return stack_.isEmpty() ? nullptr : &stack_.constLast().state; }

} // namespace veltaro

#include "moc_desktop_router.cpp"
