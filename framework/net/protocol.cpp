/*
 * Frames messages over a connection and hands the results to Lua. Sending wraps the body from the
 * inside out: optional XTEA encryption, optional checksum, then the frame size. Receiving undoes
 * this in reverse with two chained reads, first the two size bytes and then the frame they
 * announce, both collected in one reused input message. A malformed frame ends in
 * onFramingFault(), while connection errors go to onError(), which also disconnects.
 */
#include <framework/net/protocol.h>

#include <openssl/rand.h>

#include <framework/core/logger.h>
#include <framework/net/connection.h>
#include <framework/net/errortext.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/stdext/exception.h>

namespace {

// The receive step named in the log lines of a framing fault.
const char* const kRecvDataCaller = "void Protocol::internalRecvData(uint8*, uint16)";

} // namespace

Protocol::Protocol() : m_inputMessage(new InputMessage) {}

Protocol::~Protocol()
{
    disconnect();
    m_inputMessage = nullptr;
}

void Protocol::connect(const std::string& host, uint16 port)
{
    // The old connection is closed, not only released: its callbacks would otherwise still
    // reach this protocol and disturb the new connection.
    if(m_connection)
        m_connection->close();
    m_connection = ConnectionPtr(new Connection(true));
    // The callbacks capture a counted reference, so the protocol stays alive for as long as the
    // connection keeps them.
    ProtocolPtr self = asProtocol();
    m_connection->setErrorCallback([self](const boost::system::error_code& error) { self->onError(error); });
    m_connection->connect(host, port, [self] { self->onConnect(); });
}

void Protocol::disconnect()
{
    if(m_connection) {
        m_connection->close();
        m_connection = nullptr;
    }
}

bool Protocol::isConnected()
{
    return m_connection && m_connection->isConnected();
}

bool Protocol::isConnecting()
{
    return m_connection && m_connection->isConnecting();
}

void Protocol::generateXteaKey()
{
    // RAND_bytes returns 1 only on success; after any other result the key must not be used.
    if(RAND_bytes(reinterpret_cast<unsigned char*>(m_xteaKey.data()), sizeof(m_xteaKey)) != 1)
        stdext::throw_exception("unable to generate a random key");
}

void Protocol::send(const OutputMessagePtr& outputMessage)
{
    // The order fixes the frame layout. With both options on, a 10-byte body becomes 16 encrypted
    // bytes, 20 with the checksum and 22 with the size, which uses up all 8 bytes of header room.
    if(m_xteaEncryptionEnabled)
        xteaEncrypt(outputMessage);
    if(m_checksumEnabled)
        outputMessage->writeChecksum();
    outputMessage->writeMessageSize();
    // Without a connection the message is still framed and reset, but nothing is sent.
    if(m_connection)
        m_connection->write(outputMessage->getHeaderBuffer(), outputMessage->getSendableSize());
    outputMessage->reset();
}

// Arms the read of a single frame, so it has to be called again for the next one. That call resets
// the message last given to onRecv(), whose contents must be used before then.
void Protocol::recv()
{
    m_inputMessage->reset();
    // Two bytes of frame size, four of checksum and two of inner size: whichever are in use, the
    // body ends up at offset 8.
    uint16 headerSize = 2;
    if(m_checksumEnabled)
        headerSize += 4;
    if(m_xteaEncryptionEnabled)
        headerSize += 2;
    m_inputMessage->setHeaderSize(headerSize);
    if(m_connection) {
        ProtocolPtr self = asProtocol();
        m_connection->read(2, [self](uint8* buffer, uint16 size) { self->internalRecvHeader(buffer, size); });
    }
}

uint16 Protocol::takeFrameHeader(const uint8* buffer, uint16 size)
{
    m_inputMessage->fillBuffer(buffer, size);
    // Reading the size moves the read position past it, which is where the next fillBuffer() puts
    // the frame.
    const uint16 frameSize = m_inputMessage->getU16();
    // A frame the buffer cannot hold is refused before its bytes are waited for.
    if(!m_inputMessage->canFill(frameSize))
        stdext::throw_exception("InputMessage max buffer size reached");
    return frameSize;
}

