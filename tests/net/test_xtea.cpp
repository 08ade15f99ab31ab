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

// Several blocks go at once on vector units, the rest one by one: every split of a text into
// wide groups and a tail matches the reference both ways.
TEST(Xtea, EverySizeMatchesTheReferenceBothWays)
{
    std::mt19937 random(11);
    const xtea::Key key = {uint32(random()), uint32(random()), uint32(random()), uint32(random())};
    const uint32_t rawKey[4] = {key[0], key[1], key[2], key[3]};
    for(const size_t blocks : {0, 1, 7, 8, 9, 15, 16, 17, 24, 27, 31, 32, 33, 100}) {
        SCOPED_TRACE(blocks);
        std::string data(blocks * 8, '\0');
        for(char& c : data)
            c = static_cast<char>(random());
        for(const bool encrypting : {true, false}) {
            std::string mine = data;
            auto* bytes = reinterpret_cast<uint8*>(mine.data());
            encrypting ? xtea::encrypt(bytes, mine.size(), key) : xtea::decrypt(bytes, mine.size(), key);
            EXPECT_EQ(mine, nettest::referenceBlocks(data, rawKey, encrypting));
            std::string scalar = data;
            auto* scalarBytes = reinterpret_cast<uint8*>(scalar.data());
            encrypting ? xtea::encryptScalar(scalarBytes, scalar.size(), key)
                       : xtea::decryptScalar(scalarBytes, scalar.size(), key);
            EXPECT_EQ(scalar, mine);
        }
    }
}
