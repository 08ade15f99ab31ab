/*
 * Checks Crypt and CryptUuid against fixed known answers where the result is determined, and by
 * round trips or form where it is random. The sealing tests work through TestCrypt, which sets the
 * key directory and the machine facts before the first use. A sealed text opens when the key file,
 * the facts and, if the flag asks for it, the machine UUID match those it was sealed with, so
 * these tests change one of the three and expect an empty string. The RSA tests make their numbers
 * with OpenSSL and pass them as decimal text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <stdexcept>
#include <vector>

#include <framework/core/crypt.h>
#include <tests/support/fileaccess.h>
#include <tests/support/tempdir.h>

namespace {

// The expected bytes in MachineKeyFromTheFacts follow from these four texts, so changing one of
// them means working out that key again.
const MachineFacts s_facts{"zorvanex", "Test CPU", "Test OS", "/home/test"};

// A Crypt of its own per test, with fixed machine facts and a key file in a temporary folder.
struct TestCrypt
{
    explicit TestCrypt(const std::string& keyDirectory, MachineFacts facts = s_facts)
    {
        crypt.setKeyDirectory(keyDirectory);
        // The provider keeps its own copy of the facts, as the parameter is gone once the
        // constructor returns.
        crypt.setMachineFactsProvider([facts] { return facts; });
    }
    Crypt crypt;
};

class CryptTest : public testing::Test
{
protected:
    test::TempDir m_dir;
};

} // namespace

TEST(CryptDigest, KnownAnswersForAbc)
{
    Crypt crypt;
    EXPECT_EQ(crypt.md5Encode("abc", false), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(crypt.md5Encode("abc", true), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(crypt.sha1Encode("abc", false), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(crypt.sha256Encode("abc", false), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(crypt.sha512Encode("abc", true), "DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A"
                                               "2192992A274FC1A836BA3C23A3FEEBBD454D4423643CE80E2A9AC94FA54CA49F");
}

// Lengths 1 to 6 go twice through the ways the last group can end: one byte gives two '=', two
// bytes give one, three give none. So "fooba" is a full group, "Zm9v", and two bytes more, "YmE=".
TEST(CryptBase64, Rfc4648Vectors)
{
    Crypt crypt;
    const struct
    {
        const char* bytes;
        const char* text;
    } vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for(const auto& v : vectors) {
        EXPECT_EQ(crypt.base64Encode(v.bytes), v.text);
        EXPECT_EQ(crypt.base64Decode(v.text), v.bytes);
    }
    // The vectors are C strings and cannot hold a zero byte, so this string of the 256 byte values
    // covers zero and the values above 127. 256 is 85 groups of three and one byte more, so its
    // text ends in padding too.
    std::string all;
    for(int b = 0; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(crypt.base64Decode(crypt.base64Encode(all)), all);
}

// The decoder neither skips line breaks and blanks nor reports them: it returns what it has
// decoded so far. Text wrapped over several lines is therefore cut at the first break.
TEST(CryptBase64, DecodingStopsAtTheFirstForeignCharacter)
{
    Crypt crypt;
    EXPECT_EQ(crypt.base64Decode("Zm9v\nYmFy"), "foo");
    EXPECT_EQ(crypt.base64Decode("Zm9v YmFy"), "foo");
    EXPECT_EQ(crypt.base64Decode("Zg==Zm9v"), "f");
    EXPECT_EQ(crypt.base64Decode("Zm9vY"), "foo"); // a lone leftover character gives nothing
    // Missing padding is accepted: two characters carry 12 bits, and the first 8 give the 'b'.
    EXPECT_EQ(crypt.base64Decode("Zm9vYg"), "foob");
    EXPECT_EQ(crypt.base64Decode("*Zm9v"), "");
}

TEST(CryptUuid, NameBasedKnownVector)
{
    const CryptUuid::Bytes dnsNamespace = {0x6b, 0xa7, 0xb8, 0x10, 0x9d, 0xad, 0x11, 0xd1,
                                           0x80, 0xb4, 0x00, 0xc0, 0x4f, 0xd4, 0x30, 0xc8};
    EXPECT_EQ(CryptUuid::nameBased(CryptUuid(dnsNamespace), "python.org").toString(),
              "886313e1-3b8a-5372-9b90-0c9aee199e5d");
    EXPECT_EQ(CryptUuid::nameBased(CryptUuid(), "abc").toString(), "b01d8779-68c6-576d-bef4-26488c9c9223");
}

TEST(CryptUuid, HashOfFourLittleEndianWords)
{
    // The first and third cases look the same in either byte order. The second is the python.org
    // UUID from the test above and the fourth has sixteen different bytes, so these two notice a
    // change in how bytes are joined into words.
    const struct
    {
        CryptUuid::Bytes bytes;
        uint64 hash;
    } cases[] = {
        {{}, 0x0ull},
        {{0x88, 0x63, 0x13, 0xe1, 0x3b, 0x8a, 0x53, 0x72, 0x9b, 0x90, 0x0c, 0x9a, 0xee, 0x19, 0x9e, 0x5d},
         0x4587a897924af680ull},
        {{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff},
         0x6d07cd774375fec1ull},
        {{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff},
         0xf981b96b3eb6c32bull},
    };
    for(const auto& c : cases)
        EXPECT_EQ(CryptUuid(c.bytes).hash(), c.hash) << CryptUuid(c.bytes).toString();
}

TEST(CryptUuid, RandomVersion4Text)
{
    Crypt crypt;
    const std::string first = crypt.genUUID(), second = crypt.genUUID();
    EXPECT_NE(first, second);
    ASSERT_EQ(first.size(), 36u);
    EXPECT_EQ(first[14], '4');
    // The character at 19 holds the variant, whose top two bits are 10, which leaves the digits 8,
    // 9, a and b.
    EXPECT_NE(std::string("89ab").find(first[19]), std::string::npos);
    for(std::size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(first[i], '-');
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef-"), std::string::npos);
}

TEST_F(CryptTest, MachineKeyFromTheFacts)
{
    TestCrypt t(m_dir.dir());
    // name-based UUID of the nil namespace and the four facts, hashed, least significant byte first
    const std::array<uint8, 8> expected = {0x78, 0x0d, 0x3a, 0x10, 0x0a, 0x5f, 0xe2, 0xcf};
    EXPECT_EQ(t.crypt.machineKey(false), expected);
    EXPECT_EQ(t.crypt.machineKey(true), expected); // the machine UUID is still nil
    // Called for its side effect: it creates the machine UUID. From here on the flag makes a
    // difference, while the key without the UUID must stay the same, or texts sealed that way
    // would no longer open.
    t.crypt.getMachineUUID();
    EXPECT_NE(t.crypt.machineKey(true), expected);
    EXPECT_EQ(t.crypt.machineKey(false), expected);
}

TEST_F(CryptTest, EncryptRoundTripAndKeyFile)
{
    TestCrypt t(m_dir.dir());
    // The length is given because a plain C string would end at the zero byte, after one
    // character.
    std::string binary("a\0b\xff", 4);
    for(const std::string& text : {std::string(), std::string("secret password"), binary, std::string(5000, 'x')}) {
        const std::string sealed = t.crypt.encrypt(text);
        ASSERT_FALSE(sealed.empty());
        EXPECT_EQ(sealed.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(t.crypt.decrypt(sealed), text);
        EXPECT_NE(t.crypt.encrypt(text), sealed); // a fresh nonce per text
    }
    const auto keyFile = m_dir.path() / CryptKeyStore::s_fileName;
    ASSERT_TRUE(std::filesystem::exists(keyFile));
    EXPECT_EQ(std::filesystem::file_size(keyFile), CryptKeyStore::s_keySize);
    EXPECT_TRUE(test::onlyOwnerMayOpen(keyFile));
    // A file made the ordinary way, readable by others, is told apart.
    const auto plain = m_dir.path() / "plain.txt";
    std::ofstream(plain) << "x";
    using std::filesystem::perms;
    // The mode is set outright, since the umask may have taken away the read right for others when
    // the file was made.
    std::filesystem::permissions(plain, perms::owner_read | perms::owner_write | perms::others_read);
    EXPECT_FALSE(test::onlyOwnerMayOpen(plain));

    // Another Crypt on the same key file opens the text; a later start keeps the key.
    const std::string sealed = t.crypt.encrypt("kept");
    TestCrypt again(m_dir.dir());
    EXPECT_EQ(again.crypt.decrypt(sealed, true), "kept");
}

// A failed decrypt gives an empty string and no exception, so a caller cannot tell it from a
// sealed empty text, which opens to an empty string as well.
TEST_F(CryptTest, WrongKeyFactsOrDamageGiveEmpty)
{
    TestCrypt t(m_dir.dir());
    // Without the machine UUID, so that only the key or the facts differ below.
    const std::string sealed = t.crypt.encrypt("secret", false);
    ASSERT_EQ(t.crypt.decrypt(sealed, false), "secret");

    test::TempDir otherDir;
    TestCrypt otherKey(otherDir.dir());
    EXPECT_EQ(otherKey.crypt.decrypt(sealed, false), "");

    TestCrypt otherMachine(m_dir.dir(), MachineFacts{"zorvanex", "Other CPU", "Test OS", "/home/test"});
    EXPECT_EQ(otherMachine.crypt.decrypt(sealed, false), "");

    std::string damaged = sealed;
    // The swapped character is still valid Base64, so the text decodes to its full length and the
    // damage has to be noticed by the decryption itself.
    damaged[damaged.size() / 2] = damaged[damaged.size() / 2] == 'A' ? 'B' : 'A';
    EXPECT_EQ(t.crypt.decrypt(damaged, false), "");
    EXPECT_EQ(t.crypt.decrypt(sealed.substr(0, sealed.size() - 4), false), "");
    EXPECT_EQ(t.crypt.decrypt("", false), "");
    EXPECT_EQ(t.crypt.decrypt("AAAA", false), "");

    t.crypt.getMachineUUID();
    const std::string bound = t.crypt.encrypt("secret");
    EXPECT_EQ(t.crypt.decrypt(bound, false), ""); // sealed with the machine UUID in the key
    EXPECT_EQ(t.crypt.decrypt(bound), "secret");
}

TEST_F(CryptTest, MachineUuidTextRestoresTheUuid)
{
    TestCrypt first(m_dir.dir());
    const std::string uuidText = first.crypt.getMachineUUID();
    EXPECT_FALSE(uuidText.empty());
    EXPECT_EQ(first.crypt.getMachineUUID(), uuidText);
    const std::string sealed = first.crypt.encrypt("bound to the machine UUID");

    TestCrypt next(m_dir.dir());
    EXPECT_EQ(next.crypt.decrypt(sealed), ""); // its machine UUID is still nil
    EXPECT_FALSE(next.crypt.setMachineUUID(""));
    EXPECT_FALSE(next.crypt.setMachineUUID("garbage"));
    // This text opens under the current key but holds 14 characters that are no UUID, so it must
    // be refused for its content.
    EXPECT_FALSE(next.crypt.setMachineUUID(next.crypt.encrypt("sixteen bytes?", false)));
    EXPECT_TRUE(next.crypt.setMachineUUID(uuidText));
    EXPECT_EQ(next.crypt.getMachineUUID(), uuidText);
    EXPECT_EQ(next.crypt.decrypt(sealed), "bound to the machine UUID");
    EXPECT_EQ(next.crypt.machineKey(true), first.crypt.machineKey(true));
}

TEST_F(CryptTest, UnusableKeyFileGivesEmptyAndKeepsTheFile)
{
    // A key file that cannot be used is left as it is, because a new key written over it would
    // make texts sealed with the old one unreadable for good.
    m_dir.write(CryptKeyStore::s_fileName, "too short");
    TestCrypt damaged(m_dir.dir());
    EXPECT_EQ(damaged.crypt.encrypt("text"), "");
    EXPECT_EQ(m_dir.read(CryptKeyStore::s_fileName), "too short");

    const std::string notADirectory = m_dir.write("plain-file", "x");
    TestCrypt underFile(notADirectory);
    EXPECT_EQ(underFile.crypt.encrypt("text"), "");
    TestCrypt noDirectory("");
    EXPECT_EQ(noDirectory.crypt.encrypt("text"), "");
}

namespace {

std::string decimalParam(EVP_PKEY* key, const char* name)
{
    // A null pointer makes OpenSSL allocate the number, which this function then owns and frees
    // below.
    BIGNUM* number = nullptr;
    if(EVP_PKEY_get_bn_param(key, name, &number) != 1)
        return std::string();
    char* text = BN_bn2dec(number);
    std::string result(text);
    OPENSSL_free(text);
    BN_free(number);
    return result;
}

struct TestRsaKey
{
    std::string n, e, d, p, q;
};

TestRsaKey generateRsaKey()
{
    // 1024 bits give the 128-byte blocks used below. If generation fails, the pointer is null and
    // the result has empty texts, which the tests catch by checking n.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_RSA_gen(1024), &EVP_PKEY_free);
    if(!key)
        return {};
    return {decimalParam(key.get(), OSSL_PKEY_PARAM_RSA_N), decimalParam(key.get(), OSSL_PKEY_PARAM_RSA_E),
            decimalParam(key.get(), OSSL_PKEY_PARAM_RSA_D), decimalParam(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR1),
            decimalParam(key.get(), OSSL_PKEY_PARAM_RSA_FACTOR2)};
}

} // namespace

TEST(CryptRsa, NoKeyAnswersZeroOrFalse)
{
    Crypt crypt;
    std::vector<uint8> block(128, 1);
    EXPECT_EQ(crypt.rsaGetSize(), 0);
    EXPECT_FALSE(crypt.rsaEncrypt(block.data(), 128));
    // Size 0 equals the size reported without a key, so comparing the two sizes is not enough to
    // refuse this call.
    EXPECT_FALSE(crypt.rsaEncrypt(block.data(), 0));
    EXPECT_FALSE(crypt.rsaDecrypt(block.data(), 0));
    EXPECT_FALSE(crypt.rsaCheckKey());
    crypt.rsaGenerateKey(1024, 65537);
    EXPECT_EQ(crypt.rsaGetSize(), 0);
}

// No padding is added here: the block is as long as the modulus and is changed in place. The
// public half is set first and the private one later, to see what works after each step.
TEST(CryptRsa, RawRoundTripWithGeneratedKey)
{
    const TestRsaKey key = generateRsaKey();
    ASSERT_FALSE(key.n.empty());
    Crypt crypt;
    crypt.rsaSetPublicKey(key.n, key.e);
    ASSERT_EQ(crypt.rsaGetSize(), 128);
    EXPECT_FALSE(crypt.rsaCheckKey()); // public half only

    std::vector<uint8> block(128);
    // The cast wraps the larger values: at 127 the sum is 890, which is stored as 122.
    for(std::size_t i = 0; i < block.size(); ++i)
        block[i] = static_cast<uint8>(i * 7 + 1);
    block[0] = 0; // below the modulus
    const std::vector<uint8> original = block;
    ASSERT_TRUE(crypt.rsaEncrypt(block.data(), 128));
    EXPECT_NE(block, original);
    const std::vector<uint8> encrypted = block;
    // The failed call must also leave the block unchanged, since the same bytes are decrypted
    // further down.
    EXPECT_FALSE(crypt.rsaDecrypt(block.data(), 128)); // no private exponent yet

    // The order is p, q, d, while TestRsaKey has d, p, q; with strings throughout, a swap would
    // still compile.
    crypt.rsaSetPrivateKey(key.p, key.q, key.d);
    EXPECT_TRUE(crypt.rsaCheckKey());
    EXPECT_EQ(crypt.rsaGetSize(), 128); // the public half was kept
    ASSERT_TRUE(crypt.rsaDecrypt(block.data(), 128));
    EXPECT_EQ(block, original);

    // A size one byte short, or a block not below the modulus, fails and leaves the buffer.
    block = encrypted;
    EXPECT_FALSE(crypt.rsaEncrypt(block.data(), 127));
    EXPECT_FALSE(crypt.rsaDecrypt(block.data(), 127));
    EXPECT_EQ(block, encrypted);
    // Read as a number, 128 bytes of 0xFF are the largest 1024-bit value, so no 1024-bit modulus
    // is above it.
    std::vector<uint8> tooLarge(128, 0xFF);
    EXPECT_FALSE(crypt.rsaEncrypt(tooLarge.data(), 128));
    EXPECT_EQ(tooLarge, std::vector<uint8>(128, 0xFF));

    // Setting the public half again keeps the private one.
    crypt.rsaSetPublicKey(key.n, key.e);
    EXPECT_TRUE(crypt.rsaCheckKey());
}

TEST(CryptRsa, BadNumbersThrowAndKeepTheKey)
{
    const TestRsaKey key = generateRsaKey();
    ASSERT_FALSE(key.n.empty());
    Crypt crypt;
    crypt.rsaSetPublicKey(key.n, key.e);
    // None of these starts with a digit. A leading blank is not skipped, so " 12" fails although
    // digits follow.
    for(const char* bad : {"", "abc", "-", " 12"}) {
        try {
            crypt.rsaSetPublicKey(bad, key.e);
            ADD_FAILURE() << "'" << bad << "' was accepted";
        } catch(const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Invalid RSA number");
        }
        EXPECT_THROW(crypt.rsaSetPrivateKey(key.p, key.q, bad), std::runtime_error);
        EXPECT_EQ(crypt.rsaGetSize(), 128);
    }
    // Only the leading digits are read.
    crypt.rsaSetPublicKey("65537xyz", "3");
    // 65537 needs 17 bits and so 3 bytes, which also shows that the new modulus replaced the old
    // one.
    EXPECT_EQ(crypt.rsaGetSize(), 3);
}
