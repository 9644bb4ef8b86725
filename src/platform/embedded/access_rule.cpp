/*
 * Turns the one-line text of an access rule into an AccessRule, and holders back into text.
 * parseAccessRule collapses whitespace, then either matches a whole-rule phrase or, when the text
 * has a colon, lets parseClauses split it at ';' and fill in operations, column lists and the
 * author column clause by clause. Holder texts go through parseWho, which tries the text as one
 * holder first and then as several joined by " or ". Text that fits nothing throws
 * AccessRuleError, so a caller gets a complete rule or none. The AccessRule queries near the end
 * only read that result.
 */
#include "platform/embedded/access_rule.h"

#include <algorithm>

namespace veltaro::embedded {

namespace {

[[noreturn]] void fail(const QString& text, const QString& what)
{
    // One arg call fills in both texts, so a "%1" or "%2" typed in a rule is printed as it stands
    // and not replaced.
    throw AccessRuleError(QString("access rule \"%1\": %2").arg(text, what).toStdString());
}

bool isIdentChar(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'_'; }

// A kind's value: letters of either case, digits, '_' and '-'.
bool isValueChar(QChar c) { return isIdentChar(c) || (c >= u'A' && c <= u'Z') || c == u'-'; }

// A table or column name: [a-z_][a-z0-9_]*
bool isIdent(QStringView text)
{
    // The emptiness test comes first because front() needs a character to look at.
    return !text.isEmpty() && !text.front().isDigit() && std::all_of(text.begin(), text.end(), isIdentChar);
}

// Where " via COLUMN" ends the text, or -1. Only the last " via " can be followed by a name,
// which holds no space.
qsizetype viaAt(QStringView text)
{
    // " via " is five characters long, hence the + 5 here and in parseOneWho: in "owner via
    // created_by" it starts at 5 and the name at 10. In "site via a or anyone" the rest holds
    // spaces, so the result is -1 and parseWho goes on to split at " or ".
    const qsizetype at = text.lastIndexOf(u" via ");
    return at >= 0 && isIdent(text.mid(at + 5)) ? at : -1;
}

// Reads a text from its front, one step at a time.
struct Cursor {
    // What is not read yet: a view into the caller's text, which must outlive the cursor and
    // whatever take() returned.
    QStringView rest;

