#pragma once

#include <QString>

namespace veltaro {

// Initial and reset passwords: 10 characters, each drawn uniformly from 56 that cannot be
// mistaken for one another when read aloud or copied by hand (no I, O, l, o, 0 or 1).
namespace PasswordGenerator {

inline constexpr int length = 10;
// A–Z without I and O, a–z without l and o, 2–9.
QString alphabet();
// From the system's cryptographically secure source.
QString generate();

} // namespace PasswordGenerator
} // namespace veltaro
