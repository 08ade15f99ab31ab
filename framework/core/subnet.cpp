/*
 * Lists the addresses of a subnet by counting through its host bits. The count runs in reading
 * order, where neighbouring addresses are neighbouring numbers, and each result is swapped back to
 * network order.
 */
#include <framework/core/subnet.h>

#include <framework/core/logger.h>
#include <framework/stdext/format.h>

namespace stdext {

namespace {

constexpr uint8 s_narrowestMask = 16;

// Network byte order <-> reading order (first dotted part highest).
uint32 swap_bytes(uint32 value)
{
    return (value >> 24) | ((value >> 8) & 0xFF00) | ((value << 8) & 0xFF0000) | (value << 24);
}

} // namespace

std::vector<uint32> listSubnetAddresses(uint32 address, uint8 maskBits)
{
    if(maskBits >= 32)
        return {address};
    if(maskBits < s_narrowestMask) {
        g_logger.warning(format("listSubnetAddresses: a mask of %d bits is too wide, at least %d expected",
                                static_cast<int>(maskBits), static_cast<int>(s_narrowestMask)));
        return {};
    }
    const uint32 hosts = (1u << (32 - maskBits)) - 1;
    const uint32 network = swap_bytes(address) & ~hosts;
    std::vector<uint32> addresses;
    addresses.reserve(hosts + 1);
    for(uint32 i = 0; i <= hosts; ++i) {
        const uint32 candidate = network | i;
        const uint32 lastPart = candidate & 0xFF;
        if(lastPart != 0 && lastPart != 255)
            addresses.push_back(swap_bytes(candidate));
    }
    return addresses;
}

} // namespace stdext
