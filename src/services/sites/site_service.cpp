/*
 * Reads and writes sites and remembers the last lists read, so that opening a page need not cost a
 * round trip. Each remembered list is tied to an asker key and to the revision counter's value
 * from before its read; save() and softDelete() raise the counter, which makes every remembered
 * list stale at once. The role decides which list a caller gets: the administrator the unfiltered
 * one, anyone else that of their own site. Tokens are written to the table but read back through a
 * separate view.
 */
#include "services/sites/site_service.h"
#include "models/accounts/profile.h"
#include "models/sites/site.h"
#include "services/sites/site_save_args.h"
#include "services/sites/site_tokens.h"

#include "models/kit/json_fields.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/backend_errors.h"
#include "services/accounts/auth_service.h"
#include "services/kit/revision_counter.h"
#include "services/kit/row_writes.h"
#include "services/sites/site_scope.h"

#include <QJsonValue>
#include <QMutex>
#include <QUuid>

#include <functional>

namespace veltaro {

namespace {
// The outer optional decides whether the key enters the row, the inner one whether it carries a
// value or null. An address not passed leaves its column untouched by an update; one passed as
// null clears it.
template <typename T, typename Convert>
void putIfPassed(QJsonObject& row, const char* key, const Passed<T>& arg, Convert convert)
{
    if (arg)
        row.insert(QLatin1String(key), *arg ? convert(**arg) : QJsonValue());
}

// For inserts, where "not passed" and "passed as null" both end up as null.
template <typename T, typename Convert>
QJsonValue valueOrNull(const Passed<T>& arg, Convert convert)
{
    return arg && *arg ? convert(**arg) : QJsonValue();
}

const auto asText = [](const QString& v) { return QJsonValue(v); };
const auto asFlag = [](bool v) { return QJsonValue(v); };
const auto asNumber = [](double v) { return QJsonValue(v); };
const auto asDate = [](const QDate& v) { return QJsonValue(json::wireDate(v)); };

const QString sitesTable = QStringLiteral("sites");
// Every column a Site reads, named: the hosted project grants no select of the tokens on
// sites (so "*" is refused there); a site's tokens are read through site_tokens.
const QString siteColumns =
    QStringLiteral("id,name,is_active,address,construction_start,construction_end,"
                   "daily_work_hours,accident_free_target_hours,created_at,updated_at,deleted_at");
const QString tokensView = QStringLiteral("site_tokens");

// The descending order matters beyond display: scopedSites and repairSelection take the first site
// as the newest.
PostgrestQuery liveSites()
{
    return Backend::client()
        .from(sitesTable)
        .select(siteColumns)
        .isNull(QStringLiteral("deleted_at"))
        .order(QStringLiteral("created_at"), false);
}

QList<Site> toSites(const QJsonArray& rows)
{
    QList<Site> sites;
    sites.reserve(rows.size());
    for (const QJsonValue& row : rows)
        sites.append(Site::fromJson(row.toObject()));
    return sites;
}

// No profile and a profile without a site both read as "".
QString profileSiteId(const std::optional<Profile>& profile)
{
    return profile ? profile->siteId.value_or(QString()) : QString();
}

// The sites last read, for each of the two lists: read again after a site is saved or
// deleted here, for another account or another project, and whenever a page asks for
// them fresh (the site list). The sign-in reads them beside the profile (readAhead); every
// page opened afterwards, the site selector first, takes them from here instead of
// spending a round trip on them.
enum class SiteList { unfiltered, own };

class KnownSites {
public:
    std::optional<QList<Site>> find(SiteList list, const QString& key)
    {
        QMutexLocker lock(&mutex_);
        const Entry& entry = entries_[int(list)];
        // An empty key marks a slot that was never filled. Otherwise both the asker and the
        // revision must match, so a change of account or a later save turns the entry into a miss.
        if (entry.key.isEmpty() || entry.key != key || entry.revision != SiteService::revision().value())
            return std::nullopt;
        return entry.sites;
    }
    // `revision` is the counter's value before the read began: a save that ended meanwhile
    // leaves the entry stale.
    void keep(SiteList list, const QString& key, int revision, const QList<Site>& sites)
    {
        QMutexLocker lock(&mutex_);
        entries_[int(list)] = {key, revision, sites};
    }

private:
    struct Entry {
        QString key;
        int revision = -1;
        QList<Site> sites;
    };
    QMutex mutex_;
    // Indexed by the value of SiteList, so a new list there needs another slot here.
    Entry entries_[2];
};

KnownSites& knownSites()
{
    static KnownSites known;
    return known;
}

// Who asks of which project: the answer is theirs alone.
QString askerKey(const std::optional<Profile>& profile)
{
    // An empty key means that the answer cannot be attributed to anyone; callers then read without
    // remembering.
    if (!profile || !Backend::isInitialized())
        return {};
    const BackendClient& client = Backend::client();
    // The site id and role are part of the key, so a profile moved to another site or given
    // another role does not get the list remembered for the old one.
    return client.baseUrl().toString() + QLatin1Char('|') + client.anonKey() + QLatin1Char('|') + profile->id
           + QLatin1Char('|') + profileSiteId(profile) + QLatin1Char('|') + QString::number(int(profile->role));
}

QList<Site> readAndKeep(SiteList list, const QString& key, const std::function<QList<Site>()>& read)
{
    // Must be taken before read(). If it is 4 here and a save raises it to 5 during the read, the
    // list is kept under 4 and find() rejects it.
    const int revision = SiteService::revision().value();
    QList<Site> sites = read();
    if (!key.isEmpty())
        knownSites().keep(list, key, revision, sites);
    return sites;
}

// A remembered empty list is still an answer and is returned without reading again; only a missing
// or stale entry leads to a read.
QList<Site> knownOrRead(SiteList list, const QString& key, const std::function<QList<Site>()>& read)
{
    if (!key.isEmpty())
        if (std::optional<QList<Site>> known = knownSites().find(list, key))
            return *known;
    return readAndKeep(list, key, read);
}

QList<Site> readUnfiltered() { return toSites(liveSites().execute()); }
} // namespace

QList<Site> SiteService::getAllUnfiltered()
{
    // Skips the lookup on purpose but still keeps the result, so the next knownUnfiltered()
    // returns this fresh list.
    return readAndKeep(SiteList::unfiltered, askerKey(AuthService::currentProfile()), readUnfiltered);
}

QList<Site> SiteService::knownUnfiltered()
{
    return knownOrRead(SiteList::unfiltered, askerKey(AuthService::currentProfile()), readUnfiltered);
}

// Nothing can be kept yet because the key needs a profile. The revision travels with the list, so
// a save between this call and keepAhead() still makes the entry stale.
SiteService::AheadRead SiteService::readAhead()
{
    const int revision = SiteService::revision().value();
    return {revision, readUnfiltered()};
}

void SiteService::keepAhead(const AheadRead& read)
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    const QString key = askerKey(profile);
    if (key.isEmpty())
        return;
    // The role picks the slot: the administrator's later calls look in `unfiltered`, everyone
    // else's getAll() looks in `own`.
    if (resolveDesktopRole(profile) == DesktopRole::developer) {
        knownSites().keep(SiteList::unfiltered, key, read.revision, read.sites);
        return;
    }
    const QString siteId = profileSiteId(profile);
    if (siteId.isEmpty())
        return;
    // Filters locally what getAll() would ask the server for. The result may be empty, when the
    // profile's site is not in the list, and is kept all the same.
    QList<Site> own;
    for (const Site& site : read.sites)
        if (site.id == siteId)
            own.append(site);
    knownSites().keep(SiteList::own, key, read.revision, own);
}

