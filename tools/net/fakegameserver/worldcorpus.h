#pragma once

#include <string>
#include <vector>

// The world group's seeds of the game protocol fuzz target: one server message each, with the
// session it is meant for.
namespace fgs::records {

struct WorldSeed
{
    std::string name;
    int version;
    std::vector<int> features; // toggled from the version's own set
    std::string message;       // pairing first, then the world records
};

std::vector<WorldSeed> worldSeeds();

} // namespace fgs::records
