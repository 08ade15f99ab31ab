#pragma once

#include <bitset>

#include <client/game/gamefeature.h>

namespace ClientVersionTable {

constexpr int kFirstVersion = 740;
constexpr int kLastVersion = 1099;

using Features = std::bitset<Qzc::kGameFeatureCount>;

// The features of a client version: every feature added at or below it, and CapitalisedNames
// always (0 included).
Features featuresFor(int clientVersion);

} // namespace ClientVersionTable