QString SiteService::columns() { return siteColumns; }

QList<Site> SiteService::getAll()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    if (resolveDesktopRole(profile) == DesktopRole::developer)
        return knownUnfiltered();
    const QString siteId = profileSiteId(profile);
    if (siteId.isEmpty())
        return {};
    // The lambda holds a copy of the site id and runs only when nothing current is remembered.
    return knownOrRead(SiteList::own, askerKey(profile),
                       [siteId] { return toSites(liveSites().eq(QStringLiteral("id"), siteId).execute()); });
}

QList<Site> SiteService::getScoped()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    if (resolveDesktopRole(profile) == DesktopRole::developer)
        return scopedSites(profile, knownUnfiltered(), SiteScope::selected());
    if (profileSiteId(profile).isEmpty())
        return {};
    // The selection belongs to the administrator, so none is passed here.
    return scopedSites(profile, getAll(), std::nullopt);
}

std::shared_ptr<const Site> SiteService::scopedSite()
{
    const QList<Site> scoped = getScoped();
    if (scoped.isEmpty())
        return nullptr;
    return std::make_shared<const Site>(scoped.first());
}

// Goes to the server on each call and does not filter on deleted_at, unlike the lists built from
// liveSites().
std::optional<Site> SiteService::getById(const QString& id)
{
    const std::optional<QJsonObject> row =
        Backend::client().from(sitesTable).select(siteColumns).eq(QStringLiteral("id"), id).maybeSingle();
    if (!row)
        return std::nullopt;
    return Site::fromJson(*row);
}

SiteNameTakenError::SiteNameTakenError(const QString& name)
    : std::runtime_error(QStringLiteral("같은 이름의 현장이 이미 있습니다: %1").arg(name.trimmed()).toStdString())
{
}

