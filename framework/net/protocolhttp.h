#pragma once

#include <string>

#include <boost/system/error_code.hpp>

#include <framework/lua/luaobject.h>
#include <framework/net/declarations.h>
#include <framework/stdext/types.h>

/// A plain TCP client for scripts: sends texts and delivers blocks that end with an empty line
/// (CR LF CR LF), all through Lua events.
class ProtocolHttp : public LuaObject
{
public:
    static constexpr const char* kDelimiter = "\r\n\r\n";

    ProtocolHttp() = default;
    ~ProtocolHttp() override;

    void connect(const std::string& host, uint16 port);
    void disconnect();
    void send(const std::string& text);
    void recv();

    ProtocolHttpPtr asProtocolHttp() { return static_self_cast<ProtocolHttp>(); }

private:
    void onConnect();
    void onRecv(uint8* buffer, uint16 size);
    void onError(const boost::system::error_code& error);

    ConnectionPtr m_connection;
};