    // Drops one space at most. That is enough because parseAccessRule has already collapsed runs
    // of whitespace.
    void space()
    {
        if (rest.startsWith(u' '))
            rest = rest.mid(1);
    }
    bool skip(QChar c)
    {
        if (!rest.startsWith(c))
            return false;
        rest = rest.mid(1);
        return true;
    }
    // Takes the longest run of accepted characters. The run may be empty and nothing is reported
    // then, so callers test the result.
    QStringView take(bool (*accepts)(QChar))
    {
        qsizetype n = 0;
        while (n < rest.size() && accepts(rest[n]))
            ++n;
        const QStringView taken = rest.left(n);
        rest = rest.mid(n);
        return taken;
    }
};

// "TABLE" or "KIND(v1=T1, v2=T2)", at most one space around the parenthesis, '=' and each entry
void parseParents(const QString& whole, const QString& text, AccessWho& who)
{
    // A bare name is a fixed parent: its kind stays empty, and so does who.kindColumn, which is
    // how AccessWho::text tells the two forms apart.
    if (isIdent(text)) {
        who.parents = {AccessParent{{}, text}};
        return;
    }
    Cursor kinds{text};
    const QStringView kind = kinds.take(isIdentChar);
    kinds.space();
    if (!isIdent(kind) || !kinds.skip(u'(') || !kinds.rest.endsWith(u')'))
        fail(whole, "expected a parent table or KIND(value=table, ...) after \"child of\"");
    who.kindColumn = kind.toString();
    // chopped(1) drops the closing parenthesis checked above. "kind()" still yields one empty
    // entry, which fails below, so a child never ends up without parents.
    for (const QStringView raw : kinds.rest.chopped(1).split(u',')) {
        Cursor entry{raw};
        entry.space();
        const QStringView value = entry.take(isValueChar);
        entry.space();
        const bool equals = entry.skip(u'=');
        entry.space();
        const QStringView table = entry.take(isIdentChar);
        entry.space();
        // Text left over after the table name is an error too: "a=b c" is refused instead of being
        // read as a=b.
        if (value.isEmpty() || !equals || !isIdent(table) || !entry.rest.isEmpty())
            fail(whole, "expected value=table in \"" + raw.trimmed().toString() + "\"");
        for (const AccessParent& seen : who.parents) {
            // A kind value must lead to one parent table, so a second entry for it is refused even
            // when it names the same table.
            if (seen.kind == value)
                fail(whole, "kind \"" + seen.kind + "\" named twice");
        }
        who.parents.append(AccessParent{value.toString(), table.toString()});
    }
}

AccessWho parseOneWho(const QString& whole, const QString& text);

// "WHO or WHO ...": tried only when the whole text is no single holder ("shared or owner via
// COLUMN" is one). The first split whose both sides are holders wins; a child joins none.
AccessWho parseWho(const QString& whole, const QString& text)
{
    // The whole text goes first because "shared or owner via COLUMN" contains the separator
    // itself. In "site or shared or owner via c" the whole fails, the split at 4 gives "site", and
    // the recursion takes the remainder as one holder.
    try {
        return parseOneWho(whole, text);
    } catch (const AccessRuleError&) {
        static const QString separator = QStringLiteral(" or ");
        // A separator at 0 would leave an empty left side, so the loop stops there as it does at
        // -1. In "shared or owner via a or site" the split at 6 fails on "shared" and the one at
        // 21 succeeds.
        for (qsizetype at = text.indexOf(separator); at > 0; at = text.indexOf(separator, at + 1)) {
            AccessWho first;
            AccessWho rest;
            try {
                first = parseOneWho(whole, text.left(at));
                rest = parseWho(whole, text.mid(at + separator.size()));
            } catch (const AccessRuleError&) {
                continue;
            }
            AccessWho either;
            either.kind = AccessWho::Kind::Either;
            // each() lists the remainder itself before its options, and the wrapper is skipped
            // below, so the result is flat: "site or anyone or admin" becomes three options, not a
            // pair holding a pair.
            for (const AccessWho* one : QList<const AccessWho*>{&first} + rest.each()) {
                if (one->kind == AccessWho::Kind::Either)
                    continue;
                if (one->kind == AccessWho::Kind::Child)
                    fail(whole, "a child holder is not joined with \"or\"");
                either.options.push_back(*one);
            }
            return either;
        }
        // Rethrows the failure of the whole text as one holder. The inner handlers have ended by
        // now, so that is again the exception being handled.
        throw;
    }
}

// Matches exactly one holder. A fresh AccessWho is already Admin, so "admin" returns it untouched.
// `holder` is the part before " via " and stays empty when no column follows, which keeps the
// comparisons with it from matching.
AccessWho parseOneWho(const QString& whole, const QString& text)
{
    static const QString childOf = QStringLiteral("child of ");
    AccessWho who;
    const qsizetype via = viaAt(text);
    const QStringView holder = via < 0 ? QStringView() : QStringView(text).left(via);
    if (text == "admin")
        return who;
    if (text == "anyone") {
        who.kind = AccessWho::Kind::Anyone;
    } else if (text == "any site account") {
        who.kind = AccessWho::Kind::AnySite;
    } else if (text == "any site manager") {
        who.kind = AccessWho::Kind::AnySiteManager;
    } else if (text == "site" || text == "site manager") {
        who.kind = text == "site" ? AccessWho::Kind::Site : AccessWho::Kind::SiteManager;
        // Without "via" the site holders read site_id, so "site" and "site via site_id" give the
        // same AccessWho.
        who.column = "site_id";
    } else if (holder == u"site" || holder == u"site manager" || holder == u"owner" || holder == u"shared or owner") {
        who.kind = holder == u"site"           ? AccessWho::Kind::Site
                   : holder == u"site manager" ? AccessWho::Kind::SiteManager
                   : holder == u"owner"        ? AccessWho::Kind::Owner
                                               : AccessWho::Kind::SharedOrOwner;
        who.column = text.mid(via + 5);
    } else if (via > childOf.size() && text.startsWith(childOf) && text.isValidUtf16()) {
        // Text that is not valid UTF-16 names no parent.
        who.kind = AccessWho::Kind::Child;
        who.column = text.mid(via + 5);
        // The part between "child of " (9 characters) and " via ": for "child of reports via
        // report_id" that is 7 characters from 9, "reports". The test via > childOf.size()
        // guarantees at least one character here.
        parseParents(whole, text.mid(childOf.size(), via - childOf.size()), who);
    } else {
        fail(whole,
             "expected admin, anyone, any site account, any site manager, site [manager] [via COLUMN], owner via "
             "COLUMN, shared or owner via COLUMN or child of ... via COLUMN (or several joined by \"or\"), not \""
                 + text + "\"");
    }
    return who;
}

// Gives all four operations the same holder; callers then overwrite the ones that differ.
AccessRule uniform(const AccessWho& who)
{
    AccessRule rule;
    rule.who.fill(who);
    return rule;
}

void parseColumnRead(const QString& text, const QString& columns, const QString& holder, AccessRule& rule)
{
    // `text` is the whole rule and serves the error message only; what gets parsed is `holder`.
    // Testing the outer kind below is enough to keep children out, since parseWho refuses them
    // among joined options.
    AccessColumnRead read{{}, parseWho(text, holder)};
    if (read.who.kind == AccessWho::Kind::Child)
        fail(text, "a column is read by admin, anyone, site, site manager, owner or shared or owner, not a child");
    for (const QString& raw : columns.split(',')) {
        const QString name = raw.trimmed();
        if (!isIdent(name))
            fail(text, "expected \"read COLUMN, ...: WHO\", not \"read " + columns + "\"");
        // columnReader returns the first clause that lists a column, so a holder in a later clause
        // for the same column would have no effect; it is refused instead.
        if (rule.columnReader(name))
            fail(text, "column " + name + " named twice");
        read.columns << name;
    }
    rule.columnReads << read;
}

// Works like parseColumnRead except that a child holder is accepted: setting a column may follow
// the parent row.
void parseColumnSet(const QString& text, const QString& columns, const QString& holder, AccessRule& rule)
{
    AccessColumnSet set{{}, parseWho(text, holder)};
    for (const QString& raw : columns.split(',')) {
        const QString name = raw.trimmed();
        if (!isIdent(name))
            fail(text, "expected \"set COLUMN, ...: WHO\", not \"set " + columns + "\"");
        if (rule.columnSetter(name))
            fail(text, "column " + name + " set twice");
        set.columns << name;
    }
    rule.columnSets << set;
}

AccessRule parseClauses(const QString& text)
{
    AccessRule rule;
    // Marks operations already given a holder. The holder alone cannot tell, because an operation
    // nobody named holds the default Admin, the same as one given to admin.
    std::array<bool, 4> named{};
    // A trailing ';' leaves an empty clause, which has no colon and is refused.
    for (const QString& raw : text.split(';')) {
        const QString clause = raw.trimmed();
        const qsizetype colon = clause.indexOf(':');
        if (colon < 0)
            fail(text, "expected \"OPERATIONS: WHO\" in \"" + clause + "\"");
        const QString head = clause.left(colon).trimmed();
        // The space decides: "read COLUMN" is a column clause, while a plain "read" lost its
        // trailing space in trimmed() and goes on to the operations below.
        if (head.startsWith("read ")) {
            parseColumnRead(text, head.mid(5), clause.mid(colon + 1).trimmed(), rule);
            continue;
        }
        if (head.startsWith("set ")) {
            parseColumnSet(text, head.mid(4), clause.mid(colon + 1).trimmed(), rule);
            continue;
        }
        if (head == "author") {
            const QString name = clause.mid(colon + 1).trimmed();
            if (!isIdent(name))
                fail(text, "expected \"author: COLUMN\", not \"" + clause + "\"");
            if (!rule.authorColumn.isEmpty())
                fail(text, "author named twice");
            rule.authorColumn = name;
            continue;
        }
        const AccessWho who = parseWho(text, clause.mid(colon + 1).trimmed());
        for (const QString& rawOp : clause.left(colon).split(',')) {
            const QString op = rawOp.trimmed();
            QList<AccessOp> ops;
            if (op == "write")
                ops = {AccessOp::Insert, AccessOp::Update, AccessOp::Delete};
            for (AccessOp candidate : kAccessOps) {
                if (op == accessOpName(candidate))
                    ops = {candidate};
            }
            if (ops.isEmpty())
                fail(text, "unknown operation \"" + op + "\" (read, insert, update, delete, write)");
            for (AccessOp each : ops) {
                // "write" has been expanded by now, so "write: site; delete: admin" fails on
                // delete: clauses do not override one another, whatever their order.
                if (named[size_t(each)])
                    fail(text, "operation " + accessOpName(each) + " named twice");
                named[size_t(each)] = true;
                rule.who[size_t(each)] = who;
            }
        }
    }
    return rule;
}

} // namespace

// parseClauses compares operation words with these names, so changing one changes the rule
// language as well as the messages.
QString accessOpName(AccessOp op)
{
    switch (op) {
    case AccessOp::Read: return "read";
    case AccessOp::Insert: return "insert";
    case AccessOp::Update: return "update";
    case AccessOp::Delete: return "delete";
    }
    return {};
}

// Writes a holder in the words parseWho accepts. The column is spelled out even where it was
// implied: "site" comes back as "site via site_id".
QString AccessWho::text() const
{
    switch (kind) {
    case Kind::Admin: return "admin";
    case Kind::Anyone: return "anyone";
    case Kind::AnySite: return "any site account";
    case Kind::AnySiteManager: return "any site manager";
    case Kind::Either: {
        QStringList texts;
        for (const AccessWho& option : options)
            texts << option.text();
        return texts.join(" or ");
    }
    case Kind::Site: return "site via " + column;
    case Kind::SiteManager: return "site manager via " + column;
    case Kind::Owner: return "owner via " + column;
    case Kind::SharedOrOwner: return "shared or owner via " + column;
    case Kind::Child: {
        if (kindColumn.isEmpty())
            return "child of " + parents.value(0).table + " via " + column;
        QStringList entries;
        for (const AccessParent& p : parents)
            entries << p.kind + "=" + p.table;
        return "child of " + kindColumn + "(" + entries.join(", ") + ") via " + column;
    }
    }
    return {};
}

// The pointers lead into this object, so the holder must stay alive and its options unchanged
// while the list is in use. One level is enough because parseWho flattens nested options.
QList<const AccessWho*> AccessWho::each() const
{
    QList<const AccessWho*> out{this};
    for (const AccessWho& option : options)
        out << &option;
    return out;
}

QStringList AccessRule::columns() const
{
    QStringList out;
    if (ownProfile)
        out << "id"
            << "role"
            << "site_id";
    for (const AccessWho& holder : who) {
        for (const AccessWho* w : holder.each()) {
            // Holders such as admin or anyone leave both names empty; these are dropped, as are
            // repeats.
            for (const QString& c : {w->column, w->kindColumn}) {
                if (!c.isEmpty() && !out.contains(c))
                    out << c;
            }
        }
    }
    if (!authorColumn.isEmpty() && !out.contains(authorColumn))
        out << authorColumn;
    for (const AccessColumnRead& read : columnReads) {
        for (const QString& c : read.columns + QStringList{read.who.column}) {
            if (!c.isEmpty() && !out.contains(c))
                out << c;
        }
    }
    for (const AccessColumnSet& set : columnSets) {
        for (const QString& c : set.columns + QStringList{set.who.column, set.who.kindColumn}) {
            if (!c.isEmpty() && !out.contains(c))
                out << c;
        }
    }
    return out;
}

const AccessWho* AccessRule::columnSetter(const QString& column) const
{
    for (const AccessColumnSet& set : columnSets) {
        if (set.columns.contains(column))
            return &set.who;
    }
    return nullptr;
}

const AccessWho* AccessRule::columnReader(const QString& column) const
{
    for (const AccessColumnRead& read : columnReads) {
        if (read.columns.contains(column))
            return &read.who;
    }
    return nullptr;
}

QStringList AccessRule::pinnedColumns() const
{
    const AccessWho& update = who[size_t(AccessOp::Update)];
    // An update granted by site already tests the row's site, and one left to the administrator
    // has nobody to restrict. A joined holder is no site kind itself, so its site options' columns
    // are pinned below. Example: "read: site; write: owner via created_by" pins site_id.
    if (ownProfile || update.isSiteKind() || update.kind == AccessWho::Kind::Admin)
        return {};
    QStringList out;
    for (const AccessWho& holder : who) {
        for (const AccessWho* w : holder.each()) {
            if (w->isSiteKind() && !out.contains(w->column))
                out << w->column;
        }
    }
    return out;
}

AccessRule parseAccessRule(const QString& given)
{
    // Lets a rule be broken over lines or indented in a migration, and makes the exact comparisons
    // below possible.
    const QString text = given.simplified();
    if (text.isEmpty())
        fail(given, "empty rule");
    if (text.contains(':'))
        return parseClauses(text);
    if (text == "own profile") {
        AccessRule rule;
        rule.ownProfile = true;
        return rule;
    }
    if (text == "admin only")
        return uniform(AccessWho{});
    if (text == "insert only") {
        AccessRule rule;
        rule.who[size_t(AccessOp::Insert)].kind = AccessWho::Kind::Anyone;
        return rule;
    }
    if (text == "shared read, admin write") {
        AccessRule rule;
        rule.who[size_t(AccessOp::Read)].kind = AccessWho::Kind::Anyone;
        return rule;
    }
    static const QString sharedOwner = QStringLiteral("shared read, owner write via ");
    if (text.startsWith(sharedOwner) && isIdent(QStringView(text).mid(sharedOwner.size()))) {
        // The owner gets all four operations first, then read is opened to everyone, which leaves
        // insert, update and delete with the owner.
        AccessRule rule = uniform(AccessWho{AccessWho::Kind::Owner, text.mid(sharedOwner.size()), {}, {}});
        rule.who[size_t(AccessOp::Read)] = AccessWho{AccessWho::Kind::Anyone, {}, {}, {}};
        return rule;
    }
    // Among bare holders only those starting with "site" or "child of " may stand as a whole rule;
    // "anyone" alone, for one, falls through to the error.
    if (text.startsWith("site") || text.startsWith("child of "))
        return uniform(parseWho(text, text));
    fail(text, "expected site, site via COLUMN, child of ... via COLUMN, shared read, owner write via COLUMN, "
               "shared read, admin write, admin only, insert only, own profile, or clauses \"OPERATIONS: WHO; ...\"");
}

} // namespace veltaro::embedded
