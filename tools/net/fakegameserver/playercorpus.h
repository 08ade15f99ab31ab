#pragma once

#include <map>
#include <string>
#include <vector>

// Seeds of the game protocol fuzz target for the player group's records: for each of a few
// client versions, one message per record group (player state; containers and trades; talk and
// channels; VIPs, windows, dialogs and the store), after the pairing record.
namespace fgs {

struct CorpusSeed
{
    int version = 1000;
    std::vector<int> features; // switched on by the seed's header and assumed by the builders
    std::string message;
};

std::map<std::string, CorpusSeed> playerCorpusSeeds();

} // namespace fgs
