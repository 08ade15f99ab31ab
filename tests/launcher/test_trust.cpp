/*
 * Checks the rules a release has to meet before the launcher accepts it: strict JSON, permitted
 * paths, a valid manifest, no step back to an older release and no redirect to another origin.
 * Most tests walk a table and compare error texts, where an empty text means success. Manifest
 * rows start from one valid JSON document, change it, decode it and then validate it, so a change
 * must get through decoding before the manifest rules see it. Several rows break two rules at once
 * to fix which error is reported first.
 */
#include <launcher/core.h>
#include <launcher/releasepath.h>
#include <launcher/strictjson.h>
#include <launcher/trust.h>

#include <tests/launcher/launcherfixture.h>

#include <functional>

namespace launcher {
namespace {

using test::errorText;
using Json = nlohmann::ordered_json;

// Decoding has to consume the whole input: white space may follow the value, anything else is
// refused. Keys match without regard to letter case, which is why "manifest" and "MANIFEST" in one
// object count as duplicates.
TEST(StrictDecode, AcceptsOneValueOfKnownKeys)
{
    struct Case
    {
        const char* input;
        const char* error; // "" for success, else a part of the message
        const char* manifest;
    };
    // A null value leaves the string empty but still counts as a use of its key, as the row with
    // "Generation":null shows. In the row with both an unknown key and a second object, the key is
    // the error reported, so fields are judged before trailing content.
    const Case cases[] = {
        {R"({"manifest":"m","generation":"g"})", "", "m"},
        {"{\"manifest\":\"m\"}  \n\t\r ", "", "m"},
        {R"({"MANIFEST":"upper"})", "", "upper"},
        {R"({"manifest":null})", "", ""},
        {R"({"manifest":"m","extra":1})", "unknown field \"extra\"", ""},
        {R"({"manifest":"a","manifest":"b"})", "duplicate field \"manifest\"", ""},
        {R"({"manifest":"a","MANIFEST":"b"})", "duplicate field \"MANIFEST\"", ""},
        {R"({"generation":"g","Generation":null,"manifest":"m"})", "duplicate field \"Generation\"", ""},
        {R"({"manifest":"m"} {})", "extra JSON content", ""},
        {R"({"manifest":"m"}x)", "extra JSON content", ""},
        {R"({"manifest":"m"}})", "extra JSON content", ""},
        {R"({"manifest":"m"}"s")", "extra JSON content", ""},
        {R"({"extra":1} {})", "unknown field", ""},
        {R"({"manifest":5})", "cannot unmarshal", ""},
        {R"({"manifest":"m")", "parse error", ""},
        {"", "parse error", ""},
        {"[1]", "cannot unmarshal", ""},
    };
    for(const Case& c : cases) {
        // A fresh Pointer for each row, so that a value decoded earlier cannot make a later row
        // pass.
        Pointer pointer;
        Status error = decode(c.input, pointer);
        // Looks at the first character because comparing a const char* with "" would compare
        // addresses.
        if(*c.error == '\0') {
            EXPECT_FALSE(error) << c.input << ": " << errorText(error);
            EXPECT_EQ(pointer.manifest, c.manifest) << c.input;
        } else {
            // ASSERT, since the next line reads the error's text and an empty Status has none.
            ASSERT_TRUE(error) << c.input;
            EXPECT_NE(error->text.find(c.error), std::string::npos) << c.input << ": " << error->text;
        }
    }
}

// Two fields whose names differ just in case show the lookup order: an exact match first, then the
// first field that matches when case is ignored.
TEST(StrictDecode, PrefersTheExactKeyOverOneInAnotherCase)
{
    std::string lower, upper;
    // The order of this list is part of the test: with "Name" in front, the key "NAME" would fill
    // upper instead of lower. The fields write into the two strings, which must therefore outlive
    // them.
    std::vector<json::Field> fields = {{"name", json::text(lower)}, {"Name", json::text(upper)}};
    // The same fields serve all calls, so a string keeps its value until a later input fills it
    // again.
    auto decodeFields = [&](std::string_view input) {
        return json::decodeStrict(input, [&](const json::Json& value) { return json::decodeObject(value, fields); });
    };
    EXPECT_FALSE(decodeFields(R"({"Name":"U"})"));
    EXPECT_EQ(upper, "U");
    EXPECT_FALSE(decodeFields(R"({"NAME":"F"})"));
    EXPECT_EQ(lower, "F"); // "NAME" matches no field exactly: the first field in another case takes it
    // Still the value from the first call: the second input filled lower and left this one alone.
    EXPECT_EQ(upper, "U");
    // Keys that fold alike are refused even when they would fill different fields.
    EXPECT_EQ(errorText(decodeFields(R"({"Name":"U","name":"L"})")), "json: duplicate field \"name\"");
}

TEST(StrictDecode, ManifestNumbersAndBytes)
{
    Manifest manifest;
    EXPECT_FALSE(decode(test::validManifestJson().dump(), manifest));
    EXPECT_EQ(manifest.sequence, 20);
    EXPECT_EQ(manifest.files.size(), 8u);
    // Later tests change or erase files[3] by its index and rely on this path being there, so the
    // order of the fixture's entries matters.
    EXPECT_EQ(manifest.files[3].path, "data/things/760/Mordun.dat");

    // Each input breaks one rule: a fraction where an integer belongs, a sequence of 2^63, one
    // more than int64_t can hold, an object in place of the array, a key "mode" in a file entry, a
    // number given as a string, and a duplicate key inside a nested entry.
    for(const char* bad :
        {R"({"schema":1.0})", R"({"sequence":9223372036854775808})", R"({"files":{}})",
         R"({"files":[{"path":"a","mode":1}]})", R"({"schema":"1"})", R"({"files":[{"path":"a","Path":"b"}]})"}) {
        Manifest other;
        EXPECT_TRUE(decode(bad, other)) << bad;
    }

    // The bytes travel as base64 and are decoded on reading: "aGk=" becomes "hi". Refused are
    // missing padding, padding in the middle and a character outside the alphabet.
    releaseReceipt receipt;
    EXPECT_FALSE(decode(R"({"bytes":"aGk=","signature":""})", receipt));
    EXPECT_EQ(receipt.bytes, "hi");
    for(const char* bad : {R"({"bytes":"aGk"})", R"({"bytes":"a=Gk"})", R"({"bytes":"aG!="})"})
        EXPECT_TRUE(decode(bad, receipt)) << bad;
}

// Three groups of rules with an error text each: the form of the path, reserved names, then the
// allow-list. The path is quoted in the message with backslashes, line breaks and bytes such as
// 0xff escaped, so a hostile name cannot garble a report.
TEST(ValidPath, FollowsTheReleaseRules)
{
    // 8 bytes for "modules/", 208 letters and 4 for ".lua" make 220, the longest path allowed; the
    // next string has 221.
    const std::string longestPath = "modules/" + std::string(208, 'a') + ".lua"; // 220 bytes
    const std::string longPath = "modules/" + std::string(209, 'a') + ".lua";
    struct Case
    {
        std::string path;
        std::string error; // "" when allowed
    };
    // Windows device names are reserved in either case and with any extension, so "Lpt9.x.png" is
    // refused, but "com10.png" is an ordinary name. A part that starts or ends with a dot is
    // reserved too, and "../init.lua" gets that text rather than the unsafe one. In the allow-list
    // the extension may be in capitals, as in "Button.QZUI", while "init.lua" at the top must be
    // spelt exactly.
    const Case cases[] = {
        {"init.lua", ""},
        {"modules/ui/Button.QZUI", ""},
        {"data/things/760/structural-occlusion.txt", ""},
        {"data/sounds/theme.ogg", ""},
        {"transport-ca.pem", ""},
        {longestPath, ""},
        {"data/../init.lua", "unsafe path: \"data/../init.lua\""},
        {"./init.lua", "unsafe path: \"./init.lua\""},
        {"/init.lua", "unsafe path: \"/init.lua\""},
        {"modules//a.lua", "unsafe path: \"modules//a.lua\""},
        {"modules/a.lua/", "unsafe path: \"modules/a.lua/\""},
        {"", "unsafe path: \"\""},
        {longPath, "unsafe path: \"" + longPath + "\""},
        {"data/a b.png", "unsafe path: \"data/a b.png\""},
        {"data\\a.png", "unsafe path: \"data\\\\a.png\""},
        {"data/\n.png", "unsafe path: \"data/\\n.png\""},
        {"data/\xff.png", "unsafe path: \"data/\\xff.png\""},
        {"../init.lua", "reserved path: \"../init.lua\""},
        {"data/con.png", "reserved path: \"data/con.png\""},
        {"data/com1.png", "reserved path: \"data/com1.png\""},
        {"data/Lpt9.x.png", "reserved path: \"data/Lpt9.x.png\""},
        {"data/.hidden.png", "reserved path: \"data/.hidden.png\""},
        {"data/x./y.png", "reserved path: \"data/x./y.png\""},
        {"data/com10.png", ""},
        {"INIT.LUA", "path outside runtime allowlist: \"INIT.LUA\""},
        {"modules/readme", "path outside runtime allowlist: \"modules/readme\""},
        {"data/notes.txt", "path outside runtime allowlist: \"data/notes.txt\""},
        {"other/a.lua", "path outside runtime allowlist: \"other/a.lua\""},
        {"data", "path outside runtime allowlist: \"data\""},
    };
    for(const Case& c : cases)
        EXPECT_EQ(errorText(validPath(c.path)), c.error) << c.path;
}

// Cleaning works on the text alone. A ".." removes the part before it: in "a/b/c/../../d" the two
// take away c and b, leaving "a/d". With nothing left to remove it stays in a relative path and
// vanishes after a leading slash. An empty result becomes ".".
TEST(CleanPath, MatchesSlashPathCleaning)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", "."},       {"a/b/../c", "a/c"},      {"a/..", "."}, {"../a/..", ".."},
        {"/../a", "/a"}, {"a//b/./c/", "a/b/c"},   {"..", ".."},  {"../../x", "../../x"},
        {"/", "/"},      {"a/b/c/../../d", "a/d"},
    };
    for(const auto& [input, cleaned] : cases)
        EXPECT_EQ(cleanPath(input), cleaned) << input;
}

