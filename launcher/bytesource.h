#pragma once

#include <launcher/error.h>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace launcher {

// Bytes read piece by piece; a read of 0 bytes is the end.
class ByteSource
{
public:
    virtual ~ByteSource() = default;
    virtual Expected<size_t> read(char* data, size_t size) = 0;
};

class MemorySource : public ByteSource
{
public:
    explicit MemorySource(std::string_view bytes) : m_bytes(bytes) {}

    Expected<size_t> read(char* data, size_t size) override
    {
        size_t count = std::min(size, m_bytes.size());
        std::memcpy(data, m_bytes.data(), count);
        m_bytes.remove_prefix(count);
        return count;
    }

private:
    std::string_view m_bytes;
};

} // namespace launcher
