/*
 * Answers HTTPS requests on loopback from one worker thread, one connection at a time and one
 * request per connection. Test threads fill the map of scripts; the worker looks the requested
 * path up there, counts the request and writes the reply that the script returns, with its delay,
 * length header or reset. Scripts, counts and encodings are shared between the threads under
 * m_mutex, while the stop flag and the handshake stall are atomics. The listener and the TLS
 * context must be ready before the worker starts, and the worker must be joined before the context
 * is freed.
 */
#include <tools/launcher/fakereleaseserver.h>

#include <tools/launcher/testauthority.h>

#include <stdexcept>
#include <utility>

namespace tools {
namespace {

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

// Goes on from the bytes already taken until none are left. An empty body succeeds without a call
// to SSL_write.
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

FakeReleaseServer::FakeReleaseServer(const std::string& workDir)
    : m_listener(loopback::LoopbackSocket::listenOn("127.0.0.1", 0, 16))
{
    if(!m_listener.valid())
        throw std::runtime_error("test server could not listen");
    writeTestCertificates(workDir);
    m_authority = workDir + "/ca.pem";
    m_context = SSL_CTX_new(TLS_server_method());
    if(!m_context || SSL_CTX_use_certificate_chain_file(m_context, (workDir + "/leaf.pem").c_str()) != 1 ||
       SSL_CTX_use_PrivateKey_file(m_context, (workDir + "/leaf.key").c_str(), SSL_FILETYPE_PEM) != 1)
        throw std::runtime_error("test server certificate could not be loaded");
    m_thread = std::thread([this] { run(); });
}

FakeReleaseServer::~FakeReleaseServer()
{
    // The worker tests the flag between accepts and inside pause(), so the join waits for the step
    // in progress.
    m_stop = true;
    m_thread.join();
    SSL_CTX_free(m_context);
}

std::string FakeReleaseServer::origin() const
{
    return "https://127.0.0.1:" + std::to_string(port());
}

void FakeReleaseServer::serve(const std::string& path, const std::string& body)
{
    // The body is captured by copy, so the caller's string need not outlive the call.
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
    // Scripts see their attempts start from 1 again, since replyFor() numbers them with these
    // counts. Scripts and recorded encodings stay.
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
    // Counted before the lookup, so a request answered with 404 shows in requests() too.
    int attempt = ++m_counts[path];
    auto found = m_scripts.find(path);
    if(found == m_scripts.end())
        return Reply{404, "not found"};
    // The script runs with m_mutex held, so it must not call serve(), requests() or another
    // locking method of this server.
    return found->second(attempt);
}

void FakeReleaseServer::run()
{
    while(!m_stop) {
        loopback::LoopbackSocket client = m_listener.accept(50);
        // Handled on this same thread: a stalled or delayed reply holds back the connections
        // queued behind it.
        if(client.valid())
            handle(std::move(client));
    }
}

void FakeReleaseServer::handle(loopback::LoopbackSocket client)
{
    client.setTimeouts(5000);
    SSL* ssl = SSL_new(m_context);
    // OpenSSL takes a Windows socket through the same int.
    SSL_set_fd(ssl, client.tlsHandle());
    bool reset = false;
    // The client is connected by TCP but gets no handshake answer during this stall.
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
        // In "GET /a HTTP/1.1" the spaces are at 3 and 6, which gives "/a". Without a space the
        // first find yields npos, npos + 1 wraps to 0, and the second find fails as well.
        size_t end = request.find(' ', space + 1);
        if(request.compare(0, 4, "GET ") == 0 && end != std::string::npos) {
            std::string path = request.substr(space + 1, end - space - 1);
            std::string encoding;
            if(size_t header = request.find("\r\nAccept-Encoding: "); header != std::string::npos) {
                // 19 is the length of the searched text, its leading line break included.
                size_t start = header + 19;
                encoding = request.substr(start, request.find("\r\n", start) - start);
            }
            {
                // The block releases the mutex before replyFor(), which locks it again.
                std::lock_guard lock(m_mutex);
                m_encodings[path] = encoding;
            }
            Reply reply = replyFor(path);
            pause(reply.headerDelay);
            std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + reason(reply.status) + "\r\n";
            if(!reply.location.empty())
                head += "Location: " + reply.location + "\r\n";
            // For a body of 10 bytes OneMore announces 11, so the client finds the body cut short
            // at the close.
            if(reply.length != Length::Absent)
                head +=
                    "Content-Length: " + std::to_string(reply.body.size() + (reply.length == Length::OneMore ? 1 : 0)) +
                    "\r\n";
            head += "Connection: close\r\n\r\n";
            std::string body = reply.body;
            // The head already announces the full body: with 10 bytes and resetAfter 4 the client
            // is promised 10 and gets 4. A resetAfter of the body's size or more sends it whole,
            // without a reset.
            if(reply.resetAfter >= 0 && static_cast<size_t>(reply.resetAfter) < body.size()) {
                body.resize(static_cast<size_t>(reply.resetAfter));
                reset = true;
            }
            if(sendAll(ssl, head) && sendAll(ssl, body) && !reset)
                SSL_shutdown(ssl);
        }
    }
    // SSL_set_fd leaves the descriptor with its owner, so the socket is still open here for the
    // reset.
    SSL_free(ssl);
    if(reset)
        client.closeWithReset();
}

} // namespace tools
