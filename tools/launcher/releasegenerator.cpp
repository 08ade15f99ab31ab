/*
 * Builds a signed release in memory and lays it out on the test server. make() gathers the files,
 * lists each one's path, size and SHA-256 in the manifest, then digests and signs the manifest's
 * text. publish() names the manifest and signature by that digest and each file by its own, so a
 * client gets from latest.json to the manifest and from there to the objects.
 */
#include <tools/launcher/releasegenerator.h>

#include <nlohmann/json.hpp>
#include <openssl/evp.h>


namespace tools {

// The hex text is computed from m_key, so m_key must stay declared before m_publicHex.
ReleaseGenerator::ReleaseGenerator(const std::string& workDir)
    : m_key(workDir + "/release.key"), m_publicHex(hexText(m_key.publicKey()))
{}

std::string ReleaseGenerator::sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // The buffer fits the largest digest; length tells how much was filled, 32 bytes for SHA-256.
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    return hexText(std::string(reinterpret_cast<const char*>(digest), length));
}

std::string ReleaseGenerator::sign(const std::string& bytes) const
{
    return m_key.sign(bytes);
}

namespace {

// "b" and the sequence; the letter is put in front of the number rather than the number added to
// a literal, where GCC 12 warns of an overlapping copy that cannot happen (-Wrestrict).
std::string buildName(int64_t sequence)
{
    return std::to_string(sequence).insert(0, 1, 'b');
}

} // namespace

GeneratedRelease ReleaseGenerator::make(const std::string& version, int64_t sequence, const std::string& client,
                                        const std::map<std::string, std::string>& extra) const
{
    // The ordered type keeps the keys as written here. The same record feeds version.json and the
    // head of the manifest, so the two agree.
    nlohmann::ordered_json versionRecord = {{"version", version},
                                            {"protocol", 760},
                                            {"build", buildName(sequence)},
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
    // Runs after the defaults so that an equal path wins. An extra "version.json" changes that
    // file but not the manifest's own fields, which still come from versionRecord.
    for(const auto& [path, bytes] : extra)
        release.files[path] = bytes;

    nlohmann::ordered_json files = nlohmann::ordered_json::array();
    // The map yields its paths in sorted order, so equal input gives an equal list.
    for(const auto& [path, bytes] : release.files)
        files.push_back({{"path", path}, {"size", bytes.size()}, {"sha256", sha256(bytes)}});
    nlohmann::ordered_json manifest = {{"schema", 1}};
    for(const auto& [key, value] : versionRecord.items())
        manifest[key] = value;
    manifest["files"] = files;
    // Digest and signature below cover exactly this text, indentation included, so it must be
    // served as it is and not serialised again.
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
    // Files with equal bytes share one object; their paths appear only in the manifest.
    for(const auto& [path, bytes] : release.files)
        server.serve(prefix + "/objects/" + sha256(bytes), bytes);
}

} // namespace tools
