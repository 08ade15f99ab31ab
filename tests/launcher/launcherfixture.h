#pragma once

#include <launcher/core.h>
#include <launcher/platform/paths.h>
#include <launcher/platform/platform.h>
#include <launcher/textcodec.h>
#include <tools/launcher/signingkey.h>

#include <tests/support/fileaccess.h>
#include <tests/support/tempdir.h>
#include <tests/support/testsystem.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

namespace launcher::test {

namespace fs = std::filesystem;

inline void writeFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Read in one piece: a client program of the sanitized build is large.
inline std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

using ::test::modeBits;
using ::test::systemPath;

// A path in the launcher's inside form ("/" between elements on every system).
inline std::string inside(const fs::path& path)
{
    return platform::internalPath(path.string());
}

// The system's text for a file that does not exist, as the platform layer reports it.
inline std::string missingFileReason()
{
    auto missing = platform::statPath((fs::temp_directory_path() / "zx-launcher-no-such-file").string());
    const std::string text = missing ? std::string() : missing.error().text;
    return text.substr(text.rfind(": ") + 2);
}

// A symbolic link at link to target. Where the system makes none (Wine does not), a plain entry
// of the same kind that the platform's test hook marks as a reparse point stands in: the
// launcher refuses both where it refuses reparse points. The caller clears the marks. Whether a
// real link was made.
inline bool makeLink(const fs::path& target, const fs::path& link, bool directory = false)
{
    std::error_code error;
    if(directory)
        fs::create_directory_symlink(target, link, error);
    else
        fs::create_symlink(target, link, error);
    if(!error)
        return true;
    if(directory)
        fs::create_directories(link);
    else
        std::ofstream(link, std::ios::binary).put('x');
    platform::markReparsePoint(platform::internalPath(link.string()));
    return false;
}

// Whether two paths are the same file, by its identity rather than by its name.
inline bool sameFile(const fs::path& a, const fs::path& b)
{
    std::error_code error;
    return fs::equivalent(a, b, error);
}

// A fresh folder under the system's temporary folder, removed with everything in it; its path
// has no link in it.
class TempDir
{
public:
    TempDir() : m_path(fs::canonical(m_dir.path())) {}

    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    ::test::TempDir m_dir;
    fs::path m_path;
};

// An Ed25519 key pair of its own; signs like the release tooling does.
class TestKey
{
public:
    TestKey() : m_key((m_dir / "key.pem").string()), m_public(m_key.publicKey()) {}

    // The raw 32-byte public key as the hexadecimal text of the trust-key setting.
    std::string publicHex() const { return hexEncode(m_public); }
    TrustKey trustKey() const
    {
        TrustKey key{};
        std::copy(m_public.begin(), m_public.end(), key.begin());
        return key;
    }

    std::string sign(const std::string& bytes) const { return m_key.sign(bytes); }

private:
    TempDir m_dir;
    tools::SigningKey m_key;
    std::string m_public;
};

// The fields of a manifest that passes every check, as JSON the tests can edit.
inline nlohmann::ordered_json validManifestJson()
{
    const std::string digest(64, 'a');
    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for(const char* path : {"Zorvanex.exe", "init.lua", "libwinpthread-1.dll", "data/things/760/Mordun.dat",
                            "data/things/760/Mordun.spr", "version.json", "kolory.txt", "lootlist.txt"})
        files.push_back({{"path", path}, {"size", 1}, {"sha256", digest}});
    return {{"schema", 1},
            {"version", "1.3.0"},
            {"protocol", 760},
            {"build", "b42"},
            {"releaseDate", "2026-03-01"},
            {"minimumLauncherVersion", "1.2.0"},
            {"sequence", 20},
            {"files", files}};
}

// Settings of a test build: the given key, the built-in addresses.
inline BuildSettings testSettings(const std::string& keyHex)
{
    BuildSettings settings = BuildSettings::builtIn();
    settings.trustKey = keyHex;
    return settings;
}

inline std::string errorText(const Status& status)
{
    return status ? status->text : std::string();
}

} // namespace launcher::test
