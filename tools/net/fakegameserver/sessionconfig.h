#pragma once

#include <set>
#include <string>

namespace fgs {

// What the server assumes the client speaks: versions, the feature numbers switched on, and the
// private half of the login key. Tests set it to match the client; the server never asks it.
struct SessionConfig
{
    int protocolVersion = 1000;
    int clientVersion = 1000;
    std::set<int> features;
    std::string rsaN; // decimal
    std::string rsaD; // decimal

    bool has(int feature) const { return features.count(feature) != 0; }
};

} // namespace fgs
