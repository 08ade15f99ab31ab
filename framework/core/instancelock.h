#pragma once

#include <string>
#include <thread>

// A per-user named lock that lives exactly as long as the process holding it: an abstract
// Unix stream socket named "\0<uid>:<name>", bound and listening while held. Another process
// sees it by connecting (without taking it) or by failing to bind the same name. The socket is
// closed on exec, so a child never inherits the lock. A thread of the holder accepts and closes
// every probe, so that probes never fill the socket's queue and a prober never waits.
class InstanceLock
{
public:
    enum class Result { Created, AlreadyExists, Failed };

    InstanceLock() = default;
    ~InstanceLock() { release(); }
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock. On Failed, error() is the system error number.
    Result create(const std::string& name);
    void release();

    bool isHeld() const { return m_socket >= 0; }
    int error() const { return m_error; }

    // The socket address of the lock for the current user, leading zero byte included.
    static std::string socketName(const std::string& name);

private:
    void closeProbes();

    int m_socket = -1;
    int m_error = 0;
    // Wakes the probe thread when the lock is released.
    int m_wake = -1;
    std::thread m_probes;
};
