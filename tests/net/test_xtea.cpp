#include <random>

#include <gtest/gtest.h>

#include <framework/net/xtea.h>
#include <tests/net/referencextea.h>

// Fixed known answers of the cipher, as words: a slip in byte or key order that the reference
// above shares is caught here. Each word travels little-endian.
TEST(Xtea, KnownAnswerBlocks)
{
    struct Case
    {
        xtea::Key key;
        uint32 plain[2];
        uint32 cipher[2];
    };
    constexpr xtea::Key counting = {0x00010203, 0x04050607, 0x08090a0b, 0x0c0d0e0f};
    constexpr xtea::Key zero = {0, 0, 0, 0};
    const Case cases[] = {
        {counting, {0x41424344, 0x45464748}, {0x497df3d0, 0x72612cb5}},
        {counting, {0x41414141, 0x41414141}, {0xe78f2d13, 0x744341d8}},
        {counting, {0x5a5b6e27, 0x8948d77f}, {0x41414141, 0x41414141}},
        {zero, {0x41424344, 0x45464748}, {0xa0390589, 0xf8b8efa5}},
        {zero, {0x41414141, 0x41414141}, {0xed23375a, 0x821a8c2d}},
        {zero, {0x70e1225d, 0x6e4e7655}, {0x41414141, 0x41414141}},
    };
    const auto bytesOf = [](const uint32(&words)[2], size_t copies) {
        std::string bytes;
        for(size_t copy = 0; copy < copies; ++copy)
            for(const uint32 word : words)
                for(int shift = 0; shift < 32; shift += 8)
                    bytes += static_cast<char>((word >> shift) & 0xFF);
        return bytes;
    };
    for(const Case& c : cases) {
        // 33 copies: the vector forms and the one-by-one tail all see the block.
        for(const size_t copies : {size_t(1), size_t(33)}) {
            const std::string plain = bytesOf(c.plain, copies);
            const std::string cipher = bytesOf(c.cipher, copies);
            std::string data = plain;
            xtea::encrypt(reinterpret_cast<uint8*>(data.data()), data.size(), c.key);
            EXPECT_EQ(data, cipher) << std::hex << c.plain[0];
            xtea::decrypt(reinterpret_cast<uint8*>(data.data()), data.size(), c.key);
            EXPECT_EQ(data, plain);
            data = plain;
            xtea::encryptScalar(reinterpret_cast<uint8*>(data.data()), data.size(), c.key);
            EXPECT_EQ(data, cipher);
            xtea::decryptScalar(reinterpret_cast<uint8*>(data.data()), data.size(), c.key);
            EXPECT_EQ(data, plain);
        }
    }
}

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
