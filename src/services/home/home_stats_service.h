#pragma once

#include <optional>

namespace veltaro {

// The administrator's overview counts; a count whose query failed stays none.
struct HomeStats {
    std::optional<int> sites;
    std::optional<int> users;
    std::optional<int> workLogs;
};

class HomeStatsService {
public:
    // Three count queries (count headers, no rows fetched), each on its own: live sites,
    // live profiles, and every safety work log including deleted ones.
    static HomeStats load();
};

} // namespace veltaro
