#include "services/home/home_start.h"

#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "platform/async/together.h"
#include "platform/backend/auth_client.h"
#include "platform/backend/backend_client.h"
#include "platform/clock/clock.h"
#include "platform/config/preference_store.h"
#include "services/accounts/auth_service.h"
#include "services/home/home_stats_service.h"
#include "services/home/site_manager_dashboard.h"
#include "services/sites/site_scope.h"
#include "services/sites/site_service.h"

#include <QDebug>
#include <QJsonValue>

#include <mutex>
#include <vector>

namespace veltaro {

namespace {
// The account that signed in last here and whether it was the administrator: which reads its
// next sign-in sends beside the profile. "admin:<user id>" or "site:<user id>".
const QString kLastAccount = QStringLiteral("home_start_last_account");

struct Read {
    QString userId;
    QDate day; // the boards' month and memos are of this day
    std::optional<HomeStats> stats;
    std::optional<QJsonValue> site; // the profile's site with its boards; null: no site
};

std::mutex readLock;
std::optional<Read>& lastRead()
{
    static std::optional<Read> read;
    return read;
}

struct LastAccount {
    DesktopRole role;
    QString userId;
};

// The account that signed in here last and its role then; none when unknown.
std::optional<LastAccount> lastAccount()
{
    try {
        const QString last = PreferenceStore::instance().text(kLastAccount).value_or(QString());
        for (const auto& [prefix, role] : {std::pair{QStringLiteral("admin:"), DesktopRole::developer},
                                           std::pair{QStringLiteral("site:"), DesktopRole::siteManager}})
            if (last.startsWith(prefix))
                return LastAccount{role, last.mid(prefix.size())};
    } catch (const PreferenceError&) {
    }
    return std::nullopt;
}

// Whether the account was the administrator at its last sign-in here; none when unknown.
std::optional<bool> wasAdministrator(const QString& userId)
{
    const std::optional<LastAccount> last = lastAccount();
    if (!last || last->userId != userId)
        return std::nullopt;
    return last->role == DesktopRole::developer;
}

void rememberAccount(const QString& userId, bool administrator)
{
    try {
        PreferenceStore::instance().setText(
            kLastAccount, (administrator ? QStringLiteral("admin:") : QStringLiteral("site:")) + userId);
    } catch (const PreferenceError&) {
    }
}

// The part of the last read that belongs to the account signed in now.
std::optional<Read>* readOfCurrentAccount()
{
    std::optional<Read>& read = lastRead();
    const std::optional<QString> userId = AuthService::currentUserId();
    if (!read || !userId || read->userId != *userId)
        return nullptr;
    return &read;
}

// The profile of the account signed in now, read with what its home shows (as its role was at
// its last sign-in here: an administrator's counts and site list, a site manager's site with
// its boards) in the same round trip; none without a user or a profile row.
std::optional<Profile> readProfileWithHome(Read& read, std::optional<SiteService::AheadRead>& sites)
{
    const std::optional<AuthUser> user = Backend::client().auth().currentUser();
    if (!user)
        return std::nullopt;
    read.userId = user->id;
    const std::optional<bool> administrator = wasAdministrator(user->id);
    std::optional<QJsonObject> row;
    std::vector<std::function<void()>> reads{[&] {
        PostgrestQuery query = Backend::client().from(QStringLiteral("profiles"));
        if (administrator == true) {
            query.select(QStringLiteral("*"));
        } else {
            query.select(QStringLiteral("*,sites(%1)").arg(SiteManagerDashboard::boardsSelect()));
            SiteManagerDashboard::filterBoards(query, QStringLiteral("sites"), read.day);
        }
        row = query.eq(QStringLiteral("id"), user->id).maybeSingle();
    }};
    if (administrator != false) {
        reads.push_back([&] {
            try {
                sites = SiteService::readAhead();
            } catch (const std::exception& error) {
                qDebug().noquote() << QStringLiteral("HomeStart 현장 목록 실패: ") + QString::fromUtf8(error.what());
            }
        });
        reads.push_back([&] { read.stats = HomeStatsService::load(); });
    }
    runTogether(reads);
    if (!row)
        return std::nullopt;
    if (administrator != true)
        read.site = row->value(QStringLiteral("sites"));
    return Profile::fromJson(*row);
}

// Keeps what was read for the home of the account now signed in, and its role for the next time.
void keepForHome(Read read, const std::optional<SiteService::AheadRead>& sites)
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    if (!profile)
        return;
    rememberAccount(read.userId, resolveDesktopRole(profile) == DesktopRole::developer);
    if (sites)
        SiteService::keepAhead(*sites);
    const std::lock_guard lock(readLock);
    lastRead() = std::move(read);
}

// `authenticate` with the profile read given to it, what the home shows read beside it and kept.
void readBesideProfile(const std::function<void(const std::function<std::optional<Profile>()>&)>& authenticate)
{
    HomeStart::forget();
    Read read;
    read.day = Clock::instance().today();
    std::optional<SiteService::AheadRead> sites;
    authenticate([&] { return readProfileWithHome(read, sites); });
    keepForHome(std::move(read), sites);
}
} // namespace

void HomeStart::signIn(const QString& id, const QString& password)
{
    readBesideProfile([&](const auto& readProfile) { AuthService::signIn(id, password, readProfile); });
}

void HomeStart::restore()
{
    readBesideProfile([](const auto& readProfile) { AuthService::init(readProfile); });
}

std::optional<HomeStats> HomeStart::takeStats()
{
    const std::lock_guard lock(readLock);
    std::optional<Read>* read = readOfCurrentAccount();
    if (!read)
        return std::nullopt;
    return std::exchange((*read)->stats, std::nullopt);
}

std::optional<SiteManagerDashboardData> HomeStart::takeDashboard(const QDate& memoToday, const QDate& memoTomorrow)
{
    std::optional<QJsonValue> site;
    {
        const std::lock_guard lock(readLock);
        std::optional<Read>* read = readOfCurrentAccount();
        if (!read || (*read)->day != Clock::instance().today())
            return std::nullopt;
        site = std::exchange((*read)->site, std::nullopt);
    }
    if (!site)
        return std::nullopt;
    if (!site->isObject())
        return SiteManagerDashboardData{}; // a profile without a site: nothing to show
    try {
        return SiteManagerDashboard::fromSiteRow(site->toObject(), memoToday, memoTomorrow);
    } catch (const std::exception& error) {
        qDebug().noquote() << QStringLiteral("HomeStart 현장 현황 실패: ") + QString::fromUtf8(error.what());
        return std::nullopt;
    }
}

std::optional<DesktopRole> HomeStart::lastRole()
{
    const std::optional<LastAccount> last = lastAccount();
    return last ? std::optional(last->role) : std::nullopt;
}

void HomeStart::forget()
{
    const std::lock_guard lock(readLock);
    lastRead().reset();
}

} // namespace veltaro
