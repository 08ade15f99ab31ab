/*
 * Tests which manifests authenticate() accepts and which error it gives for the others, then the
 * digest and Base64 helpers. A test edits a valid manifest, signs and hashes the resulting bytes,
 * and compares the error text. Signing after the edit matters: a manifest with a bad signature or
 * digest would be refused for that, and the decoding or value check under test would not show.
 */
#include <launcher/digest.h>
#include <launcher/textcodec.h>
#include <launcher/trust.h>

#include <tests/launcher/launcherfixture.h>

namespace launcher {
namespace {

using test::errorText;

// One key pair, made on first use and shared by the tests, as each TestKey makes its own folder
// and key file.
const test::TestKey& signingKey()
{
    static const test::TestKey s_key;
    return s_key;
}

TEST(Authenticate, AcceptsOnlyTheSignedBytesUnderTheTrustKey)
{
    const test::TestKey& key = signingKey();
    const std::string bytes = test::validManifestJson().dump();
    const std::string signature = key.sign(bytes);
    const std::string digest = hash(bytes);
    ASSERT_EQ(signature.size(), 64u);

    std::string tampered = bytes;
    // The build becomes "c42": still valid JSON of the same length, so only the digest and the
    // signature can tell.
    tampered[tampered.find("b42")] = 'c';
    std::string badSignature = signature;
    // Flips one bit and keeps the 64 bytes, so the refusal does not come from the length.
    badSignature[10] = static_cast<char>(badSignature[10] ^ 1);
    std::string upperDigest = digest;
    for(char& c : upperDigest)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    const test::TestKey otherKey;

    struct Case
    {
        const char* what;
        std::string bytes;
        std::string signature;
        std::string digest;
        std::string error;
    };
    // The tampered bytes appear twice because the digest error wins when both are wrong; only with
    // their own digest does the signature decide. The signatures of 63 and 65 bytes sit on either
    // side of the valid 64.
    const Case cases[] = {
        {"good", bytes, signature, digest, ""},
        {"tampered bytes, original digest", tampered, signature, digest, "manifest digest mismatch"},
        {"tampered bytes, their digest", tampered, signature, hash(tampered), "manifest signature rejected"},
        {"upper-case digest", bytes, signature, upperDigest, "manifest digest mismatch"},
        {"empty digest", bytes, signature, "", "manifest digest mismatch"},
        {"tampered signature", bytes, badSignature, digest, "manifest signature rejected"},
        {"short signature", bytes, signature.substr(0, 63), digest, "manifest signature rejected"},
        {"long signature", bytes, signature + '\0', digest, "manifest signature rejected"},
        {"other key", bytes, otherKey.sign(bytes), digest, "manifest signature rejected"},
    };
    for(const Case& c : cases) {
        Authenticated result = authenticate(key.trustKey(), c.bytes, c.signature, c.digest);
        EXPECT_EQ(errorText(result.error), c.error) << c.what;
    }
    EXPECT_EQ(authenticate(key.trustKey(), bytes, signature, digest).manifest.build, "b42");
}

TEST(Authenticate, HandsBackTheManifestThatFailsItsChecks)
{
    const test::TestKey& key = signingKey();
    auto json = test::validManifestJson();
    // The valid manifest has 20. The bytes decode and the signature holds, so the value alone is
    // refused and the decoded manifest is still returned.
    json["sequence"] = 14;
    const std::string bytes = json.dump();
    Authenticated result = authenticate(key.trustKey(), bytes, key.sign(bytes), hash(bytes));
    EXPECT_EQ(errorText(result.error), "release sequence below launcher minimum");
    EXPECT_EQ(result.manifest.sequence, 14);

    // The second JSON value is covered by the signature and the digest, so only the decoder can
    // object to it.
    const std::string trailing = test::validManifestJson().dump() + " {}";
    result = authenticate(key.trustKey(), trailing, key.sign(trailing), hash(trailing));
    EXPECT_EQ(errorText(result.error), "invalid release manifest: extra JSON content");
}

// The reader's detail follows the name of what was invalid: the release's manifest.
TEST(Authenticate, NamesTheReleasesManifestWhenItDoesNotDecode)
{
    const test::TestKey& key = signingKey();
    auto json = test::validManifestJson();
    json["files"][0]["size"] = 1.5;
    const std::string bytes = json.dump();
    Authenticated result = authenticate(key.trustKey(), bytes, key.sign(bytes), hash(bytes));
    EXPECT_EQ(errorText(result.error),
              "invalid release manifest: json: cannot unmarshal number into integer field \"size\"");
}

TEST(Authenticate, RefusesASignedManifestWithARepeatedMember)
{
    const test::TestKey& key = signingKey();
    const std::string bytes = test::validManifestJson().dump();
    // "FILES" counts as a repeat of "files": member names are compared without regard to case.
    for(const char* extra : {R"("sequence":99,)", R"("FILES":[],)"}) {
        // Spliced in as text, since the JSON object would not keep two members of one name.
        // Dropping the first brace gives {"sequence":99,"schema":1, and so on, with the original
        // sequence of 20 further on.
        const std::string repeated = "{" + std::string(extra) + bytes.substr(1);
        Authenticated result = authenticate(key.trustKey(), repeated, key.sign(repeated), hash(repeated));
        // Compared as a std::string, because == on two char pointers would compare addresses.
        const std::string member = std::string(extra) == R"("sequence":99,)" ? "sequence" : "files";
        EXPECT_EQ(errorText(result.error), "invalid release manifest: json: duplicate field \"" + member + "\"")
            << extra;
    }
}

} // namespace
} // namespace launcher

namespace launcher {
namespace {

TEST(Digest, MatchesKnownVectorsWholeAndInPieces)
{
    EXPECT_EQ(hash(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(hash("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha256 pieces;
    // Splitting the input must not change the digest.
    pieces.update("a", 1);
    pieces.update("bc", 2);
    EXPECT_EQ(pieces.finish(), hash("abc"));
}

TEST(Base64, KnownVectorsBothWays)
{
    // The texts cover two, one and no padding characters. The last case needs its explicit length
    // to keep the zero byte, and its text uses both "/" and "+".
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"h", "aA=="}, {"hi", "aGk="}, {"abc", "YWJj"}, {std::string("\xff\x00\xfe", 3), "/wD+"}};
    for(const auto& [bytes, text] : cases) {
        EXPECT_EQ(base64Encode(bytes), text);
        EXPECT_EQ(base64Decode(text), bytes);
    }
    // Refused are incomplete groups, missing or surplus padding, padding before the end, and white
    // space, even a closing line break.
    for(const char* bad : {"a", "aA=", "a===", "aA==aA==", "a A=", "aGk=\n"})
        EXPECT_FALSE(base64Decode(bad)) << bad;
}

} // namespace
} // namespace launcher
