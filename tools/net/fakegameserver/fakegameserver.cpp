/*
 * Serves loopback clients over TLS from one thread and records what they send, while test threads
 * look on. The thread accepts a client, plays the scenario on the first that completes its
 * handshake, then keeps calling pump, which sends queued messages and passes received bytes
 * through takeFrames and takeMessage into the log. The socket, the SSL object, the receive buffer
 * and the frame layers belong to that thread and take no lock; the log, the faults, the push queue
 * and the close count are shared under m_mutex. Once a read or write returns false the connection
 * has ended and m_ssl is null.
 */
#include <tools/net/fakegameserver/fakegameserver.h>

#include <chrono>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include <tools/net/fakegameserver/clientdecoders.h>
#include <tools/net/fakegameserver/logindecoder.h>

namespace fgs {

namespace {

constexpr int kMessageChecksum = 1;
constexpr int kEncryptedLogin = 63;
// The longest single wait inside pump, so a push or a stop is noticed within about this time.
constexpr int kSliceMillis = 5;
// Also the limit for one whole write in writeBytes, however many partial writes it takes.
constexpr int kHandshakeMillis = 5000;

using Clock = std::chrono::steady_clock;

int millisSince(Clock::time_point start)
{
    return static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

} // namespace

FakeGameServer::FakeGameServer(Options options) : m_options(std::move(options))
{
    m_in.checksum = m_out.checksum = m_options.session.has(kMessageChecksum);
    // The thread starts last, after m_port is written, so port() needs no lock. Without a listener
    // no scenario can run, and marking it done keeps callers that poll scenarioDone from waiting
    // forever.
    if(listenOnLoopback())
        m_thread = std::thread([this] { run(); });
    else
        m_scenarioDone = true;
}

FakeGameServer::~FakeGameServer()
{
    // The thread uses the listener and the context, so it has to be joined before either goes.
    stop();
    m_listener.close();
    if(m_context)
        SSL_CTX_free(m_context);
}

// Can be called again, as the destructor does after a test's own call: a joined thread is no
// longer joinable.
void FakeGameServer::stop()
{
    m_stop = true;
    if(m_thread.joinable())
        m_thread.join();
}

bool FakeGameServer::listenOnLoopback()
{
    m_context = SSL_CTX_new(TLS_server_method());
    // A failure from here on leaves m_context set, and the destructor frees it.
    if(!m_context || SSL_CTX_set_min_proto_version(m_context, TLS1_3_VERSION) != 1 ||
       SSL_CTX_use_certificate_chain_file(m_context, m_options.certFile.c_str()) != 1 ||
       SSL_CTX_use_PrivateKey_file(m_context, m_options.keyFile.c_str(), SSL_FILETYPE_PEM) != 1) {
        addFault("tls: cannot load the server certificate or key");
        return false;
    }
    m_listener = loopback::LoopbackSocket::listenOn("127.0.0.1");
    m_port = m_listener.localPort();
    if(m_port == 0) {
        addFault("listen: cannot listen on 127.0.0.1");
        return false;
    }
    return true;
}

void FakeGameServer::run()
{
    bool first = true;
    while(!m_stop) {
        if(!acceptClient())
            continue;
        // A failed handshake never gets here, so the scenario is kept for the first client that
        // gets through.
        serveConnection(first);
        first = false;
    }
    m_scenarioDone = true;
    m_changed.notify_all();
}

bool FakeGameServer::acceptClient()
{
    m_socket = m_listener.accept(20);
    if(!m_socket.valid())
        return false;
    // The handshake runs under timeouts, before the socket is made non-blocking. Afterwards it
    // must not block, because readAvailable reads until nothing is left.
    m_socket.setTimeouts(kHandshakeMillis);
    m_ssl = SSL_new(m_context);
    SSL_set_fd(m_ssl, m_socket.tlsHandle());
    if(SSL_accept(m_ssl) != 1) {
        char reason[256] = "";
        ERR_error_string_n(ERR_get_error(), reason, sizeof(reason));
        addFault(std::string("tls: handshake failed: ") + reason);
        endConnection(false);
        return false;
    }
    m_socket.setNonBlocking();
    // Half a frame from the previous client would be taken for the start of this one's first
    // frame, and its XTEA key would garble the new login.
    m_received.clear();
    m_in.xtea = m_out.xtea = false;
    m_clientClosed = false;
    m_closeNotified = false;
    {
        // A close asked for an earlier connection is not this one's.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_closeAfter = -1;
    }
    return true;
}

void FakeGameServer::serveConnection(bool withScenario)
{
    bool connected = true;
    if(withScenario) {
        for(const ScenarioStep& step : m_options.scenario.steps()) {
            connected = runStep(step);
            if(!connected)
                break;
        }
        m_scenarioDone = true;
        m_changed.notify_all();
    }
    while(connected && !m_stop)
        connected = pump(20);
    // Still set when the loop ended because of m_stop; a lost connection or a closing step has
    // already cleared it.
    if(m_ssl)
        endConnection(false);
}

bool FakeGameServer::runStep(const ScenarioStep& step)
{
    switch(step.kind) {
    // The pump comes first so that a login already received switches on XTEA before this message
    // is framed, and so that messages pushed earlier go out ahead of it.
    case ScenarioStep::Send: return pump(0) && writeMessage(step.bytes);
    case ScenarioStep::Expect: return expectLine(step.prefix, step.millis);
    case ScenarioStep::Wait: return pump(step.millis);
    case ScenarioStep::Close: endConnection(false); return false;
    case ScenarioStep::Reset: endConnection(true); return false;
    case ScenarioStep::Raw: return pump(0) && writeBytes(step.bytes, HangUp::Expected);
    case ScenarioStep::Flood:
        // Pumping between messages keeps reading what the client sends during the flood.
        for(int i = 0; i < step.count; ++i)
            if(!pump(0) || !writeMessage(step.bytes))
                return false;
        return true;
    case ScenarioStep::Cut:
        // Freed without SSL_shutdown: no close notification goes before the socket closes.
        SSL_free(m_ssl);
        m_ssl = nullptr;
        endConnection(false);
        return false;
    }
    return false;
}

// Looks for the prefix from m_expectCursor on, so a line that arrived before this step counts,
// while a line matched by an earlier step, or passed over by it, does not. With lines A, B, C,
// expecting B moves the cursor to 2, and a later step can match C but not A.
bool FakeGameServer::expectLine(const std::string& prefix, int timeoutMillis)
{
    const Clock::time_point start = Clock::now();
    while(true) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            for(size_t i = m_expectCursor; i < m_log.size(); ++i) {
                if(m_log[i].rfind(prefix, 0) == 0) {
                    m_expectCursor = i + 1;
                    return true;
                }
            }
        }
        if(m_stop || millisSince(start) >= timeoutMillis || !pump(kSliceMillis)) {
            addFault("expect: no client message starting with \"" + prefix + "\"");
            return false;
        }
    }
}

