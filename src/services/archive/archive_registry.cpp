/*
 * Builds the one registry the process shares: each area's register function adds its parts, then
 * the rebuild blocks are put in number order.
 */
#include "services/archive/archive_registry.h"

#include <algorithm>

namespace veltaro {

const ArchiveRegistry& ArchiveRegistry::all()
{
    static const ArchiveRegistry registry = [] {
        ArchiveRegistry r;
        registerWorkplanArchive(r);
        registerEduArchive(r);
        registerTbmArchive(r);
        registerRiskArchive(r);
        registerDailyArchive(r);
        registerHeatArchive(r);
        registerCostArchive(r);
        registerPhotoSheetArchive(r);
        // Blocks with the same number stay in the registration order above.
        std::stable_sort(r.blocks_.begin(), r.blocks_.end(),
                         [](const RebuildBlock& a, const RebuildBlock& b) { return a.number < b.number; });
        return r;
    }();
    return registry;
}

} // namespace veltaro
