/*
 * Reads values out of a received message using a header start, a read position and a size counted
 * from the header start. A frame is taken in by reset(), setHeaderSize() and fillBuffer(), in that
 * order; the getters then move the read position forward. Each getter checks its range first and
 * throws at the end of the message.
 */
#include <framework/net/inputmessage.h>

#include <cmath>
#include <cstring>

#include <framework/core/crypt.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/math.h>

void InputMessage::reset()
{
    m_headerPos = kHeaderRoom;
    m_readPos = kHeaderRoom;
    m_messageSize = 0;
}

void InputMessage::setBuffer(const std::string& buffer)
{
    if(buffer.size() > kMaxBodySize)
        stdext::throw_exception("InputMessage max buffer size reached");
    std::memcpy(m_buffer + kHeaderRoom, buffer.data(), buffer.size());
    m_headerPos = kHeaderRoom;
    m_readPos = kHeaderRoom;
    m_messageSize = static_cast<uint32>(buffer.size());
}

void InputMessage::fillBuffer(const uint8* buffer, uint32 size)
{
    if(!canFill(size))
        stdext::throw_exception("InputMessage max buffer size reached");
    // The bytes land at the read position, which does not move, so earlier bytes must be read
    // before the next fill or they are overwritten.
    std::memcpy(m_buffer + m_readPos, buffer, size);
    m_messageSize += size;
}

void InputMessage::setHeaderSize(uint16 size)
{
    const uint32 header = size > kHeaderRoom ? kHeaderRoom : size;
    // A header of 6 puts both positions at 2, so the body still starts at offset 8.
    m_headerPos = kHeaderRoom - header;
    m_readPos = m_headerPos;
}

void InputMessage::throwInvalidReadPos()
{
    stdext::throw_exception("InputMessage invalid read position");
}

bool InputMessage::canRead(int bytes) const
{
    if(bytes < 0)
        return false;
    const int64 end = static_cast<int64>(m_readPos) + bytes;
    return end <= kBufferSize && static_cast<int64>(getReadSize()) + bytes <= m_messageSize && m_readPos >= m_headerPos;
}

void InputMessage::checkRead(int bytes) const
{
    if(!canRead(bytes))
        stdext::throw_exception("InputMessage eof reached");
}

template<typename T>
T InputMessage::readLittleEndian()
{
    checkRead(sizeof(T));
    T value = 0;
    // The lowest byte comes first: 0x34 0x12 gives 0x1234.
    for(uint32 i = 0; i < sizeof(T); ++i)
        value |= static_cast<T>(m_buffer[m_readPos + i]) << (8 * i);
    m_readPos += sizeof(T);
    return value;
}

uint8 InputMessage::getU8()
{
    return readLittleEndian<uint8>();
}
uint16 InputMessage::getU16()
{
    return readLittleEndian<uint16>();
}
uint32 InputMessage::getU32()
{
    return readLittleEndian<uint32>();
}
uint64 InputMessage::getU64()
{
    return readLittleEndian<uint64>();
}

std::string InputMessage::getString()
{
    const uint16 length = getU16();
    checkRead(length);
    std::string text(reinterpret_cast<const char*>(m_buffer + m_readPos), length);
    m_readPos += length;
    return text;
}

double InputMessage::getDouble()
{
    const uint8 precision = getU8();
    const uint32 raw = getU32();
    // The offset lets an unsigned field carry negatives: precision 2 and raw 2147483772 give 125,
    // hence 1.25.
    const int32 value = static_cast<int32>(raw - 2147483647u);
    return value / std::pow(10.0, precision);
}

// Decrypts in place. The block must be exactly rsaGetSize() bytes and start with a zero byte once
// decrypted; that byte is consumed and the rest is left for the getters.
bool InputMessage::decryptRsa(int size)
{
    checkRead(size);
    if(size != g_crypt.rsaGetSize() || !g_crypt.rsaDecrypt(m_buffer + m_readPos, size))
        return false;
    return getU8() == 0;
}

bool InputMessage::readChecksum()
{
    const uint32 received = getU32();
    const int unread = getUnreadSize();
    if(!canRead(unread))
        return false;
    // The sum covers everything behind the four checksum bytes just read.
    return received == stdext::adler32(m_buffer + m_readPos, static_cast<size_t>(unread));
}

std::string InputMessage::getBuffer() const
{
    const uint32 size = m_headerPos + m_messageSize > kBufferSize ? kBufferSize - m_headerPos : m_messageSize;
    return std::string(reinterpret_cast<const char*>(m_buffer + m_headerPos), size);
}
