#include <random>

#include <gtest/gtest.h>

#include <framework/net/xtea.h>
#include <tests/net/referencextea.h>

TEST(Xtea, MatchesTheReferenceCipherBlockByBlock)
{
    std::mt19937 random(7); // 32-bit values
    const xtea::Key key = {uint32(random()), uint32(random()), uint32(random()), uint32(random())};
    const uint32_t rawKey[4] = {key[0], key[1], key[2], key[3]};
    std::string data(64, '\0');
    for(char& c : data)
        c = static_cast<char>(random());
    // Two equal blocks stay equal: no chaining.
    data.replace(8, 8, data.substr(0, 8));

    std::string mine = data;
    xtea::encrypt(reinterpret_cast<uint8*>(mine.data()), mine.size(), key);
    EXPECT_EQ(mine, nettest::referenceBlocks(data, rawKey, true));
    EXPECT_EQ(mine.substr(0, 8), mine.substr(8, 8));
    EXPECT_NE(mine, data);

    xtea::decrypt(reinterpret_cast<uint8*>(mine.data()), mine.size(), key);
    EXPECT_EQ(mine, data);
}
