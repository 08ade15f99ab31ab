/*
 * Wraps the connection's own failure in a boost error code with readable text.
 */
#include <framework/net/connectionerrors.h>

const char* ConnectionErrors::name() const noexcept
{
    return "zorvane.connection";
}

std::string ConnectionErrors::message(int value) const
{
    if(value == kUnsentLimit)
        return "Connection lost: the other end stopped reading what was sent to it.";
    return "Unknown connection error";
}

const ConnectionErrors& ConnectionErrors::instance()
{
    // Boost tells such categories apart by address, so every code must share this instance.
    static const ConnectionErrors category;
    return category;
}

boost::system::error_code ConnectionErrors::unsentLimit()
{
    return boost::system::error_code(kUnsentLimit, instance());
}
