/*
 * Reports the birth and death of each mark on standard error, if the environment asks for it.
 */
#include <framework/core/singletonmark.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// Runs before and after every other object, so it uses nothing that needs construction.
void trace(const char* what, const char* name)
{
    if(!std::getenv("ZORVANEX_SINGLETON_TRACE"))
        return;
    char line[128];
    const size_t whatLength = std::strlen(what);
    size_t nameLength = std::strlen(name);
    // Shortens the name so that the line fits its 128 bytes: "construct" takes 9, the space and
    // newline 2, which leaves 117.
    if(whatLength + nameLength + 2 > sizeof(line))
        nameLength = sizeof(line) - whatLength - 2;
    std::memcpy(line, what, whatLength);
    line[whatLength] = ' ';
    std::memcpy(line + whatLength + 1, name, nameLength);
    line[whatLength + 1 + nameLength] = '\n';
    // Goes straight to the descriptor, as the C++ streams may not be constructed yet.
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line, whatLength + nameLength + 2);
}

} // namespace

SingletonMark::SingletonMark(const char* name) : m_name(name)
{
    trace("construct", m_name);
}

SingletonMark::~SingletonMark()
{
    trace("destroy", m_name);
}
