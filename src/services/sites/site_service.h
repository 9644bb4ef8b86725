#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace veltaro {

class RevisionCounter;
struct Site;
struct SiteSaveArgs;

// A save refused because another live site has that name (compared trimmed): the server
// refuses it whichever screen writes. Says "같은 이름의 현장이 이미 있습니다: NAME".
class SiteNameTakenError : public std::runtime_error {
public:
    explicit SiteNameTakenError(const QString& name);
};

// What the site list's delete says when it reached no row.
inline const QString siteNoRowChangedMessage = QStringLiteral("변경된 행이 없습니다 (권한/RLS 또는 컬럼 확인 필요)");

// Reads and writes of `sites`. Every list is newest first and leaves out deleted sites.
class SiteService {
public:
    // Every site, whatever the role (the site list), read now; the answer is remembered for
    // the calls below.
    static QList<Site> getAllUnfiltered();
    // The same list as last read for this account, read only when none is remembered or a
    // site was saved or deleted since: what a page opened after the selector takes.
    static QList<Site> knownUnfiltered();
    // The administrator: every site; anyone else: the site of their profile, if any. Both
    // as remembered (see knownUnfiltered).
    static QList<Site> getAll();
    // A list read before the asker is known (beside the sign-in's profile read), then kept
    // for the account signed in as getAllUnfiltered (the administrator) or getAll (anyone
    // else, their own site of it) keeps what it reads.
    struct AheadRead {
        int revision = 0;
        QList<Site> sites;
    };
    static AheadRead readAhead();
    static void keepAhead(const AheadRead& read);
    // The columns a Site reads, for a read that embeds sites.
    static QString columns();
    // At most one site: the one a screen works on, from getAll.
    static QList<Site> getScoped();
    // The first of getScoped, or null: for readers that keep the site without its fields.
    static std::shared_ptr<const Site> scopedSite();
    // A soft-deleted site is returned like any other.
    static std::optional<Site> getById(const QString& id);
    // Throws SiteNameTakenError when another live site has the name.
    static Site save(const SiteSaveArgs& args);
    // Throws with siteNoRowChangedMessage when no visible row matched.
    static void softDelete(const QString& id);

    static std::optional<QString> getQrToken(const QString& siteId);
    static QString ensureQrToken(const QString& siteId);
    static QString rotateQrToken(const QString& siteId);

    // Raised after every successful save and soft delete.
    static RevisionCounter& revision();

    // The row save() writes. accident_free_target_hours is cleared by every save.
    static QJsonObject saveRow(const SiteSaveArgs& args);
    // A fresh worker-registration token: a random UUID v4 without its "-", 32 lowercase hex digits.
    static QString newQrToken();
};

// The site ids list screens filter by, for the signed-in profile.
QStringList scopedSiteIds();

} // namespace veltaro
