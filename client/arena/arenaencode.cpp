// Builders of the client's frames and of the outgoing envelope.
#include <client/arena/arenareader.h>

#include <algorithm>
#include <cstring>

#include <framework/net/outputmessage.h>

namespace ArenaNet {

namespace {

// Collects a message body through chained calls, in the order in which they are written. take
// moves the message out, so it must be the last call on a writer.
class Writer
{
public:
    explicit Writer(FrameType type) { m_message.type = typeByte(type); }

    Writer& u8(uint8_t v) { return put(v, 1); }
    Writer& u64(uint64_t v) { return put(v, 8); }
    Writer& f64(double v)
    {
        uint64_t bits;
        // Copies the bit pattern, as reading a double through an integer pointer is undefined
        // behaviour.
        std::memcpy(&bits, &v, sizeof bits);
        return put(bits, 8);
    }
    Message take() { return std::move(m_message); }

private:
    Writer& put(uint64_t value, size_t bytes)
    {
        // Lowest byte first: the u64 0x0102 is sent as 02 01 and six zero bytes.
        for(size_t i = 0; i < bytes; ++i)
            m_message.body.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }

    Message m_message;
};

} // namespace

Bytes encodeFrame(const Message& message)
{
    require(message.body.size() <= kMaxBodyLength);
    const size_t length = message.body.size();
    Bytes frame(kFrameHeaderLength + length);
    // The length counts the body without the header, low byte first: 300 is sent as 2C 01. It has
    // only two bytes, so kMaxBodyLength has to fit in 16 bits.
    frame[0] = static_cast<uint8_t>(length);
    frame[1] = static_cast<uint8_t>(length >> 8);
    frame[2] = kFrameVersion;
    frame[3] = message.type;
    std::copy(message.body.begin(), message.body.end(), frame.begin() + kFrameHeaderLength);
    return frame;
}

Message makeMoveMessage(uint64_t revision, uint64_t sequence, uint8_t directions, uint64_t serverTimeMs)
{
    Writer w(FrameType::Move);
    w.u64(revision).u64(sequence).u8(directions & 15);
    // The time is an optional tail: the body has 17 bytes without it and 25 with it, so 0 cannot
    // be sent as a time.
    if(serverTimeMs != 0)
        w.u64(serverTimeMs);
    return w.take();
}

Message makeFacingMessage(uint64_t revision, uint64_t sequence, uint8_t direction)
{
    return Writer(FrameType::Facing).u64(revision).u64(sequence).u8(direction & 7).take();
}

Message makeFireMessage(uint64_t revision, uint64_t sequence, double x, double y)
{
    return Writer(FrameType::Fire).u64(revision).u64(sequence).f64(x).f64(y).take();
}

Message makeHelloMessage()
{
    return Writer(FrameType::Hello).u8(1).u8(0).take();
}

Message makeReadyResponseMessage(uint64_t offerId, bool accept)
{
    return Writer(FrameType::ReadyResponse).u64(offerId).u8(accept ? 1 : 0).take();
}

Message makeLeaveMessage(uint64_t matchId)
{
    return Writer(FrameType::Leave).u64(matchId).take();
}

OutputMessagePtr buildEnvelope(const Bytes& payload)
{
    // A payload out of range gives null instead of an exception, so the result has to be checked
    // before use.
    if(payload.size() < kMinEnvelopePayload || payload.size() > kMaxEnvelopePayload)
        return nullptr;
    OutputMessagePtr message(new OutputMessage);
    message->addU8(kEnvelopeOpcode);
    message->addU8(kEnvelopeVersion);
    message->addU16(static_cast<uint16_t>(payload.size()));
    for(uint8_t byte : payload)
        message->addU8(byte);
    return message;
}

} // namespace ArenaNet
