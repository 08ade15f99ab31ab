#pragma once

#include <cstdint>
#include <string>

namespace tools {

// A shell link as other programs write it. Texts are UTF-16; an empty text is left out.
struct ShellLinkPlan
{
    // The target as the link information's base path and common path suffix.
    std::u16string basePath;
    std::u16string pathSuffix;
    // Wide paths in the link information (its longer header), else code-page bytes only.
    bool wideLinkInfo = true;
    // Wide counted texts, else one byte per character (the low byte of each unit).
    bool wideTexts = true;
    std::u16string description;
    std::u16string relativePath;
    std::u16string workingDirectory;
    std::u16string arguments;
    std::u16string iconLocation;
    int32_t iconIndex = 0;
    uint32_t showCommand = 1;
    // Raw item-id list bytes (without its size and terminator); empty: none.
    std::string itemIds;
    // An environment block whose wide text is the raw target; empty: none.
    std::u16string environmentTarget;
    // Appended as one extra block with this signature; empty: none.
    std::string otherBlock;
    bool terminalBlock = true;
};

// Written from the published layout of the format, apart from the launcher's own writer.
std::string makeShellLink(const ShellLinkPlan& plan);

// What a reader finds in a well-formed link, read apart from the launcher's own reader.
struct ShellLinkView
{
    bool valid = false;
    uint32_t flags = 0;
    uint32_t showCommand = 0;
    int32_t iconIndex = 0;
    std::u16string target;
    std::u16string description;
    std::u16string workingDirectory;
    std::u16string arguments;
    std::u16string iconLocation;
};
ShellLinkView viewShellLink(const std::string& bytes);

} // namespace tools
