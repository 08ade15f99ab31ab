// The client's handshake with the openssl command's server, a TLS peer written apart from the
// test servers here. The command is not among the Windows build's programs.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <sstream>
#include <vector>

#include <boost/system/error_code.hpp>

#include <tests/net/netfixture.h>

namespace {

// Bounds each wait for output, not the start as a whole: every piece of output that arrives begins
// a new wait.
constexpr int kStartMillis = 5000;

/// An `openssl s_server` on 127.0.0.1 that serves one connection; stopped when the object goes.
class OpensslServer
{
public:
    OpensslServer(const std::string& certFile, const std::string& keyFile)
    {
        m_port = nettest::freePort();
        std::vector<std::string> args = {"openssl",  "s_server", "-accept", "127.0.0.1:" + std::to_string(m_port),
                                         "-cert",    certFile,   "-key",    keyFile,
                                         "-naccept", "1"};
        // argv points into the strings of args, so args must stay unchanged until the spawn has
        // returned. posix_spawnp finds the end of the list by the null pointer.
        std::vector<char*> argv;
        for(std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);

        int pipeFds[2];
        int inputFds[2];
        if(::pipe(pipeFds) != 0 || ::pipe(inputFds) != 0)
            return;
        // The server ends its connection when its input ends: keep that input open and silent.
        m_input = inputFds[1];
        // The child carries these out in the order they are added: first its standard streams are
        // put on the pipes, then it drops the two ends that belong to this process. If it kept the
        // writing end of its own input, closing m_input here could not end that input.
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
        posix_spawn_file_actions_adddup2(&actions, inputFds[0], 0);
        posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
        posix_spawn_file_actions_addclose(&actions, inputFds[1]);
        pid_t pid = -1;
        const int spawned = posix_spawnp(&pid, "openssl", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipeFds[1]);
        ::close(inputFds[0]);
        // Stored before the result is checked, so that the destructor closes the pipe after a
        // failed spawn too.
        m_output = pipeFds[0];
        if(spawned != 0)
            return;
        // Set only after a successful spawn. The destructor signals positive ids only, because
        // kill takes -1 to mean every process it may signal.
        m_pid = pid;
        // The server says ACCEPT once it listens.
        std::string seen;
        char buffer[256];
        pollfd p{m_output, POLLIN, 0};
        // The output is collected because a read may end inside the word: "ACC" followed by "EPT"
        // still matches. A time-out, the end of the output or a read error leaves the loop with
        // m_started false.
        while(seen.find("ACCEPT") == std::string::npos && ::poll(&p, 1, kStartMillis) > 0) {
            const ssize_t n = ::read(m_output, buffer, sizeof(buffer));
            if(n <= 0)
                break;
            seen.append(buffer, static_cast<size_t>(n));
        }
        m_started = seen.find("ACCEPT") != std::string::npos;
    }
    ~OpensslServer()
    {
        if(m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if(m_output >= 0)
            ::close(m_output);
        if(m_input >= 0)
            ::close(m_input);
    }
    // A copy would signal the same process and close the same descriptors a second time.
    OpensslServer(const OpensslServer&) = delete;
    OpensslServer& operator=(const OpensslServer&) = delete;

    bool started() const { return m_started; }
    unsigned short port() const { return m_port; }

private:
    int m_pid = -1;
    int m_output = -1;
    int m_input = -1;
    unsigned short m_port = 0;
    bool m_started = false;
};

} // namespace

class OpensslServerTest : public NetTest
{};

TEST_F(OpensslServerTest, HandshakeWithOpensslServer)
{
    // The "good" certificate covers both the address and the name. Each round needs a new server,
    // as one serves a single connection.
    for(const char* host : {"127.0.0.1", "localhost"}) {
        OpensslServer server(pki().certFile("good"), pki().keyFile("good"));
        ASSERT_TRUE(server.started());
        const ConnectionPtr connection(new Connection(true));
        std::vector<boost::system::error_code> errors;
        int connects = 0;
        connection->setErrorCallback([&](const boost::system::error_code& error) { errors.push_back(error); });
        connection->connect(host, server.port(), [&] { ++connects; });
        // Waiting for either outcome lets a failed handshake show its error at once instead of
        // using up the time limit.
        ASSERT_TRUE(nettest::pumpUntil([&] { return connects == 1 || !errors.empty(); })) << host;
        EXPECT_EQ(connects, 1) << host;
        EXPECT_TRUE(errors.empty()) << (errors.empty() ? "" : errors[0].message());
        EXPECT_TRUE(connection->isConnected());
        connection->close();
    }
}
