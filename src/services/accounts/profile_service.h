#pragma once

#include <optional>

namespace veltaro {

struct Profile;

class ProfileService {
public:
    // The signed-in user's `profiles` row; nullopt without a sign-in or without a row.
    // Backend and parse errors reach the caller.
    static std::optional<Profile> getCurrentProfile();
};

} // namespace veltaro
