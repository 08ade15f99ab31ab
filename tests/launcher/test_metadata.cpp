/*
 * Tests how the engine works out which release is installed and which is the lowest it may accept.
 * The helpers sign manifests with one shared key and write the files of an installation by hand: a
 * release folder, current.json pointing to it, and the receipt in trusted-release.json. The engine
 * reads these files again on each call, so a test can rewrite one between two calls and see the
 * new result. Expected error texts are compared exactly, which shows the check that refused the
 * input and not just that one did.
 */
#include <launcher/core.h>
#include <launcher/digest.h>

#include <tests/launcher/launcherfixture.h>

namespace launcher {
namespace {

using test::errorText;
using test::readFile;
using test::writeFile;
using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

const test::TestKey& signingKey()
{
    // One key serves the whole program, so a manifest signed anywhere here is accepted by the
    // engine of any test.
    static const test::TestKey s_key;
    return s_key;
}

struct SignedManifest
{
    std::string bytes;
    std::string signature;
    std::string digest;
};

SignedManifest signedManifest(int64_t sequence, const std::string& build = "b42")
{
    Json json = test::validManifestJson();
    json["sequence"] = sequence;
    // A different build changes the bytes and thus the digest while the sequence stays the same,
    // which the collision test relies on.
    json["build"] = build;
    SignedManifest manifest;
    // Signature and digest cover exactly these bytes. Files must receive this string and not a
    // fresh dump of the JSON.
    manifest.bytes = json.dump();
    manifest.signature = signingKey().sign(manifest.bytes);
    manifest.digest = hash(manifest.bytes);
    return manifest;
}

class Metadata : public testing::Test
{
protected:
    void SetUp() override
    {
        // The engine is given the public half of the shared key, the one its signature checks use.
        auto engine = newEngine(m_root.path().string(), test::testSettings(signingKey().publicHex()));
        ASSERT_TRUE(engine) << engine.error().text;
        m_engine.emplace(std::move(*engine));
    }

    // A release folder and a pointer to it, written the way an update leaves them.
    void install(const SignedManifest& manifest, const std::string& folder, const std::string& pointer)
    {
        // The folder is passed apart from the digest, since a repaired release lives in a folder
        // with a different name.
        writeFile(m_root / ("releases/" + folder + "/manifest.json"), manifest.bytes);
        writeFile(m_root / ("releases/" + folder + "/manifest.sig"), manifest.signature);
        writeFile(m_root / "current.json", pointer);
    }

    void writeReceipt(const SignedManifest& manifest)
    {
        // Base64 carries the signed bytes through the JSON unchanged, so the signature can still
        // be checked after reading.
        Json receipt = {{"bytes", base64Encode(manifest.bytes)}, {"signature", base64Encode(manifest.signature)}};
        writeFile(m_root / "trusted-release.json", receipt.dump());
    }

    static std::string pointer(const std::string& digest, const std::string& generation = "")
    {
        Json json = {{"manifest", digest}};
        if(!generation.empty())
            json["generation"] = generation;
        return json.dump();
    }

    test::TempDir m_root;
    std::optional<Engine> m_engine;
};

TEST_F(Metadata, CurrentLocationAuthenticatesThePointedRelease)
{
    SignedManifest release = signedManifest(20);
    install(release, release.digest, pointer(release.digest));
    CurrentLocation location = m_engine->currentLocation();
    EXPECT_EQ(errorText(location.error), "");
    EXPECT_EQ(location.digest, release.digest);
    EXPECT_EQ(location.folder, "releases/" + release.digest);
    EXPECT_EQ(location.manifest.sequence, 20);

    // A repair keeps the manifest and its digest; the generation, made of the digest, "-repair-"
    // and a number, merely names another folder.
    const std::string repaired = release.digest + "-repair-17";
    install(release, repaired, pointer(release.digest, repaired));
    location = m_engine->currentLocation();
    EXPECT_EQ(errorText(location.error), "");
    EXPECT_EQ(location.folder, "releases/" + repaired);
}

TEST_F(Metadata, CurrentLocationRefusesBadPointers)
{
    SignedManifest release = signedManifest(20);
    // Has the form of a digest, so it passes the pointer's format check and fails later, when its
    // manifest cannot be opened.
    const std::string other(64, 'c');
    struct Case
    {
        std::string pointer;
        std::string error;
    };
    // The pointer must be one JSON object with known keys. An extra key, a second document, a key
    // differing in case and a repeated key are all refused, even where the last value is the right
    // digest. A generation must begin with the pointer's own digest and end in a number, which
    // also keeps paths such as "../x" out.
    const Case cases[] = {
        {R"({"manifest":")" + release.digest + R"(","note":1})", "invalid current pointer"},
        {pointer(release.digest) + pointer(release.digest), "invalid current pointer"},
        {R"({"manifest":")" + release.digest + R"(","Manifest":")" + other + R"("})", "invalid current pointer"},
        {R"({"manifest":")" + other + R"(","manifest":")" + release.digest + R"("})", "invalid current pointer"},
        {pointer("ABC"), "invalid current pointer"},
        {pointer(release.digest, other + "-repair-17"), "invalid generation pointer"},
        {pointer(release.digest, release.digest + "-repair-"), "invalid generation pointer"},
        {pointer(release.digest, "../x"), "invalid generation pointer"},
        {pointer(other), "open releases/" + other + "/manifest.json: " + test::missingFileReason()},
        {std::string(1025, ' '), "invalid metadata size or type"},
    };
    install(release, release.digest, "");
    for(const Case& c : cases) {
        writeFile(m_root / "current.json", c.pointer);
        EXPECT_EQ(errorText(m_engine->currentLocation().error), c.error) << c.pointer;
    }

    // A signature over other bytes fails authentication, and the digest stays the pointer's.
    writeFile(m_root / ("releases/" + release.digest + "/manifest.sig"), signedManifest(20, "b43").signature);
    writeFile(m_root / "current.json", pointer(release.digest));
    CurrentLocation location = m_engine->currentLocation();
    EXPECT_EQ(errorText(location.error), "manifest signature rejected");
}

TEST_F(Metadata, ReceiptRoundTripsThroughRememberRelease)
{
    SignedManifest release = signedManifest(21);
    // The release is written by one call and read back from disk by the next.
    ASSERT_EQ(errorText(m_engine->rememberRelease(release.bytes, release.signature)), "");
    auto receipt = m_engine->receipt();
    ASSERT_TRUE(receipt) << receipt.error().text;
    EXPECT_EQ(receipt->digest, release.digest);
    EXPECT_EQ(receipt->manifest.sequence, 21);

    writeFile(m_root / "trusted-release.json", R"({"bytes":"","signature":"","kind":1})");
    EXPECT_EQ(m_engine->receipt().error().text, "invalid trusted release receipt");
    writeFile(m_root / "trusted-release.json", R"({"bytes":"e30=","signature":""})");
    // This receipt has exactly the expected keys, so it passes the format check and is refused at
    // the signature.
    EXPECT_EQ(m_engine->receipt().error().text, "manifest signature rejected");
}

TEST_F(Metadata, TrustedFloorTakesTheHigherSequence)
{
    SignedManifest installed = signedManifest(18);
    Manifest installedManifest;
    // A false result from decode means success.
    ASSERT_FALSE(decode(installed.bytes, installedManifest));

    auto floor = m_engine->trustedFloor(installed.digest, installedManifest);
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->digest, installed.digest); // no receipt