// Makes at least one pass, so pump(0) sends what is queued and reads what has arrived without
// waiting. The lock covers only the queue and is released before writeMessage, which may call
// addFault and lock it again.
bool FakeGameServer::pump(int millis)
{
    const Clock::time_point start = Clock::now();
    do {
        while(true) {
            std::string message;
            {
                const std::lock_guard<std::mutex> lock(m_mutex);
                // Tested before the queue, so a count of 0 closes even when later pushes are
                // waiting. With two messages queued at closeClient the count goes 2, 1, 0, and the
                // third turn closes.
                if(m_closeAfter == 0) {
                    m_closeAfter = -1;
                    m_clientClosed = true;
                    m_changed.notify_all();
                    endConnection(false);
                    return false;
                }
                if(m_pushed.empty())
                    break;
                message = std::move(m_pushed.front());
                m_pushed.pop_front();
                if(m_closeAfter > 0)
                    --m_closeAfter;
            }
            if(!writeMessage(message))
                return false;
        }
        // Bytes that OpenSSL has already decrypted no longer make the socket readable, so they are
        // asked for separately.
        if(SSL_pending(m_ssl) > 0 || m_socket.waitReadable(millis > 0 ? kSliceMillis : 0)) {
            if(!readAvailable())
                return false;
        }
    } while(!m_stop && millisSince(start) < millis);
    return true;
}

bool FakeGameServer::readAvailable()
{
    char buffer[16384];
    while(true) {
        const int got = SSL_read(m_ssl, buffer, sizeof(buffer));
        if(got > 0) {
            m_received.append(buffer, static_cast<size_t>(got));
            continue;
        }
        // Asked right after SSL_read, since SSL_get_error depends on the outcome of the last call
        // and on the thread's error queue. The frames are taken before any close is handled, so
        // messages sent just ahead of it still reach the log.
        const int error = SSL_get_error(m_ssl, got);
        takeFrames();
        if(error == SSL_ERROR_WANT_READ || error == SSL_ERROR_WANT_WRITE)
            return true;
        {
            // Set under the lock so that waitForClientClose cannot miss the change between its
            // check and its sleep.
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_closeNotified = error == SSL_ERROR_ZERO_RETURN;
            m_clientClosed = true;
        }
        m_changed.notify_all();
        endConnection(false);
        return false;
    }
}

