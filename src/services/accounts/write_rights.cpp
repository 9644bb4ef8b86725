#include "services/accounts/write_rights.h"

#include "models/accounts/profile.h"
#include "platform/embedded/declared_rules.h"

namespace veltaro {

namespace {

using embedded::AccessOp;
using embedded::AccessRule;
using embedded::AccessWho;

// The account as the rules see it: active, its role and its site.
struct Account {
    bool siteManager = false;
    QString siteId; // "" without one
};

bool mayDo(const QString& table, AccessOp op, const Account& account, const QString& rowSite, int depth = 0);

bool holds(const AccessWho& who, const Account& account, const QString& rowSite, int depth)
{
    switch (who.kind) {
    case AccessWho::Kind::Admin: return false;
    case AccessWho::Kind::Anyone: return true;
    case AccessWho::Kind::AnySite: return !account.siteId.isEmpty();
    case AccessWho::Kind::AnySiteManager: return account.siteManager && !account.siteId.isEmpty();
    case AccessWho::Kind::Site:
    case AccessWho::Kind::SiteManager:
        if (account.siteId.isEmpty() || (who.kind == AccessWho::Kind::SiteManager && !account.siteManager))
            return false;
        return account.siteId == rowSite;
    // Only the row tells whose it is; a new row is the writer's own.
    case AccessWho::Kind::Owner:
    case AccessWho::Kind::SharedOrOwner: return true;
    case AccessWho::Kind::Either:
        for (const AccessWho& option : who.options)
            if (holds(option, account, rowSite, depth))
                return true;
        return false;
    case AccessWho::Kind::Child:
        // Writing a child changes its parent, a row of the same site.
        for (const embedded::AccessParent& parent : who.parents)
            if (mayDo(parent.table, AccessOp::Update, account, rowSite, depth + 1))
                return true;
        return false;
    }
    return false;
}

bool mayDo(const QString& table, AccessOp op, const Account& account, const QString& rowSite, int depth)
{
    const AccessRule* rule = embedded::declaredAccessRule(table);
    // A rule the client cannot read tells nothing; the migrations' own checks keep parents acyclic.
    if (!rule || rule->ownProfile || depth > 8)
        return true;
    return holds((*rule)[op], account, rowSite, depth);
}

bool mayPut(const QString& table, const Account& account, const QString& rowSite)
{
    return mayDo(table, AccessOp::Insert, account, rowSite) && mayDo(table, AccessOp::Update, account, rowSite);
}

} // namespace

QString WriteRights::refusal(const std::optional<Profile>& profile, const QString& table, const QString& siteId)
{
    if (!profile)
        return {};
    if (profile->deleted || !profile->isActive.value_or(false))
        return QStringLiteral("비활성화된 계정이라 저장할 수 없습니다.");
    if (profile->role == UserRole::admin)
        return {};
    const Account account{profile->role == UserRole::siteManager, profile->siteId.value_or(QString())};
    const QString rowSite = siteId.isEmpty() ? account.siteId : siteId;
    if (mayPut(table, account, rowSite))
        return {};
    // What a site manager of the row's site could do says which fact of the account stands in the way.
    const QString someSite = rowSite.isEmpty() ? QStringLiteral("-") : rowSite;
    if (!mayPut(table, Account{true, someSite}, someSite))
        return QStringLiteral("이 문서는 관리자만 저장할 수 있습니다.");
    if (account.siteId.isEmpty())
        return QStringLiteral("현장이 지정되지 않은 계정이라 저장할 수 없습니다.");
    if (account.siteId != rowSite)
        return QStringLiteral("다른 현장의 문서라 저장할 수 없습니다.");
    return QStringLiteral("근로자 계정은 이 문서를 저장할 수 없습니다.");
}

} // namespace veltaro
