#pragma once

#include <string>

#include <framework/lua/luaobject.h>
#include <framework/net/declarations.h>
#include <framework/stdext/types.h>

/// One message to send: the body is written from offset 8, and the frame writer prepends its
/// header fields into the 8 bytes of room in front of it.
class OutputMessage : public LuaObject
{
public:
    static constexpr uint32 kBufferSize = 65536;
    static constexpr uint16 kHeaderRoom = 8;
    static constexpr int kMaxStringLength = 65536;

    OutputMessage() { reset(); }

    void reset();
    /// The last buffer byte is never written: a write position or size of 65,536 would not fit
    /// the 16-bit fields.
    bool canWrite(int bytes) const { return bytes >= 0 && m_writePos + bytes < static_cast<int>(kBufferSize); }
    void checkWrite(int bytes) const;

    void addU8(uint8 value);
    void addU16(uint16 value);
    void addU32(uint32 value);
    void addU64(uint64 value);
    void addString(const std::string& text);
    void addPaddingBytes(int bytes, uint8 byte = 0);

    void encryptRsa();
    void writeChecksum();
    void writeMessageSize();

    std::string getBuffer() const;
    uint16 getWritePos() const { return m_writePos; }
    void setWritePos(uint16 pos) { m_writePos = pos; }
    uint16 getMessageSize() const { return m_messageSize; }
    void setMessageSize(uint16 size) { m_messageSize = size; }

    // Frame writer access.
    uint16 getHeaderPos() const { return m_headerPos; }
    uint8* getHeaderBuffer() { return m_buffer + m_headerPos; }
    /// The message size clipped to the buffer (the setters do not check).
    uint32 getSendableSize() const;

private:
    template<typename T>
    void writeLittleEndian(T value);
    void prependHeader(uint32 value, uint16 bytes);

    uint16 m_headerPos = kHeaderRoom;
    uint16 m_writePos = kHeaderRoom;
    uint16 m_messageSize = 0;
    uint8 m_buffer[kBufferSize];
};
