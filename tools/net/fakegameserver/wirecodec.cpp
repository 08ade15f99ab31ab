/*
 * Wraps message bodies for the wire and unwraps received ones, with XTEA and Adler-32 as optional
 * layers, and performs the raw RSA step on a block with OpenSSL big numbers. Framing encrypts
 * first and then takes the checksum over the encrypted bytes, so unframing has to check before it
 * decrypts. Both ends must use the same layers and key for a direction. Input that unframing or
 * RSA rejects gives an empty optional.
 */
#include <tools/net/fakegameserver/wirecodec.h>

#include <memory>

#include <openssl/bn.h>

#include <tools/net/fakegameserver/bytes.h>

namespace fgs {

namespace {

constexpr uint32_t kDelta = 0x9E3779B9;

// Each char goes through uint8_t first; widening a negative char directly would fill the upper
// bits with ones.
uint32_t word(const std::string& bytes, size_t at)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(bytes[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24;
}

void putWord(std::string& bytes, size_t at, uint32_t value)
{
    for(int i = 0; i < 4; ++i)
        bytes[at + static_cast<size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

using BigNum = std::unique_ptr<BIGNUM, decltype(&BN_free)>;

// The null pointer makes BN_dec2bn allocate the number; it stays null when the text cannot be
// parsed, which setKey tests for.
BigNum decimal(const std::string& text)
{
    BIGNUM* bn = nullptr;
    BN_dec2bn(&bn, text.c_str());
    return BigNum(bn, BN_free);
}

} // namespace

// For the single byte 97 both sums become 98 and the result is 0x00620062; an empty string gives
// 1.
uint32_t adler32(const std::string& bytes)
{
    uint32_t a = 1;
    uint32_t b = 0;
    for(const char c : bytes) {
        a = (a + static_cast<uint8_t>(c)) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

std::string xteaEncrypt(const std::string& blocks, const XteaKey& key)
{
    std::string out = blocks;
    for(size_t at = 0; at + 8 <= out.size(); at += 8) {
        uint32_t v0 = word(out, at);
        uint32_t v1 = word(out, at + 4);
        uint32_t sum = 0;
        for(int round = 0; round < 32; ++round) {
            v0 += (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
            sum += kDelta;
            v1 += (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
        }
        putWord(out, at, v0);
        putWord(out, at + 4, v1);
    }
    return out;
}

std::string xteaDecrypt(const std::string& blocks, const XteaKey& key)
{
    std::string out = blocks;
    for(size_t at = 0; at + 8 <= out.size(); at += 8) {
        uint32_t v0 = word(out, at);
        uint32_t v1 = word(out, at + 4);
        // Decryption starts at the sum encryption ends with, 0xC6EF3720 after 32-bit wraparound,
        // and undoes the steps of a round in reverse order.
        uint32_t sum = kDelta * 32;
        for(int round = 0; round < 32; ++round) {
            v1 -= (((v0 << 4) ^ (v0 >> 5)) + v0) ^ (sum + key[(sum >> 11) & 3]);
            sum -= kDelta;
            v0 -= (((v1 << 4) ^ (v1 >> 5)) + v1) ^ (sum + key[sum & 3]);
        }
        putWord(out, at, v0);
        putWord(out, at + 4, v1);
    }
    return out;
}

std::string frameMessage(const std::string& body, const FrameLayers& layers)
{
    std::string part = body;
    if(layers.xtea) {
        // The inner size lets the receiver drop the padding. A body of 5 bytes makes 7 with its
        // size and gets one zero byte; the outer modulo keeps a part that already fills its blocks
        // from gaining 8 more.
        part = ByteWriter().u16(static_cast<uint32_t>(body.size())).raw(body).bytes();
        part.append((8 - part.size() % 8) % 8, '\0');
        part = xteaEncrypt(part, layers.key);
    }
    if(layers.checksum)
        part = ByteWriter().u32(adler32(part)).raw(part).bytes();
    // The size leaves out its own two bytes: a 5-byte body with both layers on announces 12.
    return ByteWriter().u16(static_cast<uint32_t>(part.size())).raw(part).bytes();
}

std::optional<std::string> unframeMessage(const std::string& frame, const FrameLayers& layers, std::string& fault)
{
    std::string part = frame;
    if(layers.checksum) {
        if(part.size() < 4) {
            fault = "frame too short for its checksum";
            return std::nullopt;
        }
        const uint32_t sent = word(part, 0);
        part = part.substr(4);
        if(sent != adler32(part)) {
            fault = "checksum mismatch";
            return std::nullopt;
        }
    }
    if(layers.xtea) {
        // Rejecting an empty part also guarantees the two length bytes read below.
        if(part.empty() || part.size() % 8 != 0) {
            fault = "encrypted part not whole blocks";
            return std::nullopt;
        }
        part = xteaDecrypt(part, layers.key);
        const size_t inner = static_cast<uint8_t>(part[0]) | static_cast<size_t>(static_cast<uint8_t>(part[1])) << 8;
        if(inner + 2 > part.size()) {
            fault = "inner length beyond the frame";
            return std::nullopt;
        }
        part = part.substr(2, inner);
    }
    return part;
}

bool RawRsa::setKey(const std::string& n, const std::string& d)
{
    const BigNum modulus = decimal(n);
    // Both numbers are parsed before a field changes, so a failed call keeps the previous key.
    if(!modulus || !decimal(d))
        return false;
    m_n = n;
    m_d = d;
    m_size = BN_num_bytes(modulus.get());
    return true;
}

std::optional<std::string> RawRsa::decrypt(const std::string& block) const
{
    if(m_size == 0 || static_cast<int>(block.size()) != m_size)
        return std::nullopt;
    const BigNum n = decimal(m_n);
    const BigNum d = decimal(m_d);
    const BigNum c(BN_bin2bn(reinterpret_cast<const unsigned char*>(block.data()), m_size, nullptr), BN_free);
    const BigNum m(BN_new(), BN_free);
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), BN_CTX_free);
    if(!c || !m || !ctx || BN_cmp(c.get(), n.get()) >= 0 || !BN_mod_exp(m.get(), c.get(), d.get(), n.get(), ctx.get()))
        return std::nullopt;
    // Padding on the left keeps leading zero bytes, so the result has the modulus length even for
    // a small number.
    std::string out(static_cast<size_t>(m_size), '\0');
    if(BN_bn2binpad(m.get(), reinterpret_cast<unsigned char*>(out.data()), m_size) != m_size)
        return std::nullopt;
    return out;
}

} // namespace fgs
