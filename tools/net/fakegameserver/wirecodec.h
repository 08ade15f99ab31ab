#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace fgs {

using XteaKey = std::array<uint32_t, 4>;

uint32_t adler32(const std::string& bytes);
// Whole 8-byte blocks, little-endian words, 32 rounds.
std::string xteaEncrypt(const std::string& blocks, const XteaKey& key);
std::string xteaDecrypt(const std::string& blocks, const XteaKey& key);

// The framing switches of one direction of a session.
struct FrameLayers
{
    bool checksum = false;
    bool xtea = false;
    XteaKey key{};
};

// A body in the frame the client reads: [size][checksum][xtea(inner size, body, padding)].
std::string frameMessage(const std::string& body, const FrameLayers& layers);
// The body of one received frame (without the 2 size bytes), or nothing when a layer does not
// check out; the reason goes to `fault`.
std::optional<std::string> unframeMessage(const std::string& frame, const FrameLayers& layers, std::string& fault);

// The raw RSA private operation (no padding), for the login block: m = c^d mod n, as many bytes
// as the modulus.
class RawRsa
{
public:
    // Decimal texts.
    bool setKey(const std::string& n, const std::string& d);
    int size() const { return m_size; }
    std::optional<std::string> decrypt(const std::string& block) const;

private:
    std::string m_n;
    std::string m_d;
    int m_size = 0;
};

} // namespace fgs
