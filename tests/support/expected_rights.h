#pragma once

#include "platform/embedded/access_rule.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace veltaro::test {

// The roles the expected rights name, seen from a row (or object) of one site.
enum class Role { Admin, Manager, OtherManager, Worker, LoneWorker, Deactivated, Anon };
inline constexpr int kRoleCount = 7;

QString roleName(Role role);

// What each role may do to one table or bucket, written from what the program and the apps
// beside it do, not from the rule text: the access cases check every declared rule against
// these rows. Letters r, i, u, d (read, insert, update, delete); a capital letter gives the
// right only on the role's own rows (its profile, rows naming it as owner or author, or rows
// whose parent it owns; for r, shared rows too). For a bucket, r is listing its keys.
struct ExpectedRights {
    QString target;                         // a table, or "bucket:" and a bucket id
    std::array<QString, kRoleCount> rights; // by Role
    // Columns that only the site's manager and the administrator set, whoever else updates the row.
    QStringList managerColumns = {};

    bool allows(Role role, embedded::AccessOp op, bool own) const;
};

const QList<ExpectedRights>& expectedRights();
// Null for a target without a row.
const ExpectedRights* expectedRightsOf(const QString& target);

} // namespace veltaro::test
