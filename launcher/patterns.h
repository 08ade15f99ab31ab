#pragma once

#include <string_view>

// The fixed text patterns of release metadata, as direct matchers: no backtracking and no
// recursion, whatever the length of the input.
namespace launcher {

// "^[0-9a-f]{64}$"
bool matchesDigest(std::string_view text);
// "^<digest>-repair-[0-9]+$" for the given digest.
bool matchesRepairGeneration(std::string_view text, std::string_view digest);
// "^[0-9a-f]{64}-repair-[0-9]+$"
bool matchesAnyRepairGeneration(std::string_view text);
// "^[A-Za-z0-9_./-]+$"
bool matchesPathCharacters(std::string_view text);
// "^[0-9]+[.][0-9]+[.][0-9]+(-[a-z0-9.-]+)?$"
bool matchesVersion(std::string_view text);
// A calendar date written YYYY-MM-DD.
bool isCalendarDate(std::string_view text);

} // namespace launcher

#include <cstdint>
#include <optional>

namespace launcher {

// A decimal 64-bit number with an optional sign; nothing when it does not parse or fit.
std::optional<int64_t> parseDecimal(std::string_view text);

} // namespace launcher
