#pragma once

#include <string>

#include <framework/lua/luaobject.h>
#include <framework/net/declarations.h>
#include <framework/stdext/types.h>

/// One received message: a fixed little-endian buffer whose body starts at offset 8, after the
/// header room the frame reader strips by moving positions.
class InputMessage : public LuaObject
{
public:
    static constexpr uint32 kBufferSize = 65536;
    static constexpr uint32 kHeaderRoom = 8;
    static constexpr uint32 kMaxBodySize = kBufferSize - kHeaderRoom;
    // Sizes are handed out as 16-bit numbers, so a message never grows past this.
    static constexpr uint32 kMaxMessageSize = 65535;

    InputMessage() { reset(); }

    void reset();
    void setBuffer(const std::string& buffer);
    void fillBuffer(const uint8* buffer, uint32 size);
    // Whether that many more bytes fit behind what the buffer holds.
    bool canFill(uint32 size) const
    {
        return m_readPos + size <= kBufferSize && m_messageSize + size <= kMaxMessageSize;
    }
    void setHeaderSize(uint16 size);

    bool canRead(int bytes) const;
    void checkRead(int bytes) const;

    uint8 getU8();
    uint16 getU16();
    uint32 getU32();
    uint64 getU64();
    uint8 peekU8() { return peek(&InputMessage::getU8, 1); }
    uint16 peekU16() { return peek(&InputMessage::getU16, 2); }
    uint32 peekU32() { return peek(&InputMessage::getU32, 4); }
    uint64 peekU64() { return peek(&InputMessage::getU64, 8); }
    std::string getString();
    double getDouble();
    // Past the end the message is at its end: eof() holds and every read fails.
    void skipBytes(uint16 bytes) { m_readPos += bytes; }

    bool decryptRsa(int size);
    bool readChecksum();

    int getReadSize() const { return static_cast<int>(m_readPos) - static_cast<int>(m_headerPos); }
    int getUnreadSize() const { return static_cast<int>(m_messageSize) - getReadSize(); }
    uint16 getMessageSize() const { return static_cast<uint16>(m_messageSize); }
    bool eof() const { return getReadSize() >= static_cast<int>(m_messageSize); }
    std::string getBuffer() const;

    // Frame reader access: the position of the next byte and the raw storage.
    uint32 getReadPos() const { return m_readPos; }
    /// Moves the read position back or forth within the message (a reader that looked ahead
    /// gives its bytes back); throws "InputMessage invalid read position" outside it.
    void setReadPos(uint32 pos)
    {
        if(pos < m_headerPos || pos > m_headerPos + m_messageSize)
            throwInvalidReadPos();
        m_readPos = pos;
    }
    uint8* getReadBuffer() { return m_buffer + m_readPos; }
    /// Drops bytes from the end of the message (the XTEA padding).
    void shrinkMessageSize(uint32 bytes) { m_messageSize -= bytes < m_messageSize ? bytes : m_messageSize; }

private:
    [[noreturn]] static void throwInvalidReadPos();
    template<typename T>
    T readLittleEndian();
    template<typename T>
    T peek(T (InputMessage::*getter)(), uint32 size)
    {
        const T value = (this->*getter)();
        m_readPos -= size;
        return value;
    }

    // Wider than the 16-bit values they hold, so that reaching the buffer's end cannot wrap.
    uint32 m_headerPos = kHeaderRoom;
    uint32 m_readPos = kHeaderRoom;
    uint32 m_messageSize = 0;
    uint8 m_buffer[kBufferSize];
};
