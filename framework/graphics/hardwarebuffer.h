#pragma once

#include <framework/stdext/types.h>

// One GL buffer object; a coordinate buffer may copy its arrays into two of them.
class HardwareBuffer
{
public:
    // GL_ARRAY_BUFFER, the only target in use.
    static constexpr uint32 kArrayBuffer = 0x8892;

    // Creates the GL name; a driver that yields none is fatal.
    explicit HardwareBuffer(uint32 type);
    ~HardwareBuffer();
    HardwareBuffer(const HardwareBuffer&) = delete;
    HardwareBuffer& operator=(const HardwareBuffer&) = delete;

    void bind();
    static void unbind(uint32 type);
    void write(const void* data, int byteSize, uint32 usage);

    uint32 type() const { return m_type; }
    uint32 id() const { return m_id; }

private:
    uint32 m_type;
    uint32 m_id = 0;
};
