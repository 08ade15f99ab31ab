#pragma once

#include <launcher/core.h>
#include <launcher/textcodec.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// A fresh folder under the system's temporary folder, removed with everything in it.
class TempDir
{
public:
    TempDir()
    {
        std::string pattern = (fs::temp_directory_path() / "zx-launcher-XXXXXX").string();
        char* made = ::mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        m_path = fs::canonical(pattern);
    }
    ~TempDir()
    {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const fs::path& path() const { return m_path; }
    fs::path operator/(const std::string& name) const { return m_path / name; }

private:
    fs::path m_path;
};

// An Ed25519 key pair made by the openssl program; signs like the release tooling does.
class TestKey
{
public:
    TestKey()
    {
        run("genpkey -algorithm ed25519 -out " + file("key.pem"));
        run("pkey -in " + file("key.pem") + " -pubout -outform DER -out " + file("public.der"));
        std::string der = readFile(m_dir / "public.der");
        EXPECT_GE(der.size(), 32u);
        m_public = der.substr(der.size() - 32);
    }

    // The raw 32-byte public key as the hexadecimal text of the trust-key setting.
    std::string publicHex() const { return hexEncode(m_public); }
    TrustKey trustKey() const
    {
        TrustKey key{};
        std::copy(m_public.begin(), m_public.end(), key.begin());
        return key;
    }

    std::string sign(const std::string& bytes) const
    {
        writeFile(m_dir / "message", bytes);
        run("pkeyutl -sign -inkey " + file("key.pem") + " -rawin -in " + file("message") + " -out " +
            file("signature"));
        return readFile(m_dir / "signature");
    }

private:
    // Appended piece by piece: g++ 12 warns falsely about "literal" + string here.
    std::string file(const std::string& name) const
    {
        std::string quotedPath(1, '\'');
        quotedPath.append((m_dir / name).string()).push_back('\'');
        return quotedPath;
    }
    static void run(const std::string& arguments)
    {
        std::string command(ZX_OPENSSL_PROGRAM);
        command.append(" ").append(arguments).append(" 2>/dev/null");
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    TempDir m_dir;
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
