#include <framework/net/connectionio.h>

#include <algorithm>
#include <chrono>
#include <utility>

#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/write.hpp>

#include <framework/core/logger.h>
#include <framework/core/resourcemanager.h>
#include <framework/core/singletonorder.h>
#include <framework/net/connectionerrors.h>
#include <framework/net/securetransporterrors.h>
#include <framework/stdext/exception.h>

namespace asio = boost::asio;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

asio::io_context s_ioContext ZX_SINGLETON_ORDER(Network);
std::vector<std::shared_ptr<asio::streambuf>> s_outputStreamPool ZX_SINGLETON_ORDER(Network);
int s_timeoutMillis = Connection::kTimeoutMillis;
// A stream that grew past this for a burst is freed, not pooled: the pool holds no burst's memory.
constexpr size_t kPooledStreamCapacity = 256 << 10;

bool isAborted(const error_code& error)
{
    return error == asio::error::operation_aborted;
}

std::chrono::milliseconds timeout()
{
    return std::chrono::milliseconds(s_timeoutMillis);
}

} // namespace

asio::io_context& net::ioContext()
{
    return s_ioContext;
}

Connection::Io::Io()
    : readTimer(s_ioContext), writeTimer(s_ioContext), delayedWriteTimer(s_ioContext), closeTimer(s_ioContext),
      resolver(s_ioContext), context(asio::ssl::context::tls_client), stream(s_ioContext, context)
{
    context.set_options(asio::ssl::context::no_compression);
}

Connection::Connection(bool secure) : m_io(std::make_unique<Io>()), m_secure(secure), m_activityTime(stdext::micros())
{}

Connection::~Connection()
{
    // No handler can be pending here (each holds a reference), so nothing is left to flush.
    m_connected = false;
    m_connecting = false;
    error_code ignored;
    if(m_io->socket().is_open())
        m_io->socket().close(ignored);
}

// Bounded, so that a peer sending as fast as we parse cannot starve drawing, input and the event
// dispatcher: what is left stays queued in the context for the next call.
void Connection::poll()
{
    s_ioContext.restart();
    // The application's clock, which tests can set by hand.
    const stdext::ticks_t start = stdext::micros();
    for(int handlers = 0; handlers < kPollHandlerLimit && s_ioContext.poll_one() > 0; ++handlers)
        if(stdext::micros() - start >= kPollBudgetMicros)
            break;
}

void Connection::terminate()
{
    s_ioContext.stop();
    s_outputStreamPool.clear();
}

void Connection::setTimeoutMillisForTesting(int millis)
{
    s_timeoutMillis = millis > 0 ? millis : kTimeoutMillis;
}

void Connection::connect(const std::string& host, uint16 port, const ConnectCallback& connectCallback)
{
    m_error.clear();
    m_connected = false;
    m_connecting = true;
    m_connectCallback = connectCallback;
    ConnectionPtr self(this);

    if(m_secure) {
        try {
            setupTlsIdentity(m_io->context.native_handle(), m_io->stream.native_handle(),
                             g_resources.getWorkDir() + "transport-ca.pem", host);
        } catch(...) {
            asio::post(s_ioContext, [self] { self->onSecureSetupFailed(); });
            return;
        }
    }

    m_io->resolver.async_resolve(host, std::to_string(port), tcp::resolver::address_configured,
                                 [self](const error_code& error, const tcp::resolver::results_type& results) {
                                     self->onResolve(error);
                                     if(!error && self->m_connecting && !results.empty()) {
                                         self->m_io->socket().async_connect(
                                             results.begin()->endpoint(),
                                             [self](const error_code& e) { self->onConnect(e); });
                                         self->armReadTimer();
                                     }
                                 });
    armReadTimer();
}

void Connection::armReadTimer()
{
    const uint64 generation = ++m_io->readTimerGeneration;
    m_io->readTimer.cancel();
    m_io->readTimer.expires_after(timeout());
    ConnectionPtr self(this);
    m_io->readTimer.async_wait([self, generation](const error_code& error) {
        if(generation == self->m_io->readTimerGeneration)
            self->onTimeout(error);
    });
}

