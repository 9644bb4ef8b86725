#pragma once

#include <QString>

#include <optional>

namespace veltaro {

struct Profile;

// What an account's rights let it write, read from the access rules the servers enforce
// (declared once in the migrations). It only tells a person early: the server still refuses
// whatever the rules refuse, and what only a row can tell (its owner) counts as allowed.
class WriteRights {
public:
    // Why `profile` may not insert and update a row of `table` of the site `siteId`, as a short
    // Korean sentence; "" when it may, or when nothing can be told (no profile, no rule). An
    // empty `siteId` stands for the account's own site.
    static QString refusal(const std::optional<Profile>& profile, const QString& table, const QString& siteId);
};

} // namespace veltaro
