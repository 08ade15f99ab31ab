#pragma once

#include <array>
#include <string>

#include <framework/stdext/types.h>

/// A UUID of RFC 4122: sixteen bytes, nil (all zero) by default.
class CryptUuid
{
public:
    using Bytes = std::array<uint8, 16>;

    CryptUuid() = default;
    explicit CryptUuid(const Bytes& bytes) : m_bytes(bytes) {}

    /// A random version-4 UUID from the system's random source; throws stdext::exception
    /// when the source fails.
    static CryptUuid random();
    /// The name-based version-5 UUID: SHA-1 over the namespace's bytes then the name's.
    static CryptUuid nameBased(const CryptUuid& ns, const std::string& name);

    bool isNil() const;
    const Bytes& bytes() const { return m_bytes; }
    /// 36 characters: lower-case hexadecimal digits in groups of 8, 4, 4, 4 and 12.
    std::string toString() const;
    /// A 64-bit hash mixed from the four little-endian 32-bit words.
    uint64 hash() const;

    bool operator==(const CryptUuid&) const = default;

private:
    void setVersion(uint8 version);

    Bytes m_bytes{};
};
