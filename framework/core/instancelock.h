#pragma once

#include <memory>
#include <string>

// A per-user named lock that lives exactly as long as the process holding it, and that another
// process can probe without taking it. A child process never inherits it. Each system has its
// own form (posix/ and win32/ beside this file).
class InstanceLock
{
public:
    enum class Result { Created, AlreadyExists, Failed };

    InstanceLock();
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock. On Failed, error() is the system's error number.
    Result create(const std::string& name);
    void release();

    bool isHeld() const { return m_held != nullptr; }
    int error() const { return m_error; }

private:
    struct Held;

    std::unique_ptr<Held> m_held;
    int m_error = 0;
};
