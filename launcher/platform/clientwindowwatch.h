#pragma once

#include <memory>

namespace launcher::platform {

// Watches the desktop the launcher runs on for the client's top-level window: the client is ready
// for input once a window of its process shows there. Where there is a window system to ask but
// no connection to it could be made (no display), the watch is unavailable and shows nothing.
class ClientWindowWatch
{
public:
    ClientWindowWatch();
    ~ClientWindowWatch();
    ClientWindowWatch(const ClientWindowWatch&) = delete;
    ClientWindowWatch& operator=(const ClientWindowWatch&) = delete;

    // Whether the desktop can be asked about the client's windows.
    bool available() const;
    // Whether a visible top-level window of the process is on the desktop.
    bool windowMapped(int pid);

private:
    // The backend's connection to the window system, where it needs one.
    struct Connection;
    std::unique_ptr<Connection> m_connection;
};

} // namespace launcher::platform
