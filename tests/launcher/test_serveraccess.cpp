/*
 * Drives the engine's network code against a fake release server: size limits, time-outs, retries,
 * redirects, verified downloads, progress, cancellation and the signed latest pointer. A test sets
 * the reply for a path, calls the engine, then compares the error text and the number of requests
 * the server saw. get() repeats failed attempts and follows redirects, while getOnce() and
 * downloadOnce() make one attempt, so a single failure can be looked at alone. Request counts add
 * up until resetCounts().
 */
#include <tests/launcher/releaseserverfixture.h>

namespace launcher {
namespace {

using test::errorText;
using Reply = tools::FakeReleaseServer::Reply;
using Length = tools::FakeReleaseServer::Length;

class ServerAccess : public test::ReleaseServerTest
{};

// The limit is inclusive: 1024 bytes pass and 1025 fail. An answer that is too long or has an
// error status is final, so each is requested once.
TEST_F(ServerAccess, GetsBoundedBodiesWithoutCompression)
{
    m_server.serve("/updates/latest.json", std::string(1024, 'x'));
    auto exact = m_engine->get("latest.json", 1024);
    ASSERT_TRUE(exact) << exact.error().text;
    EXPECT_EQ(exact->size(), 1024u);
    // Asking for identity keeps the body uncompressed, so the limit counts the same bytes that the
    // caller receives.
    EXPECT_EQ(m_server.acceptEncoding("/updates/latest.json"), "identity");

    m_server.serve("/updates/latest.json", std::string(1025, 'x'));
    m_server.resetCounts();
    auto over = m_engine->get("latest.json", 1024);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().text, "response exceeds size limit");
    EXPECT_EQ(m_server.requests("/updates/latest.json"), 1);

