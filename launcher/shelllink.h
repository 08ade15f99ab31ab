#pragma once

#include <launcher/error.h>

#include <cstdint>
#include <string>
#include <string_view>

// The shell-link (".lnk") binary format: a fixed header, an optional item-id list, the link
// information with the target's path, the counted texts and the extra data blocks.
namespace launcher {

// The fields the launcher reads and writes, in this order; UTF-8 texts.
struct shortcutInfo
{
    std::string Target;
    std::string Arguments;
    std::string WorkingDirectory;
    std::string Icon;
    int32_t IconIndex = 0;
    std::string Description;

    bool operator==(const shortcutInfo& other) const
    {
        return Target == other.Target && Arguments == other.Arguments && WorkingDirectory == other.WorkingDirectory &&
               Icon == other.Icon && IconIndex == other.IconIndex && Description == other.Description;
    }
    bool operator!=(const shortcutInfo& other) const { return !(*this == other); }
};

struct ShellLink
{
    shortcutInfo info;
    // How the target's window opens: 1 normal, 3 maximised, 7 minimised.
    uint32_t showCommand = 1;
};

// A text field holds at most this many UTF-16 units (32767 with its terminator).
inline constexpr size_t shortcutFieldUnits = 32766;

// The file's bytes; texts that are not UTF-8 or longer than shortcutFieldUnits are the
// caller's to refuse beforehand.
std::string encodeShellLink(const ShellLink& link);

// Reads a link written by any program: the target comes from the environment block when the
// link says so (the raw, unexpanded path), else from the link information; texts stop at
// their first zero unit. Bad input gives an error, never a read outside bytes.
Expected<ShellLink> decodeShellLink(std::string_view bytes);

} // namespace launcher
