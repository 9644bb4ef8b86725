/*
 * Chooses between two writes by watching whether ensureId calls the create callback; a flag set
 * there skips the update.
 */
#include "services/kit/ensure_id.h"

namespace veltaro {

QString createOrUpdate(const EnsureId& ensureId, const std::function<QString()>& create,
                       const std::function<void(const QString& id)>& update)
{
    bool created = false;
    const QString id = ensureId([&] {
        created = true;
        return create();
    });
    if (!created)
        update(id);
    return id;
}

} // namespace veltaro
