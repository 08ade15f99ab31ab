// Reads an installation whose metadata files hold arbitrary bytes, as the launcher finds it on
// the player's disk before a check, an update or a repair. The input is up to four parts
// separated by zero bytes: "current.json", the release's "manifest.json", "trusted-release.json"
// and the release's "version.json"; an empty or missing part is a missing file. The manifest is
// signed here with a key the engine trusts and lies in the folder of its digest, beside those of
// its files that are empty; "@D" in the other parts stands for that digest, "@B" and "@S" for
// the manifest and its signature in Base64. A trusted receipt that reads is always enough to
// repair from.
#include <launcher/core.h>
#include <launcher/digest.h>
#include <launcher/textcodec.h>
#include <launcher/trust.h>
#include <tools/launcher/signingkey.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

namespace fs = std::filesystem;

void check(bool condition)
{
    if(!condition)
        __builtin_trap();
}

struct Workspace
{
    fs::path root;
    std::unique_ptr<tools::SigningKey> key;
    launcher::BuildSettings settings;
};

// One installation root and one key per fuzzing process.
const Workspace& workspace()
{
    static const Workspace* const made = [] {
        static std::string pattern = (fs::temp_directory_path() / "zx-fuzz-installation-XXXXXX").string();
        if(!::mkdtemp(pattern.data()))
            std::abort();
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(pattern, ignored);
        });
        auto* space = new Workspace;
        space->root = fs::path(pattern) / "root";
        space->key = std::make_unique<tools::SigningKey>((fs::path(pattern) / "release.key").string());
        space->settings = launcher::BuildSettings{launcher::hexEncode(space->key->publicKey()), "", "", "true", "root"};
        return space;
    }();
    return *made;
}

void writeFile(const fs::path& path, std::string_view bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::optional<std::string>> splitParts(std::string_view input)
{
    std::vector<std::optional<std::string>> parts(4);
    for(size_t i = 0; i < parts.size() && !input.empty(); ++i) {
        size_t zero = input.find('\0');
        if(zero != 0)
            parts[i] = std::string(input.substr(0, zero));
        input = zero == std::string_view::npos ? std::string_view() : input.substr(zero + 1);
    }
    return parts;
}

void replaceAll(std::string& text, std::string_view token, const std::string& value)
{
    for(size_t at = 0; (at = text.find(token, at)) != std::string::npos; at += value.size())
        text.replace(at, token.size(), value);
}

// Lays out the installation the parts describe in a fresh root.
void layOut(const Workspace& space, std::vector<std::optional<std::string>> parts)
{
    std::error_code ignored;
    fs::remove_all(space.root, ignored);
    fs::create_directories(space.root);
    const std::string manifest = parts[1].value_or("");
    const std::string digest = launcher::hash(manifest), signature = space.key->sign(manifest);
    const fs::path folder = space.root / "releases" / digest;
    if(parts[1]) {
        writeFile(folder / "manifest.json", manifest);
        writeFile(folder / "manifest.sig", signature);
    }
    // The manifest's empty files are in place, so that a check reaches the release's own
    // "version.json".
    launcher::Manifest files;
    if(parts[1] && !launcher::decode(manifest, files) && !launcher::validateManifest(files))
        for(const launcher::File& file : files.files)
            if(file.size == 0 && file.path != "version.json")
                writeFile(folder / file.path, "");
    if(parts[3])
        writeFile(folder / "version.json", *parts[3]);
    const char* const names[] = {"current.json", nullptr, "trusted-release.json"};
    for(size_t i : {0, 2}) {
        if(!parts[i])
            continue;
        replaceAll(*parts[i], "@D", digest);
        replaceAll(*parts[i], "@B", launcher::base64Encode(manifest));
        replaceAll(*parts[i], "@S", launcher::base64Encode(signature));
        writeFile(space.root / names[i], *parts[i]);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const Workspace& space = workspace();
    layOut(space, splitParts(std::string_view(reinterpret_cast<const char*>(data), size)));
    auto engine = launcher::newEngine(space.root.string(), space.settings);
    check(engine.ok());
    auto repairable = engine->repairableState();
    if(engine->receipt())
        check(repairable.ok());
    if(repairable) {
        (void)engine->rollbackFloor(*repairable);
        if(repairable->installed)
            (void)engine->verifyTree(repairable->folder, repairable->manifest);
    }
    launcher::Result result;
    (void)engine->verify(result);
    engine->close();
    return 0;
}
