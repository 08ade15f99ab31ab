#pragma once

#include <string>
#include <vector>

#include <boost/system/error_code.hpp>

#include <framework/lua/luaobject.h>
#include <framework/net/connection.h>
#include <framework/net/declarations.h>
#include <framework/net/inputmessage.h>
#include <framework/net/xtea.h>
#include <framework/stdext/types.h>

/// Base of the message protocols: length-prefixed frames over one TLS connection, optionally
/// with an Adler-32 checksum and XTEA. The connection's callbacks hold the protocol, so the
/// pair lives until disconnect or a connection failure.
class Protocol : public LuaObject
{
public:
    Protocol();
    ~Protocol() override;

    void connect(const std::string& host, uint16 port);
    void disconnect();

    bool isConnected();
    bool isConnecting();
    ConnectionPtr getConnection() { return m_connection; }
    void setConnection(const ConnectionPtr& connection) { m_connection = connection; }

    void generateXteaKey();
    void setXteaKey(uint32 a, uint32 b, uint32 c, uint32 d) { m_xteaKey = {a, b, c, d}; }
    std::vector<uint32> getXteaKey() { return {m_xteaKey.begin(), m_xteaKey.end()}; }
    void enableXteaEncryption() { m_xteaEncryptionEnabled = true; }
    void enableChecksum() { m_checksumEnabled = true; }

    virtual void send(const OutputMessagePtr& outputMessage);
    virtual void recv();

    ProtocolPtr asProtocol() { return static_self_cast<Protocol>(); }

protected:
    virtual void onConnect();
    virtual void onRecv(const InputMessagePtr& inputMessage);
    virtual void onError(const boost::system::error_code& error);
    // A frame that cannot be read (logged already); reading has stopped. Owners whose session
    // cannot go on without the stream end it here; the base leaves the connection as it is.
    virtual void onFramingFault() {}

    void xteaEncrypt(const OutputMessagePtr& outputMessage);
    bool xteaDecrypt(const InputMessagePtr& inputMessage);

    // The two receive steps without the connection: the 2 length bytes give the frame length
    // (throws stdext::exception); the frame's bytes are checked and decrypted into the input
    // message, false (logged) on a framing fault.
    uint16 takeFrameHeader(const uint8* buffer, uint16 size);
    bool takeFrameData(const uint8* buffer, uint16 size);
    const InputMessagePtr& inputMessage() const { return m_inputMessage; }

private:
    void internalRecvHeader(uint8* buffer, uint16 size);
    void internalRecvData(uint8* buffer, uint16 size);

    xtea::Key m_xteaKey{};
    bool m_checksumEnabled = false;
    bool m_xteaEncryptionEnabled = false;
    ConnectionPtr m_connection;
    InputMessagePtr m_inputMessage;
};
