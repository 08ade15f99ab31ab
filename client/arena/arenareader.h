#pragma once

#include <client/arena/arenanet.h>

namespace ArenaNet {

/// Reads one frame body front to back; every read past its end and every value outside the
/// encoding rules throws ProtocolError.
class Reader
{
public:
    explicit Reader(const Bytes& body) : m_body(body) {}

    uint8_t readU8();
    uint16_t readU16();
    uint32_t readU32();
    uint64_t readU64();
    /// Finite and of magnitude at most 3000000.
    double readFloat64();
    /// A byte that must be 0 or 1.
    bool readBool();
    /// A uint16 byte count of at most maxBytes (not 0 unless allowEmpty); no byte below 0x20 nor 0x7F.
    std::string readString(size_t maxBytes, bool allowEmpty);

    size_t position() const { return m_pos; }
    size_t remaining() const { return m_body.size() - m_pos; }
    /// Throws unless the whole body was read.
    void end() const { expectEnd(m_body, m_pos); }

private:
    uint64_t readLittleEndian(size_t bytes);

    const Bytes& m_body;
    size_t m_pos = 0;
};

/// Throws ProtocolError when the condition fails: every rule check of the codec.
inline void require(bool condition)
{
    if(!condition)
        throw ProtocolError();
}

} // namespace ArenaNet
