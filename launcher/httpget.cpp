/*
 * Downloads over libcurl by pulling: the transfer advances while the caller's thread is inside
 * send or read, which drive it through pump. The callbacks fire on that same thread and fill
 * Transfer, so its buffer and flags need no lock. send makes a new HttpGet for each redirect hop
 * and returns the last one once its headers are in. read then hands out buffered body and pumps
 * again when the buffer is empty. A slow reader holds the transfer back, because onBody pauses it
 * and read resumes it.
 */
#include <launcher/httpget.h>
#include <launcher/textcodec.h>
#include <launcher/platform/network.h>

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <vector>

namespace launcher {
namespace {

using Clock = std::chrono::steady_clock;

// Above this much unread body the transfer pauses until the reader catches up.
constexpr size_t s_bufferLimit = 1 << 20;
// The longest wait before pump looks again at cancellation and, while headers are awaited, at the
// phase time-outs.
constexpr int s_pollMilliseconds = 50;

// call_once makes the process-wide setup run a single time even when requests start on several
// threads.
void globalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long milliseconds(std::chrono::seconds value)
{
    return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(value).count());
}

bool isRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

} // namespace

// Holds what libcurl keeps pointers to: the callbacks' data, the header list and the error buffer.
// It lives on the heap, so these addresses stay fixed for as long as the handles exist.
struct HttpGet::Transfer
{
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headers = nullptr;
    std::string pending;
    // Bytes of pending already handed to the reader. It never exceeds pending.size(), so unread()
    // cannot wrap.
    size_t offset = 0;
    bool headersDone = false;
    bool done = false;
    // Set when onBody refused a chunk; until read resumes the transfer, no more body arrives.
    bool paused = false;
    CURLcode result = CURLE_OK;
    char errorText[CURL_ERROR_SIZE] = {};
    Clock::time_point started;
    // The transfer's sockets (more than one while addresses race), and when one was first seen
    // connected: libcurl's own connect time is set only once the TLS handshake has ended too.
    std::vector<curl_socket_t> sockets;
    std::optional<Clock::time_point> connectedAt;

    // The easy handle leaves the multi handle before either is freed, and the header list goes
    // last because libcurl does not copy it. Cleaning up can close connections and so call
    // onCloseSocket, which still finds the socket list alive, as members are destroyed after this
    // body. Handles that start() failed to create are null and skipped.
    ~Transfer()
    {
        if(multi && easy)
            curl_multi_remove_handle(multi, easy);
        if(easy)
            curl_easy_cleanup(easy);
        if(multi)
            curl_multi_cleanup(multi);
        curl_slist_free_all(headers);
    }

    size_t unread() const { return pending.size() - offset; }

    static size_t onHeader(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        size_t length = size * count;
        std::string_view line(data, length);
        if(line == "\r\n" || line == "\n") {
            // Informational responses and a proxy's CONNECT answer end in a blank line too.
            long code = 0;
            // The code stays 0 through a CONNECT answer and is 1xx for an informational one, so a
            // 100 is passed over while a 200 or 302 ends the wait.
            curl_easy_getinfo(transfer->easy, CURLINFO_RESPONSE_CODE, &code);
            if(code >= 200)
                transfer->headersDone = true;
        }
        return length;
    }

    static curl_socket_t onOpenSocket(void* self, curlsocktype, curl_sockaddr* address)
    {
        auto* transfer = static_cast<Transfer*>(self);
        curl_socket_t socket = platform::openSocket(address->family, address->socktype, address->protocol);
        if(socket != CURL_SOCKET_BAD)
            transfer->sockets.push_back(socket);
        return socket;
    }

    // Forgets the socket before closing it, so that overduePhase does not query a closed one,
    // whose number the system may hand out again.
    static int onCloseSocket(void* self, curl_socket_t socket)
    {
        auto& sockets = static_cast<Transfer*>(self)->sockets;
        sockets.erase(std::remove(sockets.begin(), sockets.end(), socket), sockets.end());
        return platform::closeSocket(socket);
    }

