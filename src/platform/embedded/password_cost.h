#pragma once

namespace veltaro::embedded {

// How hard password hashes are to compute. Minimal exists only so tests run fast.
enum class PasswordCost { Interactive, Minimal };

} // namespace veltaro::embedded
