#pragma once

#include <tools/launcher/fakereleaseserver.h>
#include <tools/launcher/signingkey.h>

#include <cstdint>
#include <map>
#include <string>

namespace tools {

// A signed release as the release tooling publishes it.
struct GeneratedRelease
{
    std::string digest;
    std::string manifest;
    std::string signature;
    // Path to exact bytes.
    std::map<std::string, std::string> files;
};

// Writes releases with the required runtime files and signs their manifests with an Ed25519
// test key kept in the work folder ("release.key", made on first use). Built apart from the
// launcher's own readers: it writes JSON, digests and signatures with its own code.
class ReleaseGenerator
{
public:
    explicit ReleaseGenerator(const std::string& workDir);

    // The raw public key as 64 hexadecimal characters, the form of the trust-key setting.
    const std::string& publicKeyHex() const { return m_publicHex; }

    // A release of the given version and sequence; client is the bytes of its one client
    // executable "Zorvanex.exe"; extra files are added or replace the defaults.
    GeneratedRelease make(const std::string& version, int64_t sequence, const std::string& client,
                          const std::map<std::string, std::string>& extra = {}) const;
    std::string sign(const std::string& bytes) const;

    // Puts the release on the server under prefix ("/updates"): latest.json, its manifest,
    // signature and content-addressed objects.
    static void publish(FakeReleaseServer& server, const GeneratedRelease& release,
                        const std::string& prefix = "/updates");

    static std::string sha256(const std::string& bytes);

private:
    SigningKey m_key;
    std::string m_publicHex;
};

} // namespace tools
