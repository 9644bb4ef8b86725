#pragma once

namespace veltaro {

// The detail table's measures, shared by its head and its rows.
namespace detailgrid {
inline constexpr int dateWidth = 96;
inline constexpr int priceWidth = 104;
inline constexpr int quantityWidth = 64;
inline constexpr int amountWidth = 120;
inline constexpr int noteWidth = 120;
inline constexpr int binWidth = 36;
inline constexpr int lineHeight = 46;
} // namespace detailgrid

} // namespace veltaro
