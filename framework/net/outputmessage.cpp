/*
 * Builds a message in two directions: the add methods append the body at the write position, while
 * prependHeader() grows the message backwards into the room in front. The message size counts both
 * parts, so a header field covers whatever was prepended before it. The order of the header calls
 * therefore decides the layout of the frame.
 */
#include <framework/net/outputmessage.h>

#include <cstring>

#include <framework/core/crypt.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>
#include <framework/stdext/math.h>

void OutputMessage::reset()
{
    m_headerPos = kHeaderRoom;
    m_writePos = kHeaderRoom;
    m_messageSize = 0;
}

void OutputMessage::checkWrite(int bytes) const
{
    if(!canWrite(bytes))
        stdext::throw_exception("OutputMessage max buffer size reached");
}

template<typename T>
void OutputMessage::writeLittleEndian(T value)
{
    checkWrite(sizeof(T));
    for(uint32 i = 0; i < sizeof(T); ++i)
        m_buffer[m_writePos + i] = static_cast<uint8>(value >> (8 * i));
    m_writePos += sizeof(T);
    m_messageSize += sizeof(T);
}

void OutputMessage::addU8(uint8 value)
{
    writeLittleEndian(value);
}
void OutputMessage::addU16(uint16 value)
{
    writeLittleEndian(value);
}
void OutputMessage::addU32(uint32 value)
{
    writeLittleEndian(value);
}
void OutputMessage::addU64(uint64 value)
{
    writeLittleEndian(value);
}

void OutputMessage::addString(const std::string& text)
{
    if(text.size() > static_cast<size_t>(kMaxStringLength))
        stdext::throw_exception(stdext::format("string length > %d", kMaxStringLength));
    const int length = static_cast<int>(text.size());
    // Checking prefix and text together means a failure writes neither. It also holds the length
    // to 65,533 at most, so the 16-bit cast below cannot cut it.
    checkWrite(length + 2);
    addU16(static_cast<uint16>(length));
    std::memcpy(m_buffer + m_writePos, text.data(), text.size());
    m_writePos += length;
    m_messageSize += length;
}

void OutputMessage::addPaddingBytes(int bytes, uint8 byte)
{
    if(bytes <= 0)
        return;
    checkWrite(bytes);
    std::memset(m_buffer + m_writePos, byte, bytes);
    m_writePos += bytes;
    m_messageSize += bytes;
}

// Encrypts the last rsaGetSize() bytes written, in place, so the caller fills the block up to that
// size first.
void OutputMessage::encryptRsa()
{
    const int size = g_crypt.rsaGetSize();
    // The block ends at the write position and must lie inside the message.
    if(m_messageSize < size || m_writePos < size)
        stdext::throw_exception("insufficient bytes in buffer to encrypt");
    if(!g_crypt.rsaEncrypt(m_buffer + m_writePos - size, size))
        stdext::throw_exception("rsa encryption failed");
}

uint32 OutputMessage::getSendableSize() const
{
    const uint32 room = kBufferSize - m_headerPos;
    return m_messageSize < room ? m_messageSize : room;
}

void OutputMessage::prependHeader(uint32 value, uint16 bytes)
{
    // The second test keeps the grown size within its 16-bit field.
    if(m_headerPos < bytes || m_messageSize + bytes >= kBufferSize)
        stdext::throw_exception("OutputMessage max buffer size reached");
    m_headerPos -= bytes;
    for(uint16 i = 0; i < bytes; ++i)
        m_buffer[m_headerPos + i] = static_cast<uint8>(value >> (8 * i));
    m_messageSize += bytes;
}

void OutputMessage::writeChecksum()
{
    // Summed before the prepend, so the checksum does not cover its own four bytes.
    const uint32 checksum = stdext::adler32(m_buffer + m_headerPos, getSendableSize());
    prependHeader(checksum, 4);
}

void OutputMessage::writeMessageSize()
{
    // The value leaves out its own two bytes: a 20-byte message gets the number 20 and becomes 22
    // bytes long.
    prependHeader(m_messageSize, 2);
}

std::string OutputMessage::getBuffer() const
{
    return std::string(reinterpret_cast<const char*>(m_buffer + m_headerPos), getSendableSize());
}
