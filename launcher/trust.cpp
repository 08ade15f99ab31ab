/*
 * Decides whether a release manifest may be used and whether it may follow an earlier release.
 * authenticate checks the digest, then the signature, and only then parses the bytes and runs
 * validateManifest, so unsigned input does not reach the JSON reader through it. Validation goes
 * from metadata to single files to the layout as a whole, each stage relying on the one before.
 * checkRollback is a separate step that compares a candidate with a floor release.
 */
#include <launcher/trust.h>
#include <launcher/buildsettings.h>
#include <launcher/digest.h>
#include <launcher/patterns.h>
#include <launcher/releasepath.h>
#include <launcher/strictjson.h>
#include <launcher/textcodec.h>

#include <openssl/evp.h>

#include <array>
#include <unordered_map>
#include <unordered_set>

namespace launcher {
namespace {

constexpr size_t s_maxFiles = 10000;
// Unsigned so that checkFiles can refuse negative and oversized values in one comparison.
constexpr uint64_t s_maxFileBytes = 536870912;
constexpr int64_t s_maxReleaseBytes = 2147483648;
constexpr int64_t s_protocol = 760;

// Matched with exact letter case, and a release must list one of them but not both.
constexpr std::array<std::string_view, 2> s_clientExecutables = {"Zorvanex.exe", "MordunZorvane.exe"};
constexpr std::array<std::string_view, 7> s_requiredFiles = {
    "init.lua",   "libwinpthread-1.dll", "data/things/760/Mordun.dat", "data/things/760/Mordun.spr", "version.json",
    "kolory.txt", "lootlist.txt",
};

// The fields refer to members of version, so version must stay in place while they are used. Both
// decoders share this list.
void addVersionFields(std::vector<json::Field>& fields, Version& version)
{
    fields.push_back({"version", json::text(version.version)});
    fields.push_back({"protocol", json::integer(version.protocol)});
    fields.push_back({"build", json::text(version.build)});
    fields.push_back({"releaseDate", json::text(version.releaseDate)});
    fields.push_back({"minimumLauncherVersion", json::text(version.minimumLauncherVersion)});
    fields.push_back({"sequence", json::integer(version.sequence)});
}

Status readFiles(const json::Json& value, std::string_view name, std::vector<File>& files)
{
    if(value.is_null()) {
        files.clear();
        return std::nullopt;
    }
    if(!value.is_array())
        return json::typeError(value, "list", name);
    // Sized before the loop because each field list refers into its element; growing the vector
    // during the loop could move them.
    files.assign(value.size(), File{});
    for(size_t i = 0; i < value.size(); ++i) {
        File& file = files[i];
        std::vector<json::Field> fields = {
            {"path", json::text(file.path)},
            {"size", json::integer(file.size)},
            {"sha256", json::text(file.sha256)},
        };
        if(Status error = json::decodeObject(value[i], fields))
            return error;
    }
    return std::nullopt;
}

// The leading number of one version part, counting 0 when it does not parse.
int64_t versionNumber(std::string_view part)
{
    return parseDecimal(part).value_or(0);
}

bool verifySignature(const TrustKey& key, std::string_view bytes, std::string_view signature)
{
    // An Ed25519 signature is 64 bytes long; another length is refused before any OpenSSL call.
    if(signature.size() != 64)
        return false;
    EVP_PKEY* publicKey = EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, key.data(), key.size());
    if(!publicKey)
        return false;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    bool verified =
        context && EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, publicKey) == 1 &&
        EVP_DigestVerify(context, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                         reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) == 1;
    // Reached on success and failure alike; freeing a null context does nothing.
    EVP_MD_CTX_free(context);
    EVP_PKEY_free(publicKey);
    return verified;
}

Status checkMetadata(const Manifest& manifest)
{
    auto minimum = parseDecimal(build::minimumSequence);
    // A build setting that does not parse refuses every manifest instead of dropping the minimum.
    if(!minimum || manifest.sequence < *minimum)
        return fail("release sequence below launcher minimum");
    if(manifest.schema != 1 || manifest.protocol != s_protocol || manifest.sequence <= 0 ||
       !matchesVersion(manifest.version) || !matchesVersion(manifest.minimumLauncherVersion) || manifest.build.empty())
        return fail("unsupported manifest metadata");
    if(!isCalendarDate(manifest.releaseDate))
        return fail("invalid release date");
    // Both version patterns were checked above, so the manifest's part of this comparison is well
    // formed. friendlyError finds "newer launcher" in this message.
    if(compareVersions(build::launcherVersion, manifest.minimumLauncherVersion) < 0)
        return fail("download a newer launcher from the official website");
    if(manifest.files.empty() || manifest.files.size() > s_maxFiles)
        return fail("invalid manifest file count");
    return std::nullopt;
}

// Whether a folder of path is spelt in another letter case than the same folder of an earlier
// path: where names are compared without case the two are one folder, holding files that the
// release never named together.
bool folderCaseTwin(std::string_view path, std::unordered_map<std::string, std::string_view>& folders)
{
    // For "data/things/a.txt" this looks at "data" and then "data/things". If "data" is already
    // stored, a later "Data/b.txt" finds it under the same folded key with another spelling and is
    // refused. The stored views point into the manifest's paths, so the manifest must outlive the
    // map.
    for(size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        std::string_view folder = path.substr(0, slash);
        auto [known, added] = folders.emplace(asciiLower(folder), folder);
        if(!added && known->second != folder)
            return true;
    }
    return false;
}