// Applies one edit to the valid manifest and returns the verdict of validateManifest. Going
// through JSON text means an edit has to keep types the decoder accepts; wrong types belong in the
// StrictDecode tests.
Status validateEdited(const std::function<void(Json&)>& edit)
{
    Json json = test::validManifestJson();
    edit(json);
    Manifest manifest;
    Status decoded = decode(json.dump(), manifest);
    // EXPECT, because the fatal ASSERT macros return without a value and cannot be used in a
    // function that returns a Status.
    EXPECT_FALSE(decoded) << errorText(decoded);
    return validateManifest(manifest);
}

// An entry with a well-formed digest and a small size, so that a row fails for its path or for the
// size it passes in, not by accident.
Json file(const std::string& path, int64_t size = 1)
{
    return {{"path", path}, {"size", size}, {"sha256", std::string(64, 'b')}};
}

// Checks run from the release as a whole to its parts: sequence, metadata, date, launcher version,
// file count, then the entries and what they need together. A row with several faults expects the
// error of the earliest check.
TEST(ValidateManifest, ChecksInOrder)
{
    struct Case
    {
        // Printed on failure, as the edit itself cannot be shown.
        const char* what;
        std::function<void(Json&)> edit;
        std::string error;
    };
    // Limits are tested from both sides: sequence 15 passes and 14 does not, 536870912 bytes pass
    // and one more does not. A required launcher version of 1.2.4-rc1 is accepted while 1.2.5 is
    // refused, because the suffix does not count. Either executable name will do, but there must
    // be exactly one. Required files are found whatever their letter case.
    const Case cases[] = {
        {"valid", [](Json&) {}, ""},
        {"sequence 14 and everything else wrong",
         [](Json& m) {
             // Four faults at once; the sequence must be the one reported.
             m["sequence"] = 14;
             m["schema"] = 2;
             m["releaseDate"] = "never";
             m["files"] = Json::array();
         },
         "release sequence below launcher minimum"},
        {"sequence 15", [](Json& m) { m["sequence"] = 15; }, ""},
        {"schema before date",
         [](Json& m) {
             m["schema"] = 2;
             m["releaseDate"] = "never";
         },
         "unsupported manifest metadata"},
        {"protocol", [](Json& m) { m["protocol"] = 761; }, "unsupported manifest metadata"},
        {"version pattern", [](Json& m) { m["version"] = "1.2"; }, "unsupported manifest metadata"},
        {"launcher version pattern", [](Json& m) { m["minimumLauncherVersion"] = "v1.2.4"; },
         "unsupported manifest metadata"},
        {"empty build", [](Json& m) { m["build"] = ""; }, "unsupported manifest metadata"},
        {"date before launcher version",
         [](Json& m) {
             // Well formed but not a day in the calendar. The launcher version is wrong as well,
             // so the row also shows that the date is judged first.
             m["releaseDate"] = "2026-02-30";
             m["minimumLauncherVersion"] = "9.0.0";
         },
         "invalid release date"},
        {"leap day", [](Json& m) { m["releaseDate"] = "2024-02-29"; }, ""},
        {"short date", [](Json& m) { m["releaseDate"] = "2026-3-01"; }, "invalid release date"},
        {"newer launcher", [](Json& m) { m["minimumLauncherVersion"] = "1.2.5"; },
         "download a newer launcher from the official website"},
        {"pre-release launcher", [](Json& m) { m["minimumLauncherVersion"] = "1.2.4-rc1"; }, ""},
        {"no files", [](Json& m) { m["files"] = Json::array(); }, "invalid manifest file count"},
        {"path error first", [](Json& m) { m["files"].push_back(file("INIT.LUA", -1)); },
         "path outside runtime allowlist: \"INIT.LUA\""},
        {"case collision",
         [](Json& m) {
             m["files"].push_back(file("modules/A.lua"));
             m["files"].push_back(file("modules/a.lua"));
         },
         "duplicate/case-colliding path"},
        // One folder where names are compared without letter case, two where they are not.
        {"folder case twins",
         [](Json& m) {
             // The file names differ, so just the folders "game" and "Game" can collide here.
             m["files"].push_back(file("modules/game/main.lua"));
             m["files"].push_back(file("modules/Game/x.lua"));
         },
         "duplicate/case-colliding path"},
        {"folder case twins deeper",
         [](Json& m) {
             // The twins sit at the same level, but one path goes a folder deeper. Comparing the
             // direct parents alone, "skin" with "SKIN/b", would miss them, so all the folders of
             // a path have to be compared.
             m["files"].push_back(file("modules/ui/skin/a.png"));
             m["files"].push_back(file("modules/ui/SKIN/b/c.png"));
         },
         "duplicate/case-colliding path"},
        {"one folder spelt alike",
         [](Json& m) {
             // Counterpart to the rows above: two files in one folder, spelt the same way, are no
             // collision.
             m["files"].push_back(file("modules/Game/main.lua"));
             m["files"].push_back(file("modules/Game/x.lua"));
         },
         ""},
        {"largest file", [](Json& m) { m["files"].push_back(file("data/big.spr", 536870912)); }, ""},
        {"file too large", [](Json& m) { m["files"].push_back(file("data/big.spr", 536870913)); },
         "invalid file size/hash"},
        {"negative size", [](Json& m) { m["files"].push_back(file("data/a.spr", -1)); }, "invalid file size/hash"},
        {"upper-case digest", [](Json& m) { m["files"][1]["sha256"] = std::string(64, 'A'); },
         "invalid file size/hash"},
        {"release too large",
         [](Json& m) {
             // Each file has the largest size allowed by itself. Together they take 4 x 536870912
             // = 2147483648 bytes, and the fixture's own files come on top, so the total is what
             // fails.
             for(int i = 0; i < 4; ++i)
                 m["files"].push_back(file("data/big" + std::to_string(i) + ".spr", 536870912));
         },
         "release too large"},
        {"file and folder",
         [](Json& m) {
             // Both paths pass the path rules separately, but "modules/x.lua" cannot be a file and
             // a folder at once on disk.
             m["files"].push_back(file("modules/x.lua"));
             m["files"].push_back(file("modules/x.lua/y.lua"));
         },
         "file/directory collision"},
        {"allow-list before collision", [](Json& m) { m["files"].push_back(file("data/x")); },
         "path outside runtime allowlist: \"data/x\""},
        {"two executables", [](Json& m) { m["files"].push_back(file("MordunZorvane.exe")); },
         "release must name exactly one client executable"},
        {"no executable", [](Json& m) { m["files"].erase(0); }, "required client executable missing"},
        {"other executable", [](Json& m) { m["files"][0]["path"] = "MordunZorvane.exe"; }, ""},
        {"first missing required file",
         [](Json& m) {
             // The higher index goes first: erasing entry 3 first would move the later ones down
             // and leave no entry 7 to erase. Two files are then missing, and the error names the
             // one expected first.
             m["files"].erase(7);
             m["files"].erase(3);
         },
         "required runtime file missing: data/things/760/Mordun.dat"},
        {"required files in another case", [](Json& m) { m["files"][3]["path"] = "data/things/760/mordun.DAT"; }, ""},
    };
    for(const Case& c : cases)
        EXPECT_EQ(errorText(validateEdited(c.edit)), c.error) << c.what;
}

