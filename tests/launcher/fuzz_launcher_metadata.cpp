// Every parser the launcher runs over files it trusts: the first byte picks one, the rest is its input.
#include <launcher/core.h>
#include <launcher/releasepath.h>
#include <launcher/trust.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

// Parser results are dropped and every input returns 0, so malformed data counts as an ordinary
// run and only a crash, hang or sanitizer report marks a failure.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if(size == 0)
        return 0;
    std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
    // The remainder maps every byte value to a case: 9 gives 3, the Config decoder.
    switch(data[0] % 6) {
    case 0: {
        launcher::Manifest manifest;
        if(!launcher::decode(input, manifest))
            (void)launcher::validateManifest(manifest);
        break;
    }
    case 1: {
        launcher::Pointer pointer;
        if(!launcher::decode(input, pointer))
            (void)launcher::generation(pointer.manifest, pointer.generation);
        break;
    }
    case 2: {
        launcher::releaseReceipt receipt;
        (void)launcher::decode(input, receipt);
        break;
    }
    case 3: {
        launcher::Config config;
        (void)launcher::decode(input, config);
        break;
    }
    case 4: (void)launcher::validPath(input); break;
    default: {
        // Only the first space splits: "1.2 1.3 x" gives "1.2" and "1.3 x". With no space, npos +
        // 1 would wrap to 0 and pass the whole input twice, hence the empty second version.
        size_t split = input.find(' ');
        (void)launcher::compareVersions(input.substr(0, split),
                                        split == std::string_view::npos ? "" : input.substr(split + 1));
        break;
    }
    }
    return 0;
}
