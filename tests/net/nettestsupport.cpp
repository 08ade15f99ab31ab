#include <tests/net/nettestsupport.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include <framework/net/connection.h>

namespace nettest {

namespace {

constexpr int kPeerTimeoutMillis = 5000;

bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

const char* kEcKey = "-newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";

} // namespace

TestPki::TestPki()
{
    m_ok = makeCa("ca") && makeCa("otherca") && makeLeaf("good", "DNS:localhost,IP:127.0.0.1,IP:::1", "ca") &&
           makeLeaf("dnsonly", "DNS:localhost", "ca") && makeLeaf("wrongname", "DNS:other.example", "ca") &&
           makeLeaf("rogue", "DNS:localhost,IP:127.0.0.1,IP:::1", "otherca") &&
           makeLeaf("wildcard", "DNS:*.example.test", "ca") && makeLeaf("partial", "DNS:a*.example.test", "ca") &&
           makeLeaf("cnonly", "", "ca", "localhost");
    m_caFile = m_dir.file("ca.pem");
}

bool TestPki::makeCa(const std::string& name)
{
    return run("openssl req -x509 " + std::string(kEcKey) + " -keyout " + m_dir.file(name + ".key") + " -out " +
               m_dir.file(name + ".pem") + " -days 2 -subj /CN=" + name + "-test-authority");
}

bool TestPki::makeLeaf(const std::string& name, const std::string& altNames, const std::string& ca,
                       const std::string& commonName)
{
    const std::string ext = m_dir.write(name + ".ext", (altNames.empty() ? "" : "subjectAltName=" + altNames + "\n") +
                                                           "basicConstraints=CA:FALSE\n");
    static int serial = 1;
    return run("openssl req " + std::string(kEcKey) + " -keyout " + m_dir.file(name + ".key") + " -out " +
               m_dir.file(name + ".csr") + " -subj /CN=" + (commonName.empty() ? name : commonName)) &&
           run("openssl x509 -req -in " + m_dir.file(name + ".csr") + " -CA " + m_dir.file(ca + ".pem") + " -CAkey " +
               m_dir.file(ca + ".key") + " -set_serial " + std::to_string(++serial) + " -days 1 -extfile " + ext +
               " -out " + m_dir.file(name + ".pem"));
}

bool Peer::waitReadable()
{
    if(m_ssl && SSL_pending(m_ssl) > 0)
        return true;
    pollfd p{m_fd, POLLIN, 0};
    return ::poll(&p, 1, kPeerTimeoutMillis) > 0;
}

bool Peer::write(const std::string& bytes)
{
    if(bytes.empty())
        return true;
    if(m_ssl)
        return SSL_write(m_ssl, bytes.data(), static_cast<int>(bytes.size())) == static_cast<int>(bytes.size());
    size_t sent = 0;
    while(sent < bytes.size()) {
        const ssize_t n = ::send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if(n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool Peer::readExact(size_t n, std::string& out)
{
    out.clear();
    char buffer[4096];
    while(out.size() < n) {
        if(!waitReadable())
            return false;
        const size_t want = std::min(sizeof(buffer), n - out.size());
        const int got =
            m_ssl ? SSL_read(m_ssl, buffer, static_cast<int>(want)) : static_cast<int>(::recv(m_fd, buffer, want, 0));
        if(got <= 0)
            return false;
        out.append(buffer, static_cast<size_t>(got));
    }
    return true;
}

std::string Peer::readOnce()
{
    char buffer[65536];
    if(!waitReadable())
        return {};
    const int got =
        m_ssl ? SSL_read(m_ssl, buffer, sizeof(buffer)) : static_cast<int>(::recv(m_fd, buffer, sizeof(buffer), 0));
    return got > 0 ? std::string(buffer, static_cast<size_t>(got)) : std::string();
}

std::string Peer::readToEnd()
{
    std::string out;
    char buffer[4096];
    while(waitReadable()) {
        const int got =
            m_ssl ? SSL_read(m_ssl, buffer, sizeof(buffer)) : static_cast<int>(::recv(m_fd, buffer, sizeof(buffer), 0));
        if(got <= 0)
            break;
        out.append(buffer, static_cast<size_t>(got));
    }
    return out;
}

bool Peer::waitForClose()
{
    char buffer[256];
    while(waitReadable()) {
        const int got =
            m_ssl ? SSL_read(m_ssl, buffer, sizeof(buffer)) : static_cast<int>(::recv(m_fd, buffer, sizeof(buffer), 0));
        if(got <= 0)
            return true;
    }
    return false;
}

bool Peer::waitForCloseNotify()
{
    char buffer[256];
    while(m_ssl && waitReadable()) {
        const int got = SSL_read(m_ssl, buffer, sizeof(buffer));
        if(got <= 0)
            return SSL_get_error(m_ssl, got) == SSL_ERROR_ZERO_RETURN;
    }
    return false;
}

LoopbackServer::LoopbackServer(const Options& options, std::function<void(Peer&)> script) : m_options(options)
{
    // A peer that went away must fail the server's write, not end the test process.
    ::signal(SIGPIPE, SIG_IGN);
    m_listenFd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, m_options.bindAddress.c_str(), &address.sin_addr);
    socklen_t length = sizeof(address);
    ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::listen(m_listenFd, 4);
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length);
    m_port = ntohs(address.sin_port);

    if(!m_options.certFile.empty()) {
        m_context = SSL_CTX_new(TLS_server_method());
        SSL_CTX_use_certificate_file(m_context, m_options.certFile.c_str(), SSL_FILETYPE_PEM);
        SSL_CTX_use_PrivateKey_file(m_context, m_options.keyFile.c_str(), SSL_FILETYPE_PEM);
        if(m_options.maxProtocol)
            SSL_CTX_set_max_proto_version(m_context, m_options.maxProtocol);
    }
    m_thread = std::thread([this, script] { run(script); });
}

LoopbackServer::~LoopbackServer()
{
    join();
    if(m_context)
        SSL_CTX_free(m_context);
}

void LoopbackServer::join()
{
    if(m_thread.joinable())
        m_thread.join();
    if(m_listenFd >= 0) {
        ::close(m_listenFd);
        m_listenFd = -1;
    }
}

std::string LoopbackServer::serverName() const
{
    return m_done ? m_serverName : std::string();
}

void LoopbackServer::run(std::function<void(Peer&)> script)
{
    pollfd p{m_listenFd, POLLIN, 0};
    if(::poll(&p, 1, kPeerTimeoutMillis) <= 0) {
        m_done = true;
        return;
    }
    const int fd = ::accept(m_listenFd, nullptr, nullptr);
    if(fd < 0) {
        m_done = true;
        return;
    }
    timeval limit{kPeerTimeoutMillis / 1000, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    if(m_options.acceptOnly) {
        Peer peer(fd, nullptr);
        if(script)
            script(peer);
        ::close(fd);
        m_done = true;
        return;
    }
    SSL* ssl = nullptr;
    if(m_context) {
        ssl = SSL_new(m_context);
        SSL_set_fd(ssl, fd);
        const bool ok = SSL_accept(ssl) == 1;
        if(const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name))
            m_serverName = name;
        m_handshakeOk = ok;
        if(!ok) {
            SSL_free(ssl);
            ::close(fd);
            m_done = true;
            return;
        }
    } else {
        m_handshakeOk = true;
    }
    Peer peer(fd, ssl);
    if(script)
        script(peer);
    if(ssl) {
        SSL_shutdown(ssl);
        SSL_free(ssl);
    }
    ::close(fd);
    m_done = true;
}

OpensslServer::OpensslServer(const std::string& certFile, const std::string& keyFile, const std::string& extraOptions)
{
    m_port = freePort();
    std::vector<std::string> args = {"openssl",  "s_server", "-accept", "127.0.0.1:" + std::to_string(m_port),
                                     "-cert",    certFile,   "-key",    keyFile,
                                     "-naccept", "1"};
    std::istringstream extra(extraOptions);
    for(std::string word; extra >> word;)
        args.push_back(word);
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
    m_output = pipeFds[0];
    if(spawned != 0)
        return;
    m_pid = pid;
    // The server says ACCEPT once it listens.
    std::string seen;
    char buffer[256];
    pollfd p{m_output, POLLIN, 0};
    while(seen.find("ACCEPT") == std::string::npos && ::poll(&p, 1, kPeerTimeoutMillis) > 0) {
        const ssize_t n = ::read(m_output, buffer, sizeof(buffer));
        if(n <= 0)
            break;
        seen.append(buffer, static_cast<size_t>(n));
    }
    m_started = seen.find("ACCEPT") != std::string::npos;
}

OpensslServer::~OpensslServer()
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

bool pumpUntil(const std::function<bool()>& condition, int limitMillis)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMillis);
    while(std::chrono::steady_clock::now() < limit) {
        Connection::poll();
        if(condition())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Connection::poll();
    return condition();
}

void pumpFor(int millis)
{
    pumpUntil([] { return false; }, millis);
}

unsigned short freePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

} // namespace nettest
