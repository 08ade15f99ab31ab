#include <tools/launcher/releasegenerator.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace tools {
namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeAll(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void run(const std::string& command)
{
    if(std::system((command + " >/dev/null 2>&1").c_str()) != 0)
        throw std::runtime_error("command failed: " + command);
}

std::string hex(const unsigned char* data, size_t size)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for(size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 15];
    }
    return out;
}

} // namespace

ReleaseGenerator::ReleaseGenerator(std::string opensslProgram, std::string workDir)
    : m_openssl(std::move(opensslProgram)), m_dir(std::move(workDir))
{
    // A key already in the folder is kept, so that a launcher built to trust it goes on trusting.
    if(!std::ifstream(m_dir + "/release.key"))
        run(m_openssl + " genpkey -algorithm ed25519 -out '" + m_dir + "/release.key'");
    run(m_openssl + " pkey -in '" + m_dir + "/release.key' -pubout -outform DER -out '" + m_dir + "/release.pub'");
    std::string der = readAll(m_dir + "/release.pub");
    if(der.size() < 32)
        throw std::runtime_error("test release key could not be made");
    m_publicHex = hex(reinterpret_cast<const unsigned char*>(der.data()) + der.size() - 32, 32);
}

std::string ReleaseGenerator::sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hex(digest, length);
}

std::string ReleaseGenerator::sign(const std::string& bytes) const
{
    writeAll(m_dir + "/message", bytes);
    run(m_openssl + " pkeyutl -sign -inkey '" + m_dir + "/release.key' -rawin -in '" + m_dir + "/message' -out '" +
        m_dir + "/signature'");
    return readAll(m_dir + "/signature");
}

GeneratedRelease ReleaseGenerator::make(const std::string& version, int64_t sequence, const std::string& client,
                                        const std::map<std::string, std::string>& extra) const
{
    nlohmann::ordered_json versionRecord = {{"version", version},
                                            {"protocol", 760},
                                            {"build", "b" + std::to_string(sequence)},
                                            {"releaseDate", "2026-03-01"},
                                            {"minimumLauncherVersion", "1.2.0"},
                                            {"sequence", sequence}};
    GeneratedRelease release;
    release.files = {
        {"Zorvanex.exe", client},
        {"init.lua", "-- release " + version + "\n"},
        {"libwinpthread-1.dll", std::string(300, '\x5a')},
        {"data/things/760/Mordun.dat", "dat " + version},
        {"data/things/760/Mordun.spr", "spr " + version},
        {"version.json", versionRecord.dump()},
        {"kolory.txt", "colours\n"},
        {"lootlist.txt", "loot\n"},
    };
    for(const auto& [path, bytes] : extra)
        release.files[path] = bytes;

    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    for(const auto& [path, bytes] : release.files)
        files.push_back({{"path", path}, {"size", bytes.size()}, {"sha256", sha256(bytes)}});
    nlohmann::ordered_json manifest = {{"schema", 1}};
    for(const auto& [key, value] : versionRecord.items())
        manifest[key] = value;
    manifest["files"] = files;
    release.manifest = manifest.dump(2);
    release.digest = sha256(release.manifest);
    release.signature = sign(release.manifest);
    return release;
}

void ReleaseGenerator::publish(FakeReleaseServer& server, const GeneratedRelease& release, const std::string& prefix)
{
    server.serve(prefix + "/latest.json", "{\"manifest\":\"" + release.digest + "\",\"generation\":\"7\"}");
    server.serve(prefix + "/manifests/" + release.digest + ".json", release.manifest);
    server.serve(prefix + "/manifests/" + release.digest + ".sig", release.signature);
    for(const auto& [path, bytes] : release.files)
        server.serve(prefix + "/objects/" + sha256(bytes), bytes);
}

} // namespace tools
