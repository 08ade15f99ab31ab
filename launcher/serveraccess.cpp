/*
 * Fetches release metadata and payload objects from the update server. Small metadata goes through
 * get, which repeats getOnce on network errors and holds the whole answer in memory under a byte
 * limit. latest starts from the pointer, uses its digest to name the manifest and signature, has
 * them authenticated and only then compares the release with the rollback floor. Payloads take
 * another path: downloadOnce streams the body through progressReader into writeStream, which
 * checks length and digest.
 */
#include <launcher/core.h>
#include <launcher/endpoint.h>
#include <launcher/httpget.h>
#include <launcher/patterns.h>
#include <launcher/progressreader.h>

#include <cstdio>
#include <thread>

namespace launcher {
namespace {

constexpr int64_t s_latestLimit = 1024;
constexpr int64_t s_manifestLimit = 4194304;
constexpr int64_t s_signatureLimit = 128;
constexpr std::chrono::minutes s_objectTimeout{20};
constexpr std::chrono::milliseconds s_reportInterval{80};

// Divides by 1048576, so 1572864 bytes give "1.5".
std::string megabytes(int64_t bytes)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", static_cast<double>(bytes) / 1048576.0);
    return text;
}

} // namespace

// Sits between the HTTP body and writeStream, so cancellation is noticed before each read of a
// long download. Progress is sent when more than 80 ms have passed since the last report, and once
// more at the end of the body.
Expected<size_t> progressReader::read(char* data, size_t size)
{
    if(m_engine.Context.cancelled())
        return CancelContext::error();
    auto count = m_reader.read(data, size);
    if(count)
        m_read += static_cast<int64_t>(*count);
    bool atEnd = count && *count == 0;
    auto now = std::chrono::steady_clock::now();
    if(now - m_last > s_reportInterval || atEnd) {
        // Guards the division below. The share stops at 90: 50 of 100 bytes give 45, and a
        // complete download gives 90.
        if(m_engine.downloadTotal > 0) {
            int64_t done = m_engine.downloadDone + m_read;
            m_engine.Progress("Downloading " + megabytes(done) + " / " + megabytes(m_engine.downloadTotal) + " MB",
                              static_cast<int>(done * 90 / m_engine.downloadTotal));
        }
        m_last = now;
    }
    return count;
}

// Makes at most three attempts, pausing 200 ms and then 400 ms. An error that is not a network
// error returns at once, since it would not go away by waiting.
Status retryNetwork(const std::function<Status()>& attempt)
{
    using std::chrono::milliseconds;
    const milliseconds pauses[] = {milliseconds(200), milliseconds(400)};
    for(int tried = 0;; ++tried) {
        Status error = attempt();
        // The third failure returns here, before pauses could be read past its end.
        if(!error || !error->network() || tried == 2)
            return error;
        std::this_thread::sleep_for(pauses[tried]);
    }
}

Expected<std::string> Engine::getOnce(const std::string& name, int64_t limit) const
{
    auto base = checkedURL(Base, Development);
    if(!base)
        return base.error();
    auto response = HttpGet::send(base->url + "/" + name, Client, Context);
    if(!response)
        return response.error();
    HttpGet& body = **response;
    if(body.status() != 200)
        return fail("update server returned HTTP " + std::to_string(body.status()));
    std::string bytes;
    char buffer[16384];
    // Reads up to one byte beyond the limit, which tells an answer that is too long from one that
    // just fits. With a limit of 1024 and 1000 bytes held, the next read asks for at most 25.
    while(static_cast<int64_t>(bytes.size()) <= limit) {
        size_t want =
            static_cast<size_t>(std::min<int64_t>(sizeof buffer, limit + 1 - static_cast<int64_t>(bytes.size())));
        auto count = body.read(buffer, want);
        if(!count)
            return count.error();
        if(*count == 0)
            break;
        bytes.append(buffer, *count);
    }
    if(static_cast<int64_t>(bytes.size()) > limit)
        return fail("response exceeds size limit");
    return bytes;
}

Expected<std::string> Engine::get(const std::string& name, int64_t limit) const
{
    Expected<std::string> result = fail("no attempt made");
    auto getAttempt = [&]() -> Status {
        result = getOnce(name, limit);
        return result ? Status() : Status(result.error());
    };
    // The returned status can be dropped: result already holds the text or the error of the last
    // attempt.
    retryNetwork(getAttempt);
    return result;
}

Status Engine::downloadOnce(const std::string& destination, const std::string& path, int64_t size,
                            const std::string& sha256)
{
    auto base = checkedURL(Base, Development);
    if(!base)
        return base.error();
    HttpSettings objectClient = Client;
    objectClient.requestTimeout = s_objectTimeout;
    auto response = HttpGet::send(base->url + "/objects/" + sha256, objectClient, Context);
    if(!response)
        return response.error();
    HttpGet& body = **response;
    if(body.status() != 200)
        return fail("payload HTTP " + std::to_string(body.status()));
    // A negative content length skips this check; writeStream still counts the bytes.
    if(body.contentLength() >= 0 && body.contentLength() != size)
        return fail("payload Content-Length mismatch");
    progressReader reader(body, *this);
    return writeStream(destination, reader, size, sha256);
}

Expected<LatestRelease> Engine::latestAboveFloor(const InstallState& state, const ReleaseRef& floor) const
{
    return latest(floor.digest, floor.manifest, state.installed ? state.digest : std::string());
}

Expected<LatestRelease> Engine::latest(const std::string& floorDigest, const Manifest& floorManifest,
                                       const std::string& current) const
{
    auto pointerBytes = get("latest.json", s_latestLimit);
    if(!pointerBytes)
        return pointerBytes.error();
    Pointer pointer;
    // The digest becomes part of the next request paths, so its form is checked first.
    if(decode(*pointerBytes, pointer) || !matchesDigest(pointer.manifest))
        return fail("invalid latest pointer");
    LatestRelease release;
    release.digest = pointer.manifest;
    auto bytes = get("manifests/" + release.digest + ".json", s_manifestLimit);
    if(!bytes)
        return bytes.error();
    auto signature = get("manifests/" + release.digest + ".sig", s_signatureLimit);
    if(!signature)
        return signature.error();
    Authenticated authenticated = authenticate(*bytes, *signature, release.digest);
    if(authenticated.error)
        return *authenticated.error;
    release.bytes = std::move(*bytes);
    release.signature = std::move(*signature);
    release.manifest = std::move(authenticated.manifest);
    // The installed release is returned without the rollback check; an empty current never takes
    // this way out.
    if(!current.empty() && release.digest == current)
        return release;
    if(Status refused =
           checkRollback(ReleaseRef{floorDigest, floorManifest}, ReleaseRef{release.digest, release.manifest}))
        return *refused;
    return release;
}

} // namespace launcher