    static size_t onBody(char* data, size_t size, size_t count, void* self)
    {
        auto* transfer = static_cast<Transfer*>(self);
        // The limit is tested before appending, so the buffer can pass it by one chunk: with
        // 1048575 bytes unread, a chunk of 16384 is still taken, and the next is refused. libcurl
        // keeps a refused chunk and delivers it again after the resume.
        if(transfer->unread() >= s_bufferLimit) {
            transfer->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        if(transfer->offset == transfer->pending.size()) {
            transfer->pending.clear();
            transfer->offset = 0;
        }
        transfer->pending.append(data, size * count);
        return size * count;
    }
};

HttpGet::HttpGet(std::string url, const HttpSettings& settings, const CancelContext& context)
    : m_url(std::move(url)), m_settings(settings), m_context(context), m_transfer(std::make_unique<Transfer>())
{}

HttpGet::~HttpGet() = default;

Expected<std::unique_ptr<HttpGet>> HttpGet::send(const std::string& url, const HttpSettings& settings,
                                                 const CancelContext& context)
{
    std::vector<std::string> via;
    std::string current = url;
    for(;;) {
        std::unique_ptr<HttpGet> get(new HttpGet(current, settings, context));
        if(Status error = get->start())
            return *error;
        if(Status error = get->pump(true))
            return *error;
        char* location = nullptr;
        curl_easy_getinfo(get->m_transfer->easy, CURLINFO_REDIRECT_URL, &location);
        // A redirect status without a target goes back to the caller as the final response, just
        // as a 404 does.
        if(!isRedirect(get->m_status) || !location)
            return get;
        // The text belongs to the easy handle, which is freed with get at the end of this pass, so
        // it is copied first.
        std::string next = location;
        via.push_back(current);
        if(Status refused = redirectPolicy(next, via))
            return *refused;
        current = std::move(next);
    }
}

Status HttpGet::start()
{
    globalInit();
    Transfer& t = *m_transfer;
    t.easy = curl_easy_init();
    t.multi = curl_multi_init();
    if(!t.easy || !t.multi)
        return fail("HTTP client could not be created");
    // Asks for an unencoded body, so that the bytes read match the announced length.
    t.headers = curl_slist_append(nullptr, "Accept-Encoding: identity");
    CURL* easy = t.easy;
    curl_easy_setopt(easy, CURLOPT_URL, m_url.c_str());
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t.headers);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps libcurl from using signals, which act on the whole process and not on one thread.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // This is the lowest version accepted; a newer one can still be negotiated.
    curl_easy_setopt(easy, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t.errorText);
    // libcurl's connect time-out covers the TLS handshake as well; pump() bounds each phase.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS,
                     milliseconds(m_settings.connectTimeout + m_settings.tlsHandshakeTimeout));
    // Covers the whole exchange, body included. Each redirect hop has its own handle and so starts
    // a fresh count.
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, milliseconds(m_settings.requestTimeout));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPIDLE, static_cast<long>(m_settings.keepAlive.count()));
    curl_easy_setopt(easy, CURLOPT_TCP_KEEPINTVL, static_cast<long>(m_settings.keepAlive.count()));
    curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, static_cast<long>(m_settings.idleConnectionTimeout.count()));
    if(!m_settings.proxyFromEnvironment)
        curl_easy_setopt(easy, CURLOPT_PROXY, "");
    // An empty SSL_CERT_FILE counts as unset. When it names a file, the platform's trust options
    // are not applied.
    if(const char* authorities = std::getenv("SSL_CERT_FILE"); authorities && *authorities)
        curl_easy_setopt(easy, CURLOPT_CAINFO, authorities);
    else if(long trust = platform::systemTrustOptions())
        curl_easy_setopt(easy, CURLOPT_SSL_OPTIONS, trust);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETFUNCTION, &Transfer::onOpenSocket);
    curl_easy_setopt(easy, CURLOPT_OPENSOCKETDATA, &t);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETFUNCTION, &Transfer::onCloseSocket);
    curl_easy_setopt(easy, CURLOPT_CLOSESOCKETDATA, &t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &t);
    t.started = Clock::now();
    if(curl_multi_add_handle(t.multi, easy) != CURLM_OK)
        return fail("HTTP client could not be created");
    return std::nullopt;
}

