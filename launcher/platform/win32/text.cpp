/*
 * Converts text between UTF-8 and the system's wide strings, and turns a system error code into an
 * Error that carries both readable text and a Condition. windowsError joins the two halves:
 * systemText words the code, and conditionOf sorts it, with the operation's name settling the
 * cases that the code alone leaves open.
 */
#include <launcher/platform/win32/internal.h>

#include <framework/text/win32/widetext.h>

namespace launcher::platform {
namespace {

// Access denied means read-only just for operations that change something: with that code "remove"
// gives ReadOnly in conditionOf, while "open" gives Other.
bool refusedWrite(const std::string& operation, DWORD code)
{
    if(code == ERROR_WRITE_PROTECT)
        return true;
    bool writes = operation == "mkdir" || operation == "rename" || operation == "remove" || operation == "write" ||
                  operation == "chmod" || operation == "create";
    return writes && code == ERROR_ACCESS_DENIED;
}

Condition conditionOf(const std::string& operation, DWORD code)
{
    switch(code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
    case ERROR_BAD_NETPATH: return Condition::NotFound;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Condition::Exists;
    case ERROR_CANT_RESOLVE_FILENAME: return Condition::TooManyLinks;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Condition::NoSpace;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION: return Condition::InUse;
    default: return refusedWrite(operation, code) ? Condition::ReadOnly : Condition::Other;
    }
}

} // namespace

// By the launcher's policy (launcher/utf16.h): refused going to the system, replaced coming back.
Expected<std::wstring> toWide(const std::string& text)
{
    std::optional<std::wstring> wide = zxtext::utf8ToWide(text, zxtext::Malformed::Refuse);
    if(!wide)
        return fail("text is not valid UTF-8");
    return *wide;
}

std::string fromWide(const std::wstring& text)
{
    return *zxtext::wideToUtf8(text, zxtext::Malformed::Replace);
}

std::string systemText(DWORD code)
{
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system stores a pointer to its own memory through
    // this argument, hence the cast and the LocalFree below.
    DWORD length =
        ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                         nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer ? fromWide(std::wstring(buffer, length)) : std::string();
    if(buffer)
        ::LocalFree(buffer);
    // System messages usually end in a full stop and a line break, which would split or end the
    // longer message built around them.
    while(!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text.empty() ? "system error " + std::to_string(code) : text;
}

Error windowsError(const std::string& operation, const std::string& name, DWORD code)
{
    // A refused "create" is worded as "open", yet conditionOf still gets "create", so it counts as
    // a write.
    return Error{(operation == "create" ? std::string("open") : operation) + " " + name + ": " + systemText(code),
                 conditionOf(operation, code)};
}

} // namespace launcher::platform