bool Protocol::takeFrameData(const uint8* buffer, uint16 size)
{
    // A malformed frame is a framing fault like the others: logged, and reading stops.
    try {
        m_inputMessage->fillBuffer(buffer, size);
        // The checksum was computed over the encrypted bytes, so it must be tested before
        // decryption changes them in place.
        if(m_checksumEnabled && !m_inputMessage->readChecksum()) {
            g_logger.logWithCaller(Fw::LogError, "got a network message with invalid checksum", kRecvDataCaller);
            return false;
        }
        if(m_xteaEncryptionEnabled && !xteaDecrypt(m_inputMessage)) {
            g_logger.logWithCaller(Fw::LogError, "failed to decrypt message", kRecvDataCaller);
            return false;
        }
    } catch(const stdext::exception& e) {
        g_logger.logWithCaller(Fw::LogError, e.what(), kRecvDataCaller);
        return false;
    }
    return true;
}

void Protocol::internalRecvHeader(uint8* buffer, uint16 size)
{
    try {
        const uint16 frameSize = takeFrameHeader(buffer, size);
        // The connection is null once disconnect() has run, and then no further read is started.
        if(m_connection) {
            ProtocolPtr self = asProtocol();
            m_connection->read(frameSize, [self](uint8* data, uint16 count) { self->internalRecvData(data, count); });
        }
    } catch(const stdext::exception& e) {
        logTraceError(e.what());
        onFramingFault();
    }
}

void Protocol::internalRecvData(uint8* buffer, uint16 size)
{
    if(!m_connection || !m_connection->isConnected()) {
        logTraceError("received data while disconnected");
        return;
    }
    if(takeFrameData(buffer, size))
        onRecv(m_inputMessage);
    else
        onFramingFault();
}

void Protocol::xteaEncrypt(const OutputMessagePtr& outputMessage)
{
    // The inner size goes under the encryption so that the receiver can tell body from padding. A
    // 10-byte body becomes 12 bytes with it, then gets 4 bytes of padding to fill whole 8-byte
    // XTEA blocks.
    outputMessage->writeMessageSize();
    const uint16 encryptedSize = outputMessage->getMessageSize();
    if(encryptedSize % 8 != 0)
        outputMessage->addPaddingBytes(8 - (encryptedSize % 8));
    xtea::encrypt(outputMessage->getHeaderBuffer(), outputMessage->getMessageSize(), m_xteaKey);
}

bool Protocol::xteaDecrypt(const InputMessagePtr& inputMessage)
{
    const int encryptedSize = inputMessage->getUnreadSize();
    // An empty block passes this test; getU16() below then throws, and takeFrameData() catches it.
    if(encryptedSize < 0 || encryptedSize % 8 != 0 || !inputMessage->canRead(encryptedSize)) {
        logTraceError("invalid encrypted network message");
        return false;
    }
    xtea::decrypt(inputMessage->getReadBuffer(), static_cast<size_t>(encryptedSize), m_xteaKey);
    const uint16 bodySize = inputMessage->getU16();
    // The inner size comes from the peer and must fit the block. In 16 bytes, a size of 10 leaves
    // 4 bytes of padding to drop, while 15 would need 17 and is refused.
    if(bodySize + 2 > encryptedSize) {
        logTraceError("invalid decrypted network message");
        return false;
    }
    inputMessage->shrinkMessageSize(static_cast<uint32>(encryptedSize - (bodySize + 2)));
    return true;
}

void Protocol::onConnect()
{
    callLuaField("onConnect");
}

void Protocol::onRecv(const InputMessagePtr& inputMessage)
{
    callLuaField("onRecv", inputMessage);
}

void Protocol::onError(const boost::system::error_code& error)
{
    // Lua gets the text and the number while the connection is still held; it is released
    // afterwards.
    callLuaField("onError", net::errorText(error), error.value());
    disconnect();
}
