#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/system/error_code.hpp>

#include <framework/core/graphicalapplication.h>
#include <framework/net/connection.h>

namespace {

// A loopback port that is bound but never listens, so a connect to it is refused.
class RefusingPort
{
public:
    RefusingPort() : m_socket(m_context)
    {
        boost::system::error_code error;
        m_socket.open(boost::asio::ip::tcp::v4(), error);
        m_socket.bind({boost::asio::ip::address_v4::loopback(), 0}, error);
        const boost::asio::ip::tcp::endpoint bound = m_socket.local_endpoint(error);
        if(!error)
            m_port = bound.port();
    }
    RefusingPort(const RefusingPort&) = delete;
    RefusingPort& operator=(const RefusingPort&) = delete;
    uint16_t port() const { return m_port; }

private:
    boost::asio::io_context m_context;
    boost::asio::ip::tcp::socket m_socket;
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
    EXPECT_EQ(errors[0], boost::asio::error::connection_refused) << errors[0].message();
    EXPECT_FALSE(connection->isConnecting());
    connection->close();
    g_app.Application::poll();
}
