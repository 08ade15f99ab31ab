#include <tools/launcher/fakereleaseserver.h>

#include <openssl/err.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace tools {
namespace {

void run(const std::string& command)
{
    if(std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

std::string quoted(const std::string& path)
{
    return "'" + path + "'";
}

// A test authority and a leaf for 127.0.0.1 and localhost signed by it.
void makeCertificates(const std::string& openssl, const std::string& dir)
{
    const std::string key = " -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes";
    run(openssl + " req -x509" + key + " -keyout " + quoted(dir + "/ca.key") + " -out " + quoted(dir + "/ca.pem") +
        " -days 2 -subj /CN=ZorvanexTestAuthority -addext basicConstraints=critical,CA:TRUE"
        " -addext keyUsage=critical,keyCertSign,cRLSign");
    run(openssl + " req" + key + " -keyout " + quoted(dir + "/leaf.key") + " -out " + quoted(dir + "/leaf.csr") +
        " -subj /CN=127.0.0.1");
    std::ofstream(dir + "/leaf.ext") << "subjectAltName=IP:127.0.0.1,DNS:localhost\n"
                                        "extendedKeyUsage=serverAuth\n";
    run(openssl + " x509 -req -in " + quoted(dir + "/leaf.csr") + " -CA " + quoted(dir + "/ca.pem") + " -CAkey " +
        quoted(dir + "/ca.key") + " -CAcreateserial -days 2 -extfile " + quoted(dir + "/leaf.ext") + " -out " +
        quoted(dir + "/leaf.pem"));
}

const char* reason(int status)
{
    switch(status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 404: return "Not Found";
    default: return "Status";
    }
}

bool sendAll(SSL* ssl, const std::string& bytes)
{
    size_t sent = 0;
    while(sent < bytes.size()) {
        int n = SSL_write(ssl, bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if(n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

FakeReleaseServer::FakeReleaseServer(const std::string& opensslProgram, const std::string& workDir)
{
    // A launcher that closes early (a refused length, a size limit) must not end the test
    // process while the server still writes.
    std::signal(SIGPIPE, SIG_IGN);
    makeCertificates(opensslProgram, workDir);
    m_authority = workDir + "/ca.pem";
    m_context = SSL_CTX_new(TLS_server_method());
    if(!m_context || SSL_CTX_use_certificate_chain_file(m_context, (workDir + "/leaf.pem").c_str()) != 1 ||
       SSL_CTX_use_PrivateKey_file(m_context, (workDir + "/leaf.key").c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server certificate could not be loaded");

    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if(m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
       ::listen(m_listener, 16) != 0 || ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("test server could not listen");
    m_port = ntohs(address.sin_port);
    m_thread = std::thread([this] { run(); });
}

FakeReleaseServer::~FakeReleaseServer()
{
    m_stop = true;
    m_thread.join();
    ::close(m_listener);
    SSL_CTX_free(m_context);
}

std::string FakeReleaseServer::origin() const
{
    return "https://127.0.0.1:" + std::to_string(m_port);
}

void FakeReleaseServer::serve(const std::string& path, const std::string& body)
{
    script(path, [body](int) { return Reply{200, body}; });
}

void FakeReleaseServer::script(const std::string& path, Script script)
{
    std::lock_guard lock(m_mutex);
    m_scripts[path] = std::move(script);
}

void FakeReleaseServer::remove(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_scripts.erase(path);
}

int FakeReleaseServer::requests(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_counts.find(path);
    return found == m_counts.end() ? 0 : found->second;
}

int FakeReleaseServer::totalRequests() const
{
    std::lock_guard lock(m_mutex);
    int total = 0;
    for(const auto& [path, count] : m_counts)
        total += count;
    return total;
}

std::string FakeReleaseServer::acceptEncoding(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto found = m_encodings.find(path);
    return found == m_encodings.end() ? std::string() : found->second;
}

void FakeReleaseServer::resetCounts()
{
    std::lock_guard lock(m_mutex);
    m_counts.clear();
}

void FakeReleaseServer::stallHandshakes(std::chrono::milliseconds time)
{
    m_handshakeStall = time.count();
}

void FakeReleaseServer::pause(std::chrono::milliseconds time) const
{
    auto end = std::chrono::steady_clock::now() + time;
    while(!m_stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

FakeReleaseServer::Reply FakeReleaseServer::replyFor(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    int attempt = ++m_counts[path];
    auto found = m_scripts.find(path);
    if(found == m_scripts.end())
        return Reply{404, "not found"};
    return found->second(attempt);
}

void FakeReleaseServer::run()
{
    while(!m_stop) {
        pollfd waiting{m_listener, POLLIN, 0};
        if(::poll(&waiting, 1, 50) <= 0)
            continue;
        int client = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if(client >= 0)
            handle(client);
    }
}

void FakeReleaseServer::handle(int client)
{
    timeval timeout{5, 0};
    ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    SSL* ssl = SSL_new(m_context);
    SSL_set_fd(ssl, client);
    bool reset = false;
    pause(std::chrono::milliseconds(m_handshakeStall.load()));
    if(SSL_accept(ssl) == 1) {
        std::string request;
        char buffer[4096];
        while(request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
            int n = SSL_read(ssl, buffer, sizeof buffer);
            if(n <= 0)
                break;
            request.append(buffer, static_cast<size_t>(n));
        }
        size_t space = request.find(' ');
        size_t end = request.find(' ', space + 1);
        if(request.compare(0, 4, "GET ") == 0 && end != std::string::npos) {
            std::string path = request.substr(space + 1, end - space - 1);
            std::string encoding;
            if(size_t header = request.find("\r\nAccept-Encoding: "); header != std::string::npos) {
                size_t start = header + 19;
                encoding = request.substr(start, request.find("\r\n", start) - start);
            }
            {
                std::lock_guard lock(m_mutex);
                m_encodings[path] = encoding;
            }
            Reply reply = replyFor(path);
            pause(reply.headerDelay);
            std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
            if(!reply.location.empty())
                head += "Location: " + reply.location + "\r\n";
            if(reply.length != Length::Absent)
                head +=
                    "Content-Length: " + std::to_string(reply.body.size() + (reply.length == Length::OneMore ? 1 : 0)) +
                    "\r\n";
            head += "Connection: close\r\n\r\n";
            std::string body = reply.body;
            if(reply.resetAfter >= 0 && static_cast<size_t>(reply.resetAfter) < body.size()) {
                body.resize(static_cast<size_t>(reply.resetAfter));
                reset = true;
            }
            if(sendAll(ssl, head) && sendAll(ssl, body) && !reset)
                SSL_shutdown(ssl);
        }
    }
    if(reset) {
        // A zero linger time turns the close into a reset.
        linger abort{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    SSL_free(ssl);
    ::close(client);
}

} // namespace tools
