#pragma once

// The network library's side of a Connection. Included only by the network's own .cpp files:
// the library costs seconds of compile time in every file that includes it.

#include <memory>
#include <vector>

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/streambuf.hpp>

#include <framework/net/connection.h>

namespace net {

/// The one I/O context of every connection, timer, resolver and listener; never run on a thread.
boost::asio::io_context& ioContext();

} // namespace net

struct Connection::Io
{
    Io();

    boost::asio::ip::tcp::socket& socket() { return stream.next_layer(); }

    boost::asio::steady_timer readTimer;
    boost::asio::steady_timer writeTimer;
    boost::asio::steady_timer delayedWriteTimer;
    // Bounds how long a closed TLS connection waits for the peer's answer to its close notification.
    boost::asio::steady_timer closeTimer;
    // The stream takes one write at a time: a close notification waits for the write under way.
    bool notifyAfterWrite = false;
    boost::asio::ip::tcp::resolver resolver;
    boost::asio::ssl::context context;
    boost::asio::ssl::stream<boost::asio::ip::tcp::socket> stream;
    std::shared_ptr<boost::asio::streambuf> outputStream;
    // The write under way: its size and how much of it the socket has taken so far.
    size_t inFlightBytes = 0;
    size_t inFlightSent = 0;
    // Set once the unsent bytes passed their bound: every later write is dropped.
    bool unsentLimitPassed = false;
    // Bounded, so that a peer that never sends a delimiter cannot grow it without limit.
    boost::asio::streambuf inputStream{Connection::kMaxReceive};
    // The bytes handed to the receive callback, taken out of the input stream before the call.
    std::vector<uint8> delivery;
    // Bumped on every arm and cancel: a time-out handler that was already queued when its timer
    // was cancelled or re-armed sees a stale number and does nothing.
    uint64 readTimerGeneration = 0;
    uint64 writeTimerGeneration = 0;
};
