#pragma once

#include <optional>
#include <string>

#include <framework/stdext/types.h>

namespace stdext {

/// IPv4 addresses are numbers in network byte order: the first part of the dotted text is the
/// lowest byte. 192.168.1.77 is 192 | 168 << 8 | 1 << 16 | 77 << 24.
std::string ip_to_string(uint32 address);

/// The address of a dotted text of exactly four decimal parts 0 to 255 without leading zeros
/// ("10.1.2.3"); nothing for any other text.
std::optional<uint32> parse_ipv4(const std::string& text);

} // namespace stdext