// The id decides between update and insert. The row is read back with the same columns as the
// lists, so the returned Site holds what the server stored.
Site SiteService::save(const SiteSaveArgs& args)
{
    const QJsonObject row = saveRow(args);
    PostgrestQuery query = args.id ? Backend::client().from(sitesTable).update(row).eq(QStringLiteral("id"), *args.id)
                                   : Backend::client().from(sitesTable).insert(row);
    QJsonObject written;
    try {
        // 23505 is PostgreSQL's code for a unique violation. It becomes SiteNameTakenError; other
        // errors pass on unchanged.
        written = query.select(siteColumns).single();
    } catch (const PostgrestError& error) {
        // The only unique rule of a site's own columns is its live name (migration 0240).
        if (error.code() == QLatin1String("23505"))
            throw SiteNameTakenError(args.name);
        throw;
    }
    const Site site = Site::fromJson(written);
    // Reached only after a successful write, so a refused save leaves the remembered lists in use.
    revision().bump();
    return site;
}

void SiteService::softDelete(const QString& id)
{
    try {
        RowWrites::softDelete(sitesTable, id);
    } catch (const NoRowChangedError&) {
        // Replaces the general error with the text the site list shows; the revision is not
        // raised, since nothing changed.
        throw std::runtime_error(siteNoRowChangedMessage.toStdString());
    }
    revision().bump();
}

std::optional<QString> SiteService::getQrToken(const QString& siteId)
{
    return readSiteToken(siteId, QStringLiteral("qr_token"));
}

QString SiteService::ensureQrToken(const QString& siteId)
{
    // A null token and an empty one both count as missing and lead to a new one; an existing token
    // is returned unchanged, so codes already handed out keep matching.
    const std::optional<QString> stored = getQrToken(siteId);
    if (stored && !stored->isEmpty())
        return *stored;
    return rotateQrToken(siteId);
}

QString SiteService::rotateQrToken(const QString& siteId)
{
    return rotateSiteToken(siteId, QStringLiteral("qr_token"));
}

std::optional<QString> readSiteToken(const QString& siteId, const QString& column)
{
    const std::optional<QJsonObject> row =
        Backend::client().from(tokensView).select(column).eq(QStringLiteral("id"), siteId).maybeSingle();
    // A missing row and a null column give the same empty result, while a stored "" comes back as
    // "".
    if (!row || !row->value(column).isString())
        return std::nullopt;
    return row->value(column).toString();
}

QString rotateSiteToken(const QString& siteId, const QString& column)
{
    const QString token = SiteService::newQrToken();
    // Asks back only the id, because the token columns of this table cannot be selected; the id is
    // enough to see whether a row was reached. The revision is not raised, as the remembered lists
    // carry no tokens.
    const QJsonArray changed = Backend::client()
                                   .from(sitesTable)
                                   .update(QJsonObject{{column, token}})
                                   .eq(QStringLiteral("id"), siteId)
                                   .select(QStringLiteral("id"))
                                   .execute();
    // A token that reached no row would show a QR code the web form refuses.
    if (changed.isEmpty())
        throw NoRowChangedError();
    return token;
}

QStringList scopedSiteIds()
{
    const std::optional<Profile> profile = AuthService::currentProfile();
    if (resolveDesktopRole(profile) == DesktopRole::developer)
        return scopedSiteIds(profile, SiteService::getScoped());
    // A site manager's ids come from the profile alone, so no list of sites is read for them.
    return scopedSiteIds(profile, {});
}

RevisionCounter& SiteService::revision() { return RevisionCounter::shared<SiteService>(); }

// An update carries only the passed columns, an insert names them all. Updating with just a name
// therefore writes two keys: the name and the null target hours.
QJsonObject SiteService::saveRow(const SiteSaveArgs& args)
{
    QJsonObject row{{QStringLiteral("name"), args.name}, {QStringLiteral("accident_free_target_hours"), QJsonValue()}};
    if (args.id) {
        putIfPassed(row, "address", args.address, asText);
        putIfPassed(row, "is_active", args.isActive, asFlag);
        putIfPassed(row, "construction_start", args.constructionStart, asDate);
        putIfPassed(row, "construction_end", args.constructionEnd, asDate);
        putIfPassed(row, "daily_work_hours", args.dailyWorkHours, asNumber);
        return row;
    }
    row.insert(QStringLiteral("address"), valueOrNull(args.address, asText));
    // The condition tests whether a value is present, not the flag itself: a passed false stays
    // false, while nothing or null makes the new site active.
    row.insert(QStringLiteral("is_active"), args.isActive && *args.isActive ? **args.isActive : true);
    row.insert(QStringLiteral("construction_start"), valueOrNull(args.constructionStart, asDate));
    row.insert(QStringLiteral("construction_end"), valueOrNull(args.constructionEnd, asDate));
    row.insert(QStringLiteral("daily_work_hours"), valueOrNull(args.dailyWorkHours, asNumber));
    return row;
}

QString SiteService::newQrToken()
{
    // The text without braces has 36 characters; removing its four hyphens leaves 32.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).remove(QLatin1Char('-')).toLower();
}

} // namespace veltaro