void Connection::onResolve(const error_code& error)
{
    ++m_io->readTimerGeneration;
    m_io->readTimer.cancel();
    if(isAborted(error) || !m_connecting)
        return;
    // Only the first address is ever tried; the caller starts that connect.
    if(error)
        handleError(error);
}

void Connection::onConnect(const error_code& error)
{
    if(!m_connecting || isAborted(error))
        return;
    if(error) {
        handleError(error);
        return;
    }
    error_code ignored;
    m_io->socket().set_option(tcp::no_delay(true), ignored);
    if(!m_secure) {
        onSecureConnect(error_code());
        return;
    }
    ConnectionPtr self(this);
    m_io->stream.async_handshake(asio::ssl::stream_base::client,
                                 [self](const error_code& e) { self->onSecureConnect(e); });
}

void Connection::onSecureConnect(const error_code& error)
{
    if(!m_connecting)
        return;
    ++m_io->readTimerGeneration;
    m_io->readTimer.cancel();
    m_activityTime = stdext::micros();
    if(isAborted(error))
        return;
    if(error) {
        // The handshake's own reason is never shown: every TLS failure looks the same.
        handleError(SecureTransportErrors::tlsFailure());
    } else {
        m_connected = true;
        error_code ignored;
        m_io->socket().set_option(tcp::no_delay(true), ignored);
        if(ConnectCallback callback = m_connectCallback)
            callback();
    }
    m_connecting = false;
}

void Connection::onSecureSetupFailed()
{
    handleError(SecureTransportErrors::tlsFailure());
}

bool Connection::beginRead(const RecvCallback& callback)
{
    if(!m_connected)
        return false;
    m_recvCallback = callback;
    return true;
}

void Connection::read(uint16 bytes, const RecvCallback& callback)
{
    if(!beginRead(callback))
        return;
    ConnectionPtr self(this);
    const size_t buffered = m_io->inputStream.size();
    auto done = [self, bytes](const error_code& error, size_t) { self->onRecv(error, bytes); };
    if(buffered >= bytes)
        asio::post(s_ioContext, [done] { done(error_code(), 0); });
    else if(m_secure)
        asio::async_read(m_io->stream, m_io->inputStream, asio::transfer_exactly(bytes - buffered), done);
    else
        asio::async_read(m_io->socket(), m_io->inputStream, asio::transfer_exactly(bytes - buffered), done);
    armReadTimer();
}

void Connection::readUntil(const std::string& delimiter, const RecvCallback& callback)
{
    if(!beginRead(callback))
        return;
    ConnectionPtr self(this);
    auto done = [self](const error_code& error, size_t size) { self->onRecv(error, size); };
    if(m_secure)
        asio::async_read_until(m_io->stream, m_io->inputStream, delimiter, done);
    else
        asio::async_read_until(m_io->socket(), m_io->inputStream, delimiter, done);
    armReadTimer();
}

void Connection::readSome(const RecvCallback& callback)
{
    if(!beginRead(callback))
        return;
    ConnectionPtr self(this);
    const size_t buffered = m_io->inputStream.size();
    if(buffered > 0) {
        asio::post(s_ioContext, [self, buffered] { self->onRecv(error_code(), buffered); });
    } else {
        auto done = [self](const error_code& error, size_t size) {
            self->m_io->inputStream.commit(size);
            self->onRecv(error, size);
        };
        auto space = m_io->inputStream.prepare(kMaxReceive);
        if(m_secure)
            m_io->stream.async_read_some(space, done);
        else
            m_io->socket().async_read_some(space, done);
    }
    armReadTimer();
}

void Connection::onRecv(const error_code& error, size_t deliver)
{
    ++m_io->readTimerGeneration;
    m_io->readTimer.cancel();
    m_activityTime = stdext::micros();
    if(isAborted(error) || !m_connected)
        return;
    if(error) {
        handleError(error);
        return;
    }
    // Consumed before the callback runs, so that a read started from inside it never sees
    // the bytes just delivered.
    const size_t count = std::min({deliver, m_io->inputStream.size(), kMaxReceive});
    const auto* data = static_cast<const uint8*>(m_io->inputStream.data().data());
    m_io->delivery.assign(data, data + count);
    m_io->inputStream.consume(count);
    if(RecvCallback callback = m_recvCallback)
        callback(m_io->delivery.data(), static_cast<uint16>(count));
}