    // The receipt's 20 is above the installed 18, so the receipt sets the floor.
    writeReceipt(signedManifest(20));
    floor = m_engine->trustedFloor(installed.digest, installedManifest);
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->manifest.sequence, 20);
    // An empty digest means that nothing is installed; the receipt alone then gives the floor.
    floor = m_engine->trustedFloor("", Manifest{});
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->manifest.sequence, 20);

    SignedManifest newer = signedManifest(22);
    Manifest newerManifest;
    ASSERT_FALSE(decode(newer.bytes, newerManifest));
    floor = m_engine->trustedFloor(newer.digest, newerManifest);
    ASSERT_TRUE(floor);
    EXPECT_EQ(floor->digest, newer.digest);

    // Sequence 20 again, but with another digest than the receipt's: neither is higher, so the
    // engine reports an error and does not choose.
    SignedManifest sibling = signedManifest(20, "b99");
    Manifest siblingManifest;
    ASSERT_FALSE(decode(sibling.bytes, siblingManifest));
    EXPECT_EQ(m_engine->trustedFloor(sibling.digest, siblingManifest).error().text,
              "trusted release sequence collision");

    // A damaged receipt is an error even with an installed release at hand; falling back to that
    // release could lower the floor unnoticed.
    writeFile(m_root / "trusted-release.json", "{");
    EXPECT_EQ(m_engine->trustedFloor(installed.digest, installedManifest).error().text,
              "invalid trusted release receipt");
}

TEST_F(Metadata, InstallStateWithoutAPointer)
{
    EXPECT_FALSE(m_engine->installState()->installed);

    // A pending folder does not count as an installation, so the state is still a plain "not
    // installed".
    fs::create_directories(m_root / "releases/.pending-abc-1");
    auto state = m_engine->installState();
    ASSERT_TRUE(state) << state.error().text;
    EXPECT_FALSE(state->installed);
    EXPECT_EQ(state->digest, "");

    // Any other release folder without a pointer means that the metadata was lost, which is an
    // error until a receipt can vouch for a release.
    fs::create_directories(m_root / "releases/abc");
    EXPECT_EQ(m_engine->installState().error().text,
              "installation metadata is missing; recovery requires its trusted receipt");

    SignedManifest trusted = signedManifest(20);
    writeReceipt(trusted);
    state = m_engine->installState();
    ASSERT_TRUE(state) << state.error().text;
    EXPECT_FALSE(state->installed);
    EXPECT_EQ(state->digest, trusted.digest);
    // The receipt supplies digest and manifest but does not tell which folder is good, so the
    // folder stays empty and installed stays false.
    EXPECT_EQ(state->folder, "");
    EXPECT_EQ(state->manifest.sequence, 20);

    writeFile(m_root / "trusted-release.json", "[]");
    EXPECT_EQ(m_engine->installState().error().text, "invalid trusted release receipt");
}

TEST_F(Metadata, InstallStateWithAPointer)
{
    SignedManifest release = signedManifest(20);
    install(release, release.digest, pointer(release.digest));
    auto state = m_engine->installState();
    ASSERT_TRUE(state) << state.error().text;
    EXPECT_TRUE(state->installed);
    EXPECT_EQ(state->folder, "releases/" + release.digest);

    // A broken pointer is reported even when a receipt could stand in.
    writeReceipt(release);
    // Valid JSON without the manifest key; the receipt is used when the pointer is absent, not
    // when it is wrong.
    writeFile(m_root / "current.json", "{}");
    EXPECT_EQ(m_engine->installState().error().text, "invalid current pointer");
}

} // namespace
} // namespace launcher
