#include <framework/placeholders/placeholdernet.h>

#include <framework/core/singletonmark.h>
#include <framework/core/singletonorder.h>
#include <framework/placeholders/placeholderlog.h>

// The place of the shared I/O context and its buffer pool in the construction order.
static SingletonMark s_networkMark ZX_SINGLETON_ORDER(Network)("network context");

void PlaceholderConnection::poll()
{
    PlaceholderLog::record("net.poll");
}

void PlaceholderConnection::terminate()
{
    PlaceholderLog::record("net.terminate");
}
