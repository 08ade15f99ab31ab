#pragma once

#include <string>

// A per-user named lock that lives exactly as long as the process holding it: an abstract
// Unix stream socket named "\0<uid>:<name>", bound and listening while held. Another process
// sees it by connecting (without taking it) or by failing to bind the same name. The socket is
// closed on exec, so a child never inherits the lock.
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
    int m_socket = -1;
    int m_error = 0;
};
