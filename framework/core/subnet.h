#pragma once

#include <vector>

#include <framework/stdext/types.h>

namespace stdext {

/// The addresses of the subnet of `address` with `maskBits` network bits, in increasing order,
/// leaving out those whose last dotted part is 0 or 255. Addresses are in network byte order
/// (the first dotted part is the lowest byte). 32 bits or more give the address alone. Masks
/// below 16 bits would list up to 2^32 addresses: they give an empty list and log a warning.
std::vector<uint32> listSubnetAddresses(uint32 address, uint8 maskBits);

} // namespace stdext
