#pragma once

#include <memory>

#include <framework/lua/luaobject.h>
#include <framework/net/declarations.h>

/// A plain TCP listener for scripts: each acceptNext accepts one connection and hands it to
/// the Lua event onAccept. It listens on every IPv4 address of the machine.
class Server : public LuaObject
{
public:
    /// Opens, binds and listens; throws the network library's system error on failure.
    explicit Server(int port);
    ~Server() override;

    /// A listening server, or null after logging why it could not be made.
    static ServerPtr create(int port);

    void acceptNext();
    void close();
    bool isOpen() const { return m_isOpen; }

private:
    struct Io;

    bool m_isOpen = true;
    std::unique_ptr<Io> m_io;
};
