#pragma once

#include <string>

#include <framework/net/inputmessage.h>

/// Reads a run of fixed-width fields whose total width is known before the first of them.
/// When the message holds the whole run, it is checked once and read straight from the
/// buffer, and the read position moves past the run with its last field; otherwise every
/// field goes through the message's own getters, so that a short message fails at the same
/// field, with the same error and read position, as reading the fields one by one does.
/// Read exactly the fields of the given width through the run, and nothing else meanwhile.
class MessageFieldRun
{
public:
    MessageFieldRun(InputMessage& msg, int width)
        : m_msg(msg), m_next(msg.getReadBuffer()), m_end(msg.getReadPos() + static_cast<uint32>(width)),
          m_left(holds(msg, width) ? width : 0)
    {}

    uint8 getU8()
    {
        if(m_left < 1)
            return m_msg.getU8();
        return take(1)[0];
    }
    uint16 getU16()
    {
        if(m_left < 2)
            return m_msg.getU16();
        const uint8* bytes = take(2);
        return static_cast<uint16>(bytes[0] | bytes[1] << 8);
    }
    /// A string whose 16-bit length is the run's last field; its bytes, past the run, are
    /// checked on their own.
    std::string getString()
    {
        if(m_left < 2)
            return m_msg.getString();
        const uint16 length = getU16();
        // Nothing left to check when the string is empty, as most are.
        if(length == 0)
            return {};
        m_msg.checkRead(length);
        std::string text(reinterpret_cast<const char*>(m_msg.getReadBuffer()), length);
        m_msg.setReadPos(m_msg.getReadPos() + length);
        return text;
    }

private:
    // The message's canRead, inline: a run is checked once for every few bytes it reads.
    static bool holds(const InputMessage& msg, int width)
    {
        return width >= 0 && msg.getReadSize() >= 0 &&
               msg.getReadPos() + static_cast<uint32>(width) <= InputMessage::kBufferSize &&
               width <= msg.getUnreadSize();
    }

    // Bytes checked already; the last of the run moves the read position past it.
    const uint8* take(int bytes)
    {
        const uint8* field = m_next;
        m_next += bytes;
        m_left -= bytes;
        if(m_left == 0)
            m_msg.setReadPos(m_end);
        return field;
    }

    InputMessage& m_msg;
    const uint8* m_next;
    const uint32 m_end;
    int m_left;
};
