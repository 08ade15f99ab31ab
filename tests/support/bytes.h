#pragma once

#include <initializer_list>
#include <string>

namespace test {

/// A byte string written as a list of byte values, e.g. bytes({0xFE, 0x00}).
inline std::string bytes(std::initializer_list<int> values)
{
    std::string out;
    for(int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

} // namespace test
