#pragma once

#include <string>

#include <framework/stdext/math.h>
#include <tests/net/referencextea.h>

namespace nettest {

inline std::string le16(unsigned v)
{
    return {static_cast<char>(v & 0xFF), static_cast<char>((v >> 8) & 0xFF)};
}

inline std::string le32(uint32_t v)
{
    return le16(v & 0xFFFF) + le16(v >> 16);
}

inline uint32_t adler(const std::string& bytes)
{
    return stdext::adler32(reinterpret_cast<const uint8*>(bytes.data()), bytes.size());
}

/// A frame as the peer builds it: inner length, body and zero padding encrypted with the
/// reference cipher when a key is given, the checksum over what follows it, the frame length.
inline std::string buildFrame(const std::string& body, bool checksum, const uint32_t* key)
{
    std::string part = body;
    if(key) {
        part = le16(static_cast<unsigned>(body.size())) + body;
        part.append((8 - part.size() % 8) % 8, '\0');
        part = referenceBlocks(part, key, true);
    }
    if(checksum)
        part = le32(adler(part)) + part;
    return le16(static_cast<unsigned>(part.size())) + part;
}

inline std::string hex(const std::string& bytes)
{
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for(unsigned char c : bytes) {
        if(!out.empty())
            out += ' ';
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

} // namespace nettest
