// Reads arbitrary bytes as a shortcut file; a link that reads must write and read back the same.

#include <launcher/shortcuts.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace {

// One file per fuzzing process, rewritten for every input. Its name is never destroyed: the
// exit handler that removes the file runs after the destructors of static objects made later.
const std::string& shortcutFile()
{
    static const std::string& path = *new std::string([] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zx-fuzz-shortcut-XXXXXX.lnk").string();
        int fd = ::mkstemps(pattern.data(), 4);
        if(fd < 0)
            std::abort();
        ::close(fd);
        std::atexit([] { ::unlink(shortcutFile().c_str()); });
        return pattern;
    }());
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        std::ofstream out(shortcutFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto info = launcher::readShortcut(shortcutFile());
    if(!info)
        return 0;
    auto back = launcher::decodeShellLink(launcher::encodeShellLink(launcher::ShellLink{*info, 1}));
    if(!back || back->info != *info)
        __builtin_trap();
    return 0;
}
