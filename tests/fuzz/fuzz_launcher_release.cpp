// Reads arbitrary bytes as a release's signed manifest and as its "version.json", then checks
// the manifest. The strict reader gives the same answer with white space after the value and
// refuses a second value after one it accepted.
#include <launcher/trust.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace {

template<typename Record>
bool readStrictly(std::string_view input, Record& record)
{
    bool read = !launcher::decode(input, record);
    Record other;
    if(read != !launcher::decode(std::string(input) + " \r\n\t", other))
        __builtin_trap();
    if(read && !launcher::decode(std::string(input) + "{}", other))
        __builtin_trap();
    return read;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    launcher::Manifest manifest;
    if(readStrictly(input, manifest))
        (void)launcher::validateManifest(manifest);
    launcher::Version version;
    (void)readStrictly(input, version);
    return 0;
}