size_t Connection::getUnsentBytes() const
{
    const size_t queued = m_io->outputStream ? m_io->outputStream->size() : 0;
    return queued + (m_io->inFlightBytes - m_io->inFlightSent);
}

void Connection::write(const uint8* buffer, size_t size)
{
    if(!m_connected || m_io->unsentLimitPassed)
        return;
    // Every write is checked, so the unsent bytes never pass the bound.
    if(size > kMaxUnsentBytes - getUnsentBytes()) {
        failUnsentLimit();
        return;
    }
    if(!m_io->outputStream) {
        if(s_outputStreamPool.empty()) {
            m_io->outputStream = std::make_shared<asio::streambuf>();
        } else {
            m_io->outputStream = std::move(s_outputStreamPool.front());
            s_outputStreamPool.erase(s_outputStreamPool.begin());
        }
        m_io->delayedWriteTimer.cancel();
        m_io->delayedWriteTimer.expires_after(std::chrono::milliseconds(0));
        ConnectionPtr self(this);
        m_io->delayedWriteTimer.async_wait([self](const error_code& error) { self->onCanWrite(error); });
    }
    // One reservation for the whole block: a stream's own put would grow the buffer a few
    // bytes at a time, which makes a large block cost seconds.
    asio::streambuf& output = *m_io->outputStream;
    asio::buffer_copy(output.prepare(size), asio::buffer(buffer, size));
    output.commit(size);
}

// Reported at the next poll, not here: the writer may be in the middle of a message that the
// error's handlers would free under it.
void Connection::failUnsentLimit()
{
    m_io->unsentLimitPassed = true;
    // Nothing more is held for a peer that does not take it.
    m_io->outputStream.reset();
    ConnectionPtr self(this);
    asio::post(s_ioContext, [self] {
        if(self->m_connected)
            self->handleError(ConnectionErrors::unsentLimit());
    });
}

void Connection::onCanWrite(const error_code& error)
{
    // No cancel here: a wait that write() aborted still runs its handler, and cancelling then
    // would abort the wait armed after it, leaving the new output unsent for good. Completions
    // may run before a zero timer's handler (Windows' completion port does that).
    if(isAborted(error))
        return;
    if(m_connected)
        internalWrite();
}

void Connection::internalWrite()
{
    if(m_connected)
        writeQueued();
}

// Also runs after a clean close, for output that was queued behind a write under way: it goes
// out before the close notification.
void Connection::writeQueued()
{
    if(m_writeInProgress || !m_io->outputStream)
        return;
    std::shared_ptr<asio::streambuf> stream = std::move(m_io->outputStream);
    m_io->outputStream.reset();
    m_writeInProgress = true;
    m_io->inFlightBytes = stream->size();
    m_io->inFlightSent = 0;
    ConnectionPtr self(this);
    // Writes all, as the plain form does, noting on the way how much the socket has taken.
    auto progress = [self](const error_code& error, size_t sent) {
        self->m_io->inFlightSent = sent;
        return asio::transfer_all()(error, sent);
    };
    auto done = [self, stream](const error_code& error, size_t) {
        ++self->m_io->writeTimerGeneration;
        self->m_io->writeTimer.cancel();
        self->m_writeInProgress = false;
        self->m_io->inFlightBytes = 0;
        self->m_io->inFlightSent = 0;
        if(isAborted(error))
            return;
        stream->consume(stream->size());
        if(stream->capacity() <= kPooledStreamCapacity)
            s_outputStreamPool.push_back(stream);
        if(self->m_io->notifyAfterWrite) {
            if(!error && self->m_io->outputStream) {
                self->writeQueued();
                return;
            }
            self->m_io->notifyAfterWrite = false;
            self->sendCloseNotify();
            return;
        }
        if(!self->m_connected)
            return;
        if(error)
            self->handleError(error);
        else if(self->m_io->outputStream)
            self->internalWrite();
    };
    if(m_secure)
        asio::async_write(m_io->stream, stream->data(), progress, done);
    else
        asio::async_write(m_io->socket(), stream->data(), progress, done);

    const uint64 generation = ++m_io->writeTimerGeneration;
    m_io->writeTimer.cancel();
    m_io->writeTimer.expires_after(timeout());
    m_io->writeTimer.async_wait([self, generation](const error_code& error) {
        if(generation == self->m_io->writeTimerGeneration)
            self->onTimeout(error);
    });
}