TEST(ValidateManifest, FileCountLimit)
{
    Json json = test::validManifestJson();
    // The fixture brings 8 files, so this adds 9993 to reach 10001, one above the limit.
    for(int i = 0; json["files"].size() < 10001; ++i)
        json["files"].push_back(file("data/f" + std::to_string(i) + ".png"));
    Manifest manifest;
    ASSERT_FALSE(decode(json.dump(), manifest));
    EXPECT_EQ(errorText(validateManifest(manifest)), "invalid manifest file count");
    // Drops one of the added pictures, which no rule requires, so that 10000 files remain and the
    // count alone decides the result.
    manifest.files.pop_back();
    EXPECT_EQ(errorText(validateManifest(manifest)), "");
}

// Parts are compared as numbers, so 1.10.0 is above 1.9.9. Whatever follows a dash is ignored, a
// missing or unreadable part counts as 0 and a fourth part is dropped: "1.x.3" is read as 1, 0, 3,
// and an empty version equals 0.0.0.
TEST(CompareVersions, ComparesThreeNumbers)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"1.2.4", "1.2.4", 0},   {"1.2.4-beta", "1.2.4", 0}, {"1.2.4", "1.2.5", -1},       {"1.10.0", "1.9.9", 1},
        {"2.0.0", "1.99.99", 1}, {"1.2", "1.2.0", 0},        {"1.x.3", "1.0.3", 0},        {"1.2.3.9", "1.2.3", 0},
        {"", "0.0.0", 0},        {"0.0.1", "", 1},           {"1.2.3", "1.2.3-rc.1-x", 0},
    };
    for(const Case& c : cases)
        EXPECT_EQ(compareVersions(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

// Sets just the digest, sequence and version, the values that the rows of the rollback test vary.
ReleaseRef release(const std::string& digest, int64_t sequence, const std::string& version)
{
    ReleaseRef ref;
    ref.digest = digest;
    ref.manifest.sequence = sequence;
    ref.manifest.version = version;
    return ref;
}

// The floor is the release already trusted, the candidate the one on offer. A lower sequence is
// refused, and so is an equal one with another digest, since one number must not stand for two
// releases. The same digest again is fine. A higher sequence does not excuse a lower version.
TEST(RollbackRule, RefusesOlderAndCollidingReleases)
{
    const std::string a(64, 'a'), b(64, 'b');
    struct Case
    {
        ReleaseRef floor;
        ReleaseRef candidate;
        std::string error;
    };
    // "2.0.0-rc1" may follow "2.0.0" because version suffixes do not count. The last row has an
    // empty floor with sequence 0 and no version, as when nothing is trusted yet, and any valid
    // candidate is above it.
    const Case cases[] = {
        {release(a, 19, "2.0.0"), release(b, 20, "1.9.0"), "version downgrade rejected"},
        {release(a, 19, "2.0.0"), release(b, 20, "2.0.0-rc1"), ""},
        {release(a, 20, "1.0.0"), release(b, 19, "2.0.0"), "rollback or release-sequence collision rejected"},
        {release(a, 20, "1.0.0"), release(b, 20, "1.0.0"), "rollback or release-sequence collision rejected"},
        {release(a, 20, "3.0.0"), release(a, 20, "3.0.0"), ""},
        {release("", 0, ""), release(b, 15, "0.0.1"), ""},
    };
    for(const Case& c : cases)
        EXPECT_EQ(errorText(checkRollback(c.floor, c.candidate)), c.error)
            << c.candidate.manifest.sequence << " over " << c.floor.manifest.sequence;
}

// The list holds the addresses requested so far, so one entry means the first redirect and three
// entries the third, which is still followed. With four the limit is reached, even for the same
// origin.
TEST(RedirectPolicy, FollowsThreeSameOriginRedirects)
{
    const std::vector<std::string> one = {"https://release.test/updates/latest.json"};
    const std::vector<std::string> three = {one[0], "https://release.test/a", "https://release.test/b"};
    std::vector<std::string> four = three;
    four.push_back("https://release.test/c");
    EXPECT_EQ(errorText(redirectPolicy("https://release.test/x", one)), "");
    EXPECT_EQ(errorText(redirectPolicy("HTTPS://user@release.test/x", three)), "");
    EXPECT_EQ(errorText(redirectPolicy("https://release.test/x", four)), "too many redirects");
    // Scheme, host and port must all agree with the first request. Case is ignored in the scheme,
    // as the accepted "HTTPS" above shows, but not in the host. The last address merely begins
    // with the right host name, so a comparison by prefix would let it through.
    for(const char* other : {"http://release.test/x", "https://release.test:8443/x", "https://other.test/x",
                             "https://RELEASE.test/x", "https://release.test.evil/x"})
        EXPECT_EQ(errorText(redirectPolicy(other, one)), "cross-origin redirect rejected") << other;
}

} // namespace
} // namespace launcher
