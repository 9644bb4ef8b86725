#pragma once

#include <QString>

#include <functional>

namespace veltaro {

// How a save reaches the id of the document it writes: the kept id, or the one `create`
// answers when there is none yet, kept from then on even when the rest of the save fails
// (an editor hands its DocumentId::ensure), so a retried save never makes a second row.
// A class rather than an alias, so that the services' headers declare it ahead.
class EnsureId : public std::function<QString(const std::function<QString()>& create)> {
public:
    using function::function;
};

// The id a save writes: the row `create` makes when `ensureId` keeps none yet, else the kept
// one brought up to date by `update` (a row just created needs no update).
QString createOrUpdate(const EnsureId& ensureId, const std::function<QString()>& create,
                       const std::function<void(const QString& id)>& update);

} // namespace veltaro