void Connection::onTimeout(const error_code& error)
{
    if(isAborted(error))
        return;
    handleError(asio::error::timed_out);
}

void Connection::handleError(const error_code& failure)
{
    if(isAborted(failure))
        return;
    // Scripts see the system's error numbers; a TLS stream cut without its close notification
    // is, to them, a connection reset by the peer.
    const error_code error =
        failure == asio::ssl::error::stream_truncated ? error_code(asio::error::connection_reset) : failure;
    m_error = error;
    // A copy: the callback may close this connection, which clears the stored one.
    if(ErrorCallback callback = m_errorCallback)
        callback(error);
    if(m_connected || m_connecting)
        close();
}

void Connection::close()
{
    if(!m_connected && !m_connecting)
        return;
    const bool clean = m_connected && !m_error;
    if(clean && m_io->outputStream)
        internalWrite();

    m_connected = false;
    m_connecting = false;
    m_connectCallback = nullptr;
    m_errorCallback = nullptr;
    m_recvCallback = nullptr;

    m_io->resolver.cancel();
    ++m_io->readTimerGeneration;
    ++m_io->writeTimerGeneration;
    m_io->readTimer.cancel();
    m_io->writeTimer.cancel();
    m_io->delayedWriteTimer.cancel();

    if(clean && m_secure) {
        closeAfterNotify();
    } else {
        // Never sent now: not held until the connection goes, nor counted as unsent. A write under
        // way keeps its own buffer until the system gives it back (under Wine, not at the close).
        m_io->outputStream.reset();
        m_io->inFlightBytes = 0;
        m_io->inFlightSent = 0;
        closeSocket();
    }
}

// A peer then sees a clean end of the stream, not a reset. The notification goes out after what
// was queued; the socket closes when the peer answers, or after a short grace.
void Connection::closeAfterNotify()
{
    ConnectionPtr self(this);
    m_io->closeTimer.expires_after(std::min(timeout(), std::chrono::milliseconds(kCloseGraceMillis)));
    m_io->closeTimer.async_wait([self](const error_code& error) {
        if(!isAborted(error))
            self->closeSocket();
    });
    // Started beside a write under way, the notification would be left unsent.
    if(m_writeInProgress)
        m_io->notifyAfterWrite = true;
    else
        sendCloseNotify();
}

void Connection::sendCloseNotify()
{
    ConnectionPtr self(this);
    m_io->stream.async_shutdown([self](const error_code&) { self->closeSocket(); });
}

void Connection::closeSocket()
{
    m_io->closeTimer.cancel();
    tcp::socket& socket = m_io->socket();
    if(socket.is_open()) {
        error_code ignored;
        socket.shutdown(tcp::socket::shutdown_both, ignored);
        socket.close(ignored);
    }
}

void Connection::setAccepted()
{
    m_connected = true;
    m_connecting = false;
    m_activityTime = stdext::micros();
}

int Connection::getIp()
{
    error_code error;
    const tcp::endpoint endpoint = m_io->socket().remote_endpoint(error);
    if(error) {
        g_logger.error("Getting remote ip");
        return 0;
    }
    if(!endpoint.address().is_v4())
        stdext::throw_exception("bad address cast");
    const auto bytes = endpoint.address().to_v4().to_bytes();
    const uint32 ip = bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (static_cast<uint32>(bytes[3]) << 24);
    return static_cast<int>(ip);
}
