#pragma once

#include <launcher/error.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace launcher {

// A release's version record; also the whole of its "version.json".
struct Version
{
    std::string version;
    int64_t protocol = 0;
    std::string build;
    std::string releaseDate;
    std::string minimumLauncherVersion;
    int64_t sequence = 0;
};

struct File
{
    std::string path;
    int64_t size = 0;
    std::string sha256;
};

// The signed "manifest.json": the version keys sit at the top level beside "schema" and "files".
struct Manifest : Version
{
    int64_t schema = 0;
    std::vector<File> files;
};

using TrustKey = std::array<unsigned char, 32>;

// A release known by its manifest digest.
struct ReleaseRef
{
    std::string digest;
    Manifest manifest;
};

struct Authenticated
{
    Manifest manifest;
    Status error;
};

Status decode(std::string_view bytes, Version& version);
Status decode(std::string_view bytes, Manifest& manifest);

Status validateManifest(const Manifest& manifest);

// -1, 0 or 1 by the three leading numbers; a pre-release suffix does not count.
int compareVersions(std::string_view a, std::string_view b);

// Checks the digest and the plain Ed25519 signature of the exact manifest bytes, then decodes
// and validates them. The manifest is handed back whenever decoding was reached.
Authenticated authenticate(const TrustKey& key, std::string_view bytes, std::string_view signature,
                           std::string_view digest);

// Whether a release that passed authenticate may replace the rollback floor.
Status checkRollback(const ReleaseRef& floor, const ReleaseRef& candidate);

} // namespace launcher