Status checkFiles(const Manifest& manifest, std::unordered_set<std::string>& lowerPaths)
{
    int64_t total = 0;
    std::unordered_map<std::string, std::string_view> folders;
    for(const File& file : manifest.files) {
        if(Status error = validPath(file.path))
            return error;
        // The set catches files whose full paths fold alike; folderCaseTwin catches different
        // files whose folders do. The set is kept for checkLayout.
        if(!lowerPaths.insert(asciiLower(file.path)).second || folderCaseTwin(file.path, folders))
            return fail("duplicate/case-colliding path");
        // A size of -1 turns into 18446744073709551615 in the cast and fails the limit. Zero is
        // accepted.
        if(static_cast<uint64_t>(file.size) > s_maxFileBytes || !matchesDigest(file.sha256))
            return fail("invalid file size/hash");
        // Cannot overflow: checkMetadata allows at most 10000 files of at most 536870912 bytes,
        // about 5.4 * 10^12 in total.
        total += file.size;
    }
    if(total > s_maxReleaseBytes)
        return fail("release too large");
    return std::nullopt;
}

Status checkLayout(const Manifest& manifest, const std::unordered_set<std::string>& lowerPaths)
{
    for(const std::string& path : lowerPaths) {
        std::string_view folder = path;
        // Climbs from the path to its top folder. With "data" listed as a file, "data/x/a.txt"
        // asks for "data/x", then "data", and fails. Since the paths are folded, "Data" as a file
        // collides as well.
        for(size_t slash; (slash = folder.find_last_of('/')) != std::string_view::npos;) {
            folder = folder.substr(0, slash);
            if(lowerPaths.count(std::string(folder)))
                return fail("file/directory collision");
        }
    }
    int executables = 0;
    for(const File& file : manifest.files)
        for(std::string_view name : s_clientExecutables)
            if(file.path == name && ++executables > 1)
                return fail("release must name exactly one client executable");
    if(executables == 0)
        return fail("required client executable missing");
    // The names are folded because the set holds lower-case paths; unlike the executables, these
    // files may be listed in any letter case.
    for(std::string_view required : s_requiredFiles)
        if(!lowerPaths.count(asciiLower(required)))
            return fail("required runtime file missing: " + std::string(required));
    return std::nullopt;
}

} // namespace

Status decode(std::string_view bytes, Version& version)
{
    std::vector<json::Field> fields;
    addVersionFields(fields, version);
    // Neither "schema" nor "files" is a known field here, so input that carries them is refused.
    return json::decodeStrict(bytes, [&](const json::Json& value) { return json::decodeObject(value, fields); });
}

Status decode(std::string_view bytes, Manifest& manifest)
{
    std::vector<json::Field> fields;
    fields.push_back({"schema", json::integer(manifest.schema)});
    addVersionFields(fields, manifest);
    fields.push_back({"files", [&manifest](const json::Json& value, std::string_view name) {
                          return readFiles(value, name, manifest.files);
                      }});
    return json::decodeStrict(bytes, [&](const json::Json& value) { return json::decodeObject(value, fields); });
}

Status validateManifest(const Manifest& manifest)
{
    if(Status error = checkMetadata(manifest))
        return error;
    std::unordered_set<std::string> lowerPaths;
    // Must run before checkLayout, which takes the paths gathered here as complete and free of
    // duplicates.
    if(Status error = checkFiles(manifest, lowerPaths))
        return error;
    return checkLayout(manifest, lowerPaths);
}

// Compares up to three parts as numbers, so 1.10.0 is newer than 1.9.0. Anything from the first
// "-" on is ignored, and missing parts count as 0: "1.2-beta" equals "1.2.0".
int compareVersions(std::string_view a, std::string_view b)
{
    auto numbers = [](std::string_view version) {
        std::array<int64_t, 3> parts{};
        std::string_view rest = version.substr(0, version.find('-'));
        for(size_t i = 0; i < parts.size(); ++i) {
            size_t dot = rest.find('.');
            parts[i] = versionNumber(rest.substr(0, dot));
            if(dot == std::string_view::npos)
                break;
            rest.remove_prefix(dot + 1);
        }
        return parts;
    };
    std::array<int64_t, 3> left = numbers(a), right = numbers(b);
    for(size_t i = 0; i < left.size(); ++i)
        if(left[i] != right[i])
            return left[i] < right[i] ? -1 : 1;
    return 0;
}

// On an error the manifest in the result may be partly filled, so callers must test error before
// using it.
Authenticated authenticate(const TrustKey& key, std::string_view bytes, std::string_view signature,
                           std::string_view digest)
{
    Authenticated result;
    if(!matchesDigest(digest) || hash(bytes) != digest) {
        result.error = fail("manifest digest mismatch");
        return result;
    }
    if(!verifySignature(key, bytes, signature)) {
        result.error = fail("manifest signature rejected");
        return result;
    }
    if(Status error = decode(bytes, result.manifest))
        result.error = fail("invalid release manifest: " + error->text);
    else
        result.error = validateManifest(result.manifest);
    return result;
}

Status checkRollback(const ReleaseRef& floor, const ReleaseRef& candidate)
{
    int64_t floorSequence = floor.manifest.sequence, sequence = candidate.manifest.sequence;
    // With the floor at sequence 12, 11 is refused, and 12 passes only with the same digest, which
    // lets the same release be used again.
    if(sequence < floorSequence || (sequence == floorSequence && candidate.digest != floor.digest))
        return fail("rollback or release-sequence collision rejected");
    // A higher sequence may keep the version or raise it: from 12 with 1.4.0 to 13 with 1.4.0
    // passes, to 13 with 1.3.9 does not.
    if(sequence > floorSequence && compareVersions(candidate.manifest.version, floor.manifest.version) < 0)
        return fail("version downgrade rejected");
    return std::nullopt;
}

} // namespace launcher
