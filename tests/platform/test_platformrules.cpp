/*
 * Checks the pure text rules behind the platform layer: quoting Windows command lines, forming
 * program paths, choosing which addresses may be opened and finding the processor's name. Each
 * rule takes strings and returns a result without touching the system. Most tests are therefore
 * tables of input and expected output.
 */
#include <gtest/gtest.h>

#include <framework/platform/platformrules.h>

using namespace platformrules;

TEST(PlatformRules, WindowsCommandLineQuotesEachArgument)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string line;
    };
    // A space precedes each argument, including the first, so the result can directly follow a
    // program name. Before a quote, n backslashes become 2n + 1: one gives three, two give five.
    // Before the closing quote they are only doubled, otherwise the last one would escape it.
    const Case cases[] = {
        {{}, ""},
        {{"plain"}, R"( "plain")"},
        {{""}, R"( "")"},
        {{"with space", "two"}, R"( "with space" "two")"},
        {{R"(say "hi")"}, R"( "say \"hi\"")"},
        // Backslashes escape only before a quote, including the closing one.
        {{R"(C:\dir\file)"}, R"( "C:\dir\file")"},
        {{R"(C:\dir\)"}, R"( "C:\dir\\")"},
        {{R"(a\"b)"}, R"( "a\\\"b")"},
        {{R"(a\\"b)"}, R"( "a\\\\\"b")"},
        {{R"(\\server\share)"}, R"( "\\server\share")"},
    };
    for(const Case& c : cases)
        EXPECT_EQ(windowsCommandLine(c.args), c.line) << testing::PrintToString(c.args);
}

TEST(PlatformRules, WindowsProgramGetsSystemSeparatorsAndExe)
{
    // The suffix check is case-sensitive and includes the dot, so "run.EXE" and "exe" both gain
    // ".exe".
    const std::pair<std::string, std::string> cases[] = {
        {"tools/updater", R"(tools\updater.exe)"},
        {"run.exe", "run.exe"},
        {"run.EXE", "run.EXE.exe"},
        {"exe", "exe.exe"},
        {".exe", ".exe"},
        {"", ".exe"},
        {R"(C:/games/x/client.exe)", R"(C:\games\x\client.exe)"},
    };
    for(const auto& [program, path] : cases)
        EXPECT_EQ(windowsProgramPath(program), path) << program;
    // withExeSuffix alone leaves the separators as they are; windowsProgramPath changes both.
    EXPECT_EQ(withExeSuffix("tools/updater"), "tools/updater.exe");
    EXPECT_EQ(toEngineSeparators(R"(C:\a\b\)"), "C:/a/b/");
}

TEST(PlatformRules, OnlyWebAddressesAreOpened)
{
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"https://example.test", "https://example.test"},
        {"http://example.test/a?b=c", "http://example.test/a?b=c"},
        {"HTTPS://Example.Test", "HTTPS://Example.Test"},
        {"Http://example.test", "Http://example.test"},
        {"example.test/page", "http://example.test/page"},
        {"www.example.test/a:b", "http://www.example.test/a:b"},
        {"localhost:8080", "http://localhost:8080"},
        {"localhost:8080/path", "http://localhost:8080/path"},
        // A scheme of any other kind, even with "http://" inside.
        {"file:///etc/passwd#http://", std::nullopt},
        {"file:/etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"mailto:someone@example.test", std::nullopt},
        {"ftp://example.test", std::nullopt},
        {"C:/x/evil.hta#http://", std::nullopt},
        {"http:/example.test", std::nullopt},
        {"localhost:80x", std::nullopt},
    };
    for(const auto& [url, opened] : cases)
        EXPECT_EQ(webAddressToOpen(url), opened) << url;
}

TEST(PlatformRules, CpuNameIsTheFirstModelName)
{
    // The "model" line must not be taken for "model name", and the spaces after the value are
    // kept.
    const std::string cpuInfo = "processor\t: 0\n"
                                "vendor_id\t: GenuineExample\n"
                                "model\t\t: 85\n"
                                "model name\t: Example(R) CPU @ 2.20GHz  \n"
                                "processor\t: 1\n"
                                "model name\t: Second\n";
    EXPECT_EQ(cpuNameFromCpuInfo(cpuInfo), "Example(R) CPU @ 2.20GHz  ");
    EXPECT_EQ(cpuNameFromCpuInfo("processor\t: 0\nmodel\t\t: 85\n"), "");
    EXPECT_EQ(cpuNameFromCpuInfo(""), "");
    // The explicit length carries the text past its embedded zero; the name ends there. The next
    // case shows the limit of 1024 characters.
    EXPECT_EQ(cpuNameFromCpuInfo(std::string("model name\t: abc\0def\n", 22)), "abc");
    EXPECT_EQ(cpuNameFromCpuInfo("model name\t: " + std::string(2000, 'x') + "\n"), std::string(1024, 'x'));
}
