#pragma once

// The display the launcher runs on ($DISPLAY), watched for the client's top-level window: the
// client is ready for input once that window is mapped. The client names its process on the
// window with the standard _NET_WM_PID property.
namespace launcher::platform {

class ClientWindowWatch
{
public:
    ClientWindowWatch();
    ~ClientWindowWatch();
    ClientWindowWatch(const ClientWindowWatch&) = delete;
    ClientWindowWatch& operator=(const ClientWindowWatch&) = delete;

    // Whether a display could be opened.
    bool available() const { return m_display != nullptr; }
    // Whether a viewable top-level window of the process is on the display.
    bool windowMapped(int pid);

private:
    void* m_display = nullptr;
};

} // namespace launcher::platform
