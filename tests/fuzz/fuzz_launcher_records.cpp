// Reads arbitrary bytes as each of the installation's own records: "current.json" (and the
// server's "latest.json"), "trusted-release.json" and "launcher-config.json". A pointer or a
// receipt that reads must write and read back the same.
#include <launcher/core.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

void check(bool condition)
{
    if(!condition)
        __builtin_trap();
}

void readPointer(std::string_view input)
{
    launcher::Pointer pointer;
    if(launcher::decode(input, pointer))
        return;
    (void)launcher::generation(pointer.manifest, pointer.generation);
    launcher::Pointer back;
    check(!launcher::decode(launcher::encodePointer(pointer), back));
    check(back.manifest == pointer.manifest && back.generation == pointer.generation);
}

void readReceipt(std::string_view input)
{
    launcher::releaseReceipt receipt;
    if(launcher::decode(input, receipt))
        return;
    launcher::releaseReceipt back;
    check(!launcher::decode(launcher::encodeReceipt(receipt), back));
    check(back.bytes == receipt.bytes && back.signature == receipt.signature);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    readPointer(input);
    readReceipt(input);
    launcher::Config config;
    (void)launcher::decode(input, config);
    return 0;
}
