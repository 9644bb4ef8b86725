#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <stdexcept>
#include <vector>

namespace veltaro::embedded {

// Rule text that does not follow the vocabulary; the message says what was expected.
class AccessRuleError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class AccessOp { Read = 0, Insert = 1, Update = 2, Delete = 3 };

inline constexpr std::array<AccessOp, 4> kAccessOps{AccessOp::Read, AccessOp::Insert, AccessOp::Update,
                                                    AccessOp::Delete};

QString accessOpName(AccessOp op);

// One parent a child row follows. `kind` is empty for a fixed parent, otherwise the value of
// the row's kind column that points at this parent table.
struct AccessParent {
    QString kind;
    QString table;
};

// Who, besides the administrator, may do one operation on a row.
struct AccessWho {
    enum class Kind {
        Admin,          // nobody else
        Anyone,         // every active account
        Site,           // the row's `column` holds the account's site id
        SiteManager,    // as Site, and the account is a site manager (not a worker)
        Owner,          // the row's `column` holds the account's user id
        SharedOrOwner,  // the row's `column` is null (shared) or holds the account's user id
        Child,          // the row follows the parent row whose key is in `column`
        AnySite,        // every active account that belongs to a site (not a self sign-up)
        AnySiteManager, // every active site manager that belongs to a site
        Either,         // any of `options` ("WHO or WHO")
    };
    Kind kind = Kind::Admin;
    QString column;
    QString kindColumn;             // Child with several parents: the column naming the parent
    QList<AccessParent> parents;    // Child: one fixed parent, or one per kind
    std::vector<AccessWho> options; // Either: two or more holders, none of them a child

    QString text() const;
    bool isSiteKind() const { return kind == Kind::Site || kind == Kind::SiteManager; }
    // This holder and, for Either, its options.
    QList<const AccessWho*> each() const;
};

// "read COLUMN, ...: WHO": columns of a table that only the administrator and WHO read in
// a row, while the row itself follows the read rule (a site's tokens in the site list).
struct AccessColumnRead {
    QStringList columns;
    AccessWho who;
};

// "set COLUMN, ...: WHO": columns of a table that only the administrator and WHO give a
// value on insert or change on update, while the row itself follows the write rule (a
// report's deletion mark among what the site's workers write). A child WHO sets what it may
// set of the same column of its parent (the parent's own "set" holder, else its update).
struct AccessColumnSet {
    QStringList columns;
    AccessWho who;
};

// A table's or bucket's declared rule, by operation. `ownProfile` is the rule of `profiles`:
// an account reads and edits its own row, the administrator every row and a site manager
// the worker accounts of the own site, which stay workers of that site; nobody but the
// administrator changes the role, site, activation or deletion of the own row.
struct AccessRule {
    bool ownProfile = false;
    std::array<AccessWho, 4> who;
    // "author: COLUMN": a new row must carry the inserting account's own id in this column,
    // the administrator's rows too (rows never name someone else as their author).
    QString authorColumn;
    QList<AccessColumnRead> columnReads;
    QList<AccessColumnSet> columnSets;

    // Who besides the administrator reads `column` in a row it reads; null when the row's
    // read rule says.
    const AccessWho* columnReader(const QString& column) const;
    // Who besides the administrator sets `column`; null when the write rule says.
    const AccessWho* columnSetter(const QString& column) const;

    const AccessWho& operator[](AccessOp op) const { return who[size_t(op)]; }
    // Every column of the row the rule reads.
    QStringList columns() const;
    // Columns an update by anyone but the administrator leaves as they were: the site
    // columns of the rule when the update is not itself granted by site (an owner keeps
    // the row in its site, so the new row passes the same site rule as the old).
    QStringList pinnedColumns() const;
};

// The vocabulary, one rule per table or bucket:
//   site                                      read and write: the site whose id is in site_id
//   site via COLUMN                           the same, with the site id in COLUMN
//   site manager [via COLUMN]                 (as a clause's WHO) as site, for site managers only
//   child of TABLE via COLUMN                 a row follows its parent's rule (reads the
//                                             parent's read, writes the parent's update)
//   child of KIND(v1=TABLE1, v2=TABLE2) via COLUMN
//                                             the parent table is chosen by the value of KIND
//   shared read, owner write via COLUMN       every active account reads; COLUMN = user id writes
//   shared read, admin write
//   admin only
//   insert only                               every active account inserts; the administrator reads
//   own profile                               the rule of profiles (see AccessRule)
// or clauses joined by ";", each "OPS: WHO" with OPS from read, insert, update, delete and
// write (= insert, update, delete), and WHO one of: admin, anyone, any site account (an
// account that belongs to a site), any site manager, site [manager] [via COLUMN],
// owner via COLUMN, shared or owner via COLUMN (null counts as everybody's), child of ... via
// COLUMN, or several of these but child joined by " or " (any of them), plus at most one "author: COLUMN" (a table's new rows carry their inserter's id
// there), clauses "read COLUMN, ...: WHO" (those columns of a row readable only by WHO,
// which is then not a child of anything) and clauses "set COLUMN, ...: WHO" (those columns
// set only by WHO). An operation no clause names is the
// administrator's alone. The administrator may always do everything. In bucket rules the
// columns are path1, path2, ... (the key's segments) and owner (who stored the object).
AccessRule parseAccessRule(const QString& text);

} // namespace veltaro::embedded