    auto missing = m_engine->get("manifests/none.json", 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text, "update server returned HTTP 404");
    EXPECT_EQ(m_server.requests("/updates/manifests/none.json"), 1);
}

// One attempt with the engine's own time-outs against a server that is slow in one phase: the
// error and how long the attempt took.
class SlowServer : public ServerAccess
{
protected:
    // Default settings replace the fixture's, so the real limits apply. getOnce() is used because
    // retries would add up the time of several attempts. The empty Error only fills the pair when
    // the request succeeds against expectation; an ASSERT cannot be used in a function that
    // returns a value.
    std::pair<Error, std::chrono::steady_clock::duration> slowAttempt()
    {
        m_engine->Client = HttpSettings{};
        auto start = std::chrono::steady_clock::now();
        auto got = m_engine->getOnce("latest.json", 1024);
        auto took = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(got);
        return {got ? Error{} : got.error(), took};
    }
};

TEST_F(SlowServer, AStalledHandshakeFailsAfterTenSeconds)
{
    using namespace std::chrono_literals;
    m_server.serve("/updates/latest.json", "{}");
    // The server stalls for twice the limit. A time between 10 and 20 seconds therefore shows that
    // the client gave up by itself and did not wait for the stall to end.
    m_server.stallHandshakes(20s);
    auto [error, took] = slowAttempt();
    EXPECT_TRUE(error.network());
    EXPECT_NE(error.text.find("TLS handshake timed out"), std::string::npos) << error.text;
    EXPECT_GE(took, 10s);
    EXPECT_LT(took, 20s);
}

TEST_F(SlowServer, HeadersLaterThanFifteenSecondsAfterTheRequestFail)
{
    using namespace std::chrono_literals;
    m_server.script("/updates/latest.json", [](int) {
        Reply reply{200, "{}"};
        // The handshake is not delayed here, so only the wait for headers can run out, at 15
        // seconds and before the server would answer at 20.
        reply.headerDelay = 20s;
        return reply;
    });
    auto [error, took] = slowAttempt();
    EXPECT_TRUE(error.network());
    EXPECT_NE(error.text.find("timed out awaiting response headers"), std::string::npos) << error.text;
    EXPECT_GE(took, 15s);
    EXPECT_LT(took, 20s);
}

// With two failures the third attempt succeeds; with five, all three attempts fail and the network
// error is returned. Both cases make exactly three requests.
TEST_F(ServerAccess, RetriesOnlyNetworkErrorsAtMostThreeTimes)
{
    const std::string body(5000, 'b');
    for(int failures : {2, 5}) {
        m_server.resetCounts();
        m_server.script("/updates/latest.json", [&](int attempt) {
            Reply reply{200, body};
            // The connection is reset after 100 of the 5000 bytes, so the failure comes in the
            // middle of the body, after a good status.
            if(attempt <= failures)
                reply.resetAfter = 100;
            return reply;
        });
        auto got = m_engine->get("latest.json", 10000);
        EXPECT_EQ(m_server.requests("/updates/latest.json"), 3) << failures;
        EXPECT_EQ(got.ok(), failures < 3);
        if(!got) {
            EXPECT_TRUE(got.error().network()) << got.error().text;
        }
    }
}

TEST_F(ServerAccess, FollowsSameOriginRedirectsUpToThreeHops)
{
    const std::string origin = m_server.origin();
    m_server.serve("/updates/end", "arrived");
    // Builds a chain in which r1 leads to the end and each later one to the one before it. So r3
    // takes three hops, r3 to r2 to r1 to end, and r4 needs one too many. The first hop has a full
    // address and the others only a path, so both forms are covered.
    for(int hop = 1; hop <= 4; ++hop)
        m_server.script("/updates/r" + std::to_string(hop), [hop, origin](int) {
            return Reply{302, "", hop == 1 ? origin + "/updates/end" : "/updates/r" + std::to_string(hop - 1)};
        });
    for(int hops = 1; hops <= 3; ++hops) {
        auto got = m_engine->get("r" + std::to_string(hops), 100);
        ASSERT_TRUE(got) << hops << ": " << got.error().text;
        EXPECT_EQ(*got, "arrived");
    }
    auto four = m_engine->get("r4", 100);
    ASSERT_FALSE(four);
    EXPECT_EQ(four.error().text, "too many redirects");

    // One target names another host, one another port and one plain http. A difference in any one
    // of these makes another origin, even if the same machine would answer.
    for(const std::string& elsewhere :
        std::vector<std::string>{std::string("https://localhost:") + std::to_string(m_server.port()) + "/updates/end",
                                 "https://127.0.0.1:1/updates/end",
                                 "http://127.0.0.1:" + std::to_string(m_server.port()) + "/updates/end"}) {
        m_server.resetCounts();
        m_server.script("/updates/away", [elsewhere](int) { return Reply{301, "", elsewhere}; });
        auto away = m_engine->get("away", 100);
        ASSERT_FALSE(away) << elsewhere;
        EXPECT_EQ(away.error().text, "cross-origin redirect rejected");
        // The refusal is not retried, and the target is not contacted at all.
        EXPECT_EQ(m_server.requests("/updates/away"), 1);
        EXPECT_EQ(m_server.requests("/updates/end"), 0);
    }
}

TEST_F(ServerAccess, DownloadChecksLengthAndDigest)
{
    const std::string bytes(70000, 'o');
    const std::string digest = tools::ReleaseGenerator::sha256(bytes);
    const std::string path = "/updates/objects/" + digest;
    struct Case
    {
        Reply reply;
        std::string error;
    };
    // A wrong announced length fails before the content matters. With no length announced, the
    // extra byte is found by counting, and a body of the right size with other bytes is found by
    // its digest.
    const Case cases[] = {
        {Reply{200, bytes}, ""},
        {Reply{200, bytes, "", Length::OneMore}, "payload Content-Length mismatch"},
        {Reply{200, bytes + "x", "", Length::Absent}, "download length or SHA-256 mismatch"},
        {Reply{200, std::string(70000, 'p')}, "download length or SHA-256 mismatch"},
        {Reply{404, "gone"}, "payload HTTP 404"},
    };
    for(const Case& c : cases) {
        m_server.script(path, [&c](int) { return c.reply; });
        // Each case starts without the file, so its presence afterwards tells about this download
        // alone.
        std::filesystem::remove(m_root / "object");
        Status error = m_engine->downloadOnce("object", "file.bin", static_cast<int64_t>(bytes.size()), digest);
        EXPECT_EQ(errorText(error), c.error);
        // Only a verified download leaves a file behind.
        EXPECT_EQ(std::filesystem::exists(m_root / "object"), c.error.empty()) << c.error;
    }

    // A reset mid-body removes the partial file, so the next attempt can create it again.
    m_server.resetCounts();
    m_server.script(path, [&](int attempt) {
        Reply reply{200, bytes};
        // The first attempt loses its connection after 30000 of 70000 bytes; later ones get the
        // whole body.
        if(attempt == 1)
            reply.resetAfter = 30000;
        return reply;
    });
    std::filesystem::remove(m_root / "object");
    Status first = m_engine->downloadOnce("object", "file.bin", static_cast<int64_t>(bytes.size()), digest);
    // A Status that tests true holds an error. It has to count as a network error, because only
    // those are retried.
    ASSERT_TRUE(first && first->network()) << errorText(first);
    EXPECT_FALSE(std::filesystem::exists(m_root / "object"));
    EXPECT_FALSE(m_engine->downloadOnce("object", "file.bin", static_cast<int64_t>(bytes.size()), digest));
}

TEST_F(ServerAccess, ReportsDownloadProgressOnlyWithATotal)
{
    const std::string bytes(300000, 'q');
    const std::string digest = tools::ReleaseGenerator::sha256(bytes);
    m_server.serve("/updates/objects/" + digest, bytes);
    std::vector<std::pair<std::string, int>> reports;
    m_engine->Progress = [&](const std::string& text, int percent) { reports.emplace_back(text, percent); };

    // No total has been set, so there is nothing to measure progress against and the callback
    // stays silent.
    ASSERT_FALSE(m_engine->downloadOnce("a", "a", static_cast<int64_t>(bytes.size()), digest));
    EXPECT_TRUE(reports.empty());

    // One of three MB is already done. After the 300000 new bytes 1348576 are done, which prints
    // as 1.3 MB, and 1348576 * 90 / 3145728 gives 38 percent. The scale ends at 90, so a complete
    // download does not show as 100.
    m_engine->downloadTotal = 3 * 1048576;
    m_engine->downloadDone = 1048576;
    ASSERT_FALSE(m_engine->downloadOnce("b", "b", static_cast<int64_t>(bytes.size()), digest));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().first, "Downloading 1.3 / 3.0 MB");
    EXPECT_EQ(reports.back().second, static_cast<int>((1048576 + 300000) * 90LL / (3 * 1048576)));

