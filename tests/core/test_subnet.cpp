/*
 * Checks which addresses listSubnetAddresses returns for prefix lengths from 0 to 40, and in what
 * order. Each expected address is packed by the ip helper.
 */
#include <gtest/gtest.h>

#include <framework/core/subnet.h>
#include <framework/stdext/net.h>

namespace {
uint32 ip(uint32 a, uint32 b, uint32 c, uint32 d)
{
    return a | b << 8 | c << 16 | d << 24;
}
}

TEST(Subnet, Slash24LeavesOutLastParts0And255)
{
    const auto list = stdext::listSubnetAddresses(ip(192, 168, 1, 77), 24);
    ASSERT_EQ(list.size(), 254u);
    for(uint32 i = 0; i < list.size(); ++i)
        EXPECT_EQ(list[i], ip(192, 168, 1, i + 1)) << i;
}

TEST(Subnet, Slash30KeepsTheSubnetsOwnEnds)
{
    const auto list = stdext::listSubnetAddresses(ip(192, 168, 1, 77), 30);
    // The block is found by masking, not by starting at the given address: 77 with its low two
    // bits cleared is 76.
    EXPECT_EQ(list, (std::vector<uint32>{ip(192, 168, 1, 76), ip(192, 168, 1, 77), ip(192, 168, 1, 78),
                                         ip(192, 168, 1, 79)}));
    // Only last parts 0 and 255 go, so a /30 at the top of a /24 keeps three.
    EXPECT_EQ(stdext::listSubnetAddresses(ip(10, 0, 0, 254), 30).size(), 3u);
}

TEST(Subnet, Slash32IsTheAddressAlone)
{
    for(uint32 address : {ip(192, 168, 1, 77), ip(192, 168, 1, 0), ip(192, 168, 1, 255)})
        EXPECT_EQ(stdext::listSubnetAddresses(address, 32), std::vector<uint32>{address})
            << stdext::ip_to_string(address);
    // A prefix length above 32 acts like 32.
    EXPECT_EQ(stdext::listSubnetAddresses(ip(1, 2, 3, 4), 40), std::vector<uint32>{ip(1, 2, 3, 4)});
}

TEST(Subnet, Slash16CrossesThirdPart)
{
    const auto list = stdext::listSubnetAddresses(ip(10, 1, 2, 3), 16);
    EXPECT_EQ(list.size(), 256u * 254u);
    EXPECT_EQ(list.front(), ip(10, 1, 0, 1));
    // Each third part contributes 254 entries, so index 254 opens the next one.
    EXPECT_EQ(list[254], ip(10, 1, 1, 1));
    EXPECT_EQ(list.back(), ip(10, 1, 255, 254));
}

TEST(Subnet, MasksBelow16GiveNothing)
{
    for(uint8 bits : {0, 1, 8, 15})
        EXPECT_TRUE(stdext::listSubnetAddresses(ip(10, 1, 2, 3), bits).empty()) << int(bits);
}