void FakeGameServer::takeFrames()
{
    while(m_received.size() >= 2) {
        // The length is little-endian and leaves out its own two bytes: 05 01 means 5 + 256 = 261,
        // so nothing is taken until 263 bytes are there. An incomplete frame stays in m_received
        // for the next read.
        const size_t size =
            static_cast<uint8_t>(m_received[0]) | static_cast<size_t>(static_cast<uint8_t>(m_received[1])) << 8;
        if(m_received.size() < size + 2)
            return;
        const std::string frame = m_received.substr(2, size);
        m_received.erase(0, size + 2);
        std::string fault;
        const std::optional<std::string> body = unframeMessage(frame, m_in, fault);
        if(body)
            takeMessage(*body);
        else
            addFault("frame: " + fault);
    }
}

void FakeGameServer::takeMessage(const std::string& body)
{
    if(!body.empty() && static_cast<uint8_t>(body[0]) == 10) {
        const DecodedLogin login = decodeLogin(body, m_options.session);
        addLine(login.line);
        // The key applies from the next frame on, in both directions; the login itself came
        // without XTEA. A login whose key could not be read leaves XTEA off.
        if(login.key && m_options.session.has(kEncryptedLogin)) {
            m_in.xtea = m_out.xtea = true;
            m_in.key = m_out.key = *login.key;
        }
        return;
    }
    addLine(decodeClientMessage(body, m_options.session));
}

bool FakeGameServer::writeMessage(const std::string& body)
{
    return writeBytes(frameMessage(body, m_out));
}

// Sends the bytes as they are, in as many parts as the socket takes. After a want-read or
// want-write the retry passes the same pointer and length, as OpenSSL demands, because written
// moves only on success.
bool FakeGameServer::writeBytes(const std::string& frame, HangUp hangUp)
{
    size_t written = 0;
    const Clock::time_point start = Clock::now();
    while(written < frame.size()) {
        const int sent = SSL_write(m_ssl, frame.data() + written, static_cast<int>(frame.size() - written));
        if(sent > 0) {
            written += static_cast<size_t>(sent);
            continue;
        }
        const int error = SSL_get_error(m_ssl, sent);
        const bool gone = error != SSL_ERROR_WANT_WRITE && error != SSL_ERROR_WANT_READ;
        if(gone || millisSince(start) > kHandshakeMillis) {
            // HangUp::Expected excuses only a client that left; one that stays but takes nothing
            // until the time is up is a fault either way.
            if(!gone || hangUp == HangUp::Fault)
                addFault(gone ? "write: the client is gone" : "write: the client takes nothing");
            endConnection(false);
            return false;
        }
        m_socket.waitWritable(kSliceMillis);
    }
    return true;
}

// pump calls this with m_mutex held, so nothing in here may lock it, addFault included. A reset
// skips the TLS close notification, and an SSL object already freed by a Cut step is passed over.
void FakeGameServer::endConnection(bool reset)
{
    if(m_ssl) {
        if(!reset)
            SSL_shutdown(m_ssl);
        SSL_free(m_ssl);
        m_ssl = nullptr;
    }
    if(reset)
        m_socket.closeWithReset();
    else
        m_socket.close();
    // Errors left in the thread's queue would mislead SSL_get_error on the next connection.
    ERR_clear_error();
}

void FakeGameServer::push(const std::string& message)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_pushed.push_back(message);
}

void FakeGameServer::closeClient()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // Counts only what is queued now; a message pushed after this call is not sent before the
    // close.
    m_closeAfter = static_cast<long>(m_pushed.size());
}

void FakeGameServer::addLine(const std::string& line)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_log.push_back(line);
    }
    m_changed.notify_all();
}

void FakeGameServer::addFault(const std::string& fault)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_faults.push_back(fault);
    }
    m_changed.notify_all();
}

std::vector<std::string> FakeGameServer::log() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
}

// An index at or past the end gives an empty list, so a caller can pass the number of lines it has
// already seen.
std::vector<std::string> FakeGameServer::logFrom(size_t first) const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    if(first >= m_log.size())
        return {};
    return std::vector<std::string>(m_log.begin() + static_cast<std::ptrdiff_t>(first), m_log.end());
}

size_t FakeGameServer::logLineCount() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_log.size();
}

std::vector<std::string> FakeGameServer::faults() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_faults;
}

bool FakeGameServer::waitFor(const std::string& prefix, int timeoutMillis) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Each wake looks only at the lines that came since the last one.
    size_t scanned = 0;
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] {
        for(; scanned < m_log.size(); ++scanned)
            if(m_log[scanned].rfind(prefix, 0) == 0)
                return true;
        return false;
    });
}

bool FakeGameServer::waitForLines(size_t count, int timeoutMillis) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] { return m_log.size() >= count; });
}

// An orderly close asked for through closeClient satisfies this too, since pump sets the same
// flag. Accepting the next client clears it.
bool FakeGameServer::waitForClientClose(int timeoutMillis) const
{
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMillis), [&] { return m_clientClosed.load(); });
}

} // namespace fgs