    // Cancelled before the call, so the download must fail without leaving a file.
    m_engine->Context = CancelContext::cancellable();
    m_engine->Context.cancel();
    Status cancelled = m_engine->downloadOnce("c", "c", static_cast<int64_t>(bytes.size()), digest);
    EXPECT_EQ(errorText(cancelled), "operation cancelled");
    EXPECT_FALSE(std::filesystem::exists(m_root / "c"));
}

TEST_F(ServerAccess, LatestAuthenticatesAndAppliesTheRollbackRule)
{
    tools::GeneratedRelease release = publish("1.3.0", 20);
    // An empty digest and an empty manifest stand for no installed release, so the rollback rule
    // has nothing to compare with.
    auto got = m_engine->latest("", Manifest{});
    ASSERT_TRUE(got) << got.error().text;
    EXPECT_EQ(got->digest, release.digest);
    EXPECT_EQ(got->bytes, release.manifest);
    EXPECT_EQ(got->signature, release.signature);
    EXPECT_EQ(got->manifest.sequence, 20);

    // The installed release has sequence 21 and the server offers 20, so taking it would be a step
    // back.
    ReleaseRef newer{std::string(64, 'c'), got->manifest};
    newer.manifest.sequence = 21;
    EXPECT_EQ(m_engine->latest(newer.digest, newer.manifest).error().text,
              "rollback or release-sequence collision rejected");

    // The pointer must be an object with just the manifest key and a full digest: a short digest,
    // an additional key and an array are all refused.
    for(const std::string& pointer :
        std::vector<std::string>{"{\"manifest\":\"abc\"}", "{\"manifest\":\"" + release.digest + "\",\"x\":1}", "[]"}) {
        m_server.serve("/updates/latest.json", pointer);
        EXPECT_EQ(m_engine->latest("", Manifest{}).error().text, "invalid latest pointer") << pointer;
    }
    // A valid pointer is put back first, so that the next failure comes from the replaced
    // signature.
    m_server.serve("/updates/latest.json", "{\"manifest\":\"" + release.digest + "\"}");
    m_server.serve("/updates/manifests/" + release.digest + ".sig", std::string(64, 's'));
    EXPECT_EQ(m_engine->latest("", Manifest{}).error().text, "manifest signature rejected");
}

// Both addresses are refused by the engine itself, so the server's total stays zero: one has a
// query, the other is local while Development is "false".
TEST_F(ServerAccess, RefusesAnInvalidBaseBeforeAnyRequest)
{
    m_engine->Base = m_server.origin() + "/updates?x=1";
    EXPECT_EQ(m_engine->get("latest.json", 10).error().text, "invalid update endpoint");
    m_engine->Base = m_server.origin() + "/updates";
    m_engine->Development = "false";
    EXPECT_EQ(errorText(m_engine->downloadOnce("x", "x", 1, std::string(64, 'a'))),
              "public update endpoint cannot be local");
    EXPECT_EQ(m_server.totalRequests(), 0);
}

} // namespace
} // namespace launcher