Status HttpGet::pump(bool forHeaders)
{
    Transfer& t = *m_transfer;
    auto networkError = [this](const std::string& reason) {
        return Error{"GET " + m_url + ": " + reason, Condition::Network};
    };
    for(;;) {
        if(m_context.cancelled())
            return CancelContext::error();
        int running = 0;
        if(curl_multi_perform(t.multi, &running) != CURLM_OK)
            return networkError("transfer failed");
        int queued = 0;
        while(CURLMsg* message = curl_multi_info_read(t.multi, &queued)) {
            if(message->msg == CURLMSG_DONE) {
                t.done = true;
                t.result = message->data.result;
            }
        }
        // headersDone stays set, so m_status serves as the guard that reads these values once; a
        // final status is at least 200, never 0.
        if(t.headersDone && m_status == 0) {
            curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &m_status);
            curl_off_t length = -1;
            curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
            m_contentLength = length;
        }
        // Comes before the failure check: headers that arrived count even if the transfer has
        // since broken. When body is awaited, an ended transfer also returns without error, and
        // read reports its result after the buffered bytes.
        if(forHeaders ? t.headersDone : (t.unread() > 0 || t.done))
            return std::nullopt;
        if(t.done)
            return networkError(t.result != CURLE_OK ? (t.errorText[0] ? t.errorText : curl_easy_strerror(t.result))
                                                     : "no response");
        if(forHeaders) {
            if(const char* late = overduePhase())
                return networkError(late);
        }
        curl_multi_poll(t.multi, nullptr, 0, s_pollMilliseconds, nullptr);
    }
}

// The method is const, but the Transfer behind the pointer is not, so the first sight of a
// connected socket can be recorded. That is the time of the check, which can lag the real
// connection.
const char* HttpGet::overduePhase() const
{
    Transfer& t = *m_transfer;
    const Clock::time_point now = Clock::now();
    if(!t.connectedAt && std::any_of(t.sockets.begin(), t.sockets.end(), platform::socketConnected))
        t.connectedAt = now;
    RequestPhases phases;
    phases.started = t.started;
    phases.connected = t.connectedAt;
    phases.secure = asciiLower(m_url.substr(0, 8)) == "https://";
    if(phases.secure) {
        curl_off_t secured = 0;
        curl_easy_getinfo(t.easy, CURLINFO_APPCONNECT_TIME_T, &secured);
        // libcurl reports 0 until the handshake has ended, then microseconds from the start:
        // 250000 means started plus 0.25 s.
        if(secured != 0)
            phases.secured = t.started + std::chrono::microseconds(secured);
    }
    return launcher::overduePhase(m_settings, phases, now);
}

Expected<size_t> HttpGet::read(char* data, size_t size)
{
    Transfer& t = *m_transfer;
    // The flag is cleared before resuming because curl_easy_pause may call onBody at once, which
    // may set it again.
    if(t.unread() == 0 && t.paused) {
        t.paused = false;
        curl_easy_pause(t.easy, CURLPAUSE_CONT);
    }
    if(t.unread() == 0 && !t.done) {
        if(Status error = pump(false))
            return *error;
    }
    // Still empty here means the transfer has ended: an error if it broke, 0 if the body is
    // complete.
    if(t.unread() == 0) {
        if(t.result != CURLE_OK)
            return Error{"GET " + m_url + ": " + (t.errorText[0] ? t.errorText : curl_easy_strerror(t.result)),
                         Condition::Network};
        return size_t(0);
    }
    size_t count = std::min(size, t.unread());
    std::memcpy(data, t.pending.data() + t.offset, count);
    t.offset += count;
    return count;
}

} // namespace launcher
