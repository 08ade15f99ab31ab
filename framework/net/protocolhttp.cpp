/*
 * Passes a script's texts to a TCP connection and its results back as the Lua events onConnect,
 * onRecv and onError. A script calls connect, then recv once for each block it wants, since a
 * delivered block does not start another read. After disconnect, send and recv do nothing.
 */
#include <framework/net/protocolhttp.h>

#include <framework/net/connection.h>
#include <framework/net/errortext.h>

ProtocolHttp::~ProtocolHttp()
{
    disconnect();
}

void ProtocolHttp::connect(const std::string& host, uint16 port)
{
    // Closed first, so that none of its callbacks can reach this client any more.
    if(m_connection)
        m_connection->close();
    m_connection = ConnectionPtr(new Connection(false));
    // The callbacks hold a counted reference, so this object stays alive while the connection
    // keeps them.
    ProtocolHttpPtr self = asProtocolHttp();
    m_connection->setErrorCallback([self](const boost::system::error_code& error) { self->onError(error); });
    m_connection->connect(host, port, [self] { self->onConnect(); });
}

void ProtocolHttp::disconnect()
{
    if(m_connection) {
        m_connection->close();
        m_connection = nullptr;
    }
}

void ProtocolHttp::send(const std::string& text)
{
    if(m_connection)
        m_connection->write(reinterpret_cast<const uint8*>(text.data()), text.size());
}

void ProtocolHttp::recv()
{
    if(!m_connection)
        return;
    ProtocolHttpPtr self = asProtocolHttp();
    m_connection->readUntil(kDelimiter, [self](uint8* buffer, uint16 size) { self->onRecv(buffer, size); });
}

void ProtocolHttp::onConnect()
{
    callLuaField("onConnect");
}

void ProtocolHttp::onRecv(uint8* buffer, uint16 size)
{
    // Built from pointer and size, so zero bytes inside the block survive.
    callLuaField("onRecv", std::string(reinterpret_cast<const char*>(buffer), size));
}

void ProtocolHttp::onError(const boost::system::error_code& error)
{
    callLuaField("onError", net::errorText(error), error.value());
    disconnect();
}
