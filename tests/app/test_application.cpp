#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include <boost/system/error_code.hpp>

#include <framework/core/graphicalapplication.h>
#include <framework/net/connection.h>

namespace {

// A loopback port that is bound but never listens, so a connect to it is refused.
class RefusingPort
{
public:
    RefusingPort()
    {
        m_fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        socklen_t length = sizeof(address);
        getsockname(m_fd, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
    }
    ~RefusingPort() { close(m_fd); }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t port() const { return m_port; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace

// The base poll (network, then events, then network again) runs the network's completions: a
// refused connect reaches its error callback through that poll alone.
TEST(Application, NetworkCompletionsRunInTheApplicationsPoll)
{
    RefusingPort refusing;
    ASSERT_NE(refusing.port(), 0);
    ConnectionPtr connection(new Connection(false));
    std::vector<boost::system::error_code> errors;
    connection->setErrorCallback([&errors](const boost::system::error_code& error) { errors.push_back(error); });
    connection->connect("127.0.0.1", refusing.port(), [] {});

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while(errors.empty() && std::chrono::steady_clock::now() < deadline) {
        g_app.Application::poll();
        std::this_thread::yield();
    }
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].value(), ECONNREFUSED);
    EXPECT_FALSE(connection->isConnecting());
    connection->close();
    g_app.Application::poll();
}
