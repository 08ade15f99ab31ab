#pragma once

#include <string>

#include <framework/stdext/types.h>

namespace stdext {

/// IPv4 addresses are numbers in network byte order: the first part of the dotted text is the
/// lowest byte. 192.168.1.77 is 192 | 168 << 8 | 1 << 16 | 77 << 24.
std::string ip_to_string(uint32 address);

} // namespace stdext
