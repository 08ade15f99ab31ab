#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include <tools/net/loopback/loopbacksocket.h>

// The system's socket calls behind LoopbackSocket, one file for each system. A handle is the
// system's socket as an integer, -1 for none.
namespace loopback::sys {

/// A new TCP socket over IPv4; the first call readies the socket library for the process.
intptr_t openStream();
bool bindAndListen(intptr_t handle, const std::string& ip, uint16_t port, int backlog);
LoopbackSocket::ConnectResult connectStream(intptr_t handle, const std::string& ip, uint16_t port);
uint16_t localPort(intptr_t handle);
intptr_t acceptStream(intptr_t handle);
bool waitFor(intptr_t handle, bool writable, int timeoutMillis);
void setTimeouts(intptr_t handle, int millis);
void setNonBlocking(intptr_t handle);
long send(intptr_t handle, const char* data, size_t size);
long receive(intptr_t handle, char* data, size_t size);
void shutdownWrite(intptr_t handle);
/// Makes the next close a reset.
void setHardClose(intptr_t handle);
void closeHandle(intptr_t handle);

} // namespace loopback::sys
