/*
 * Checks the reading and writing of Windows shell links as plain bytes, without files. Links made
 * by the generator in tools go through decodeShellLink(), and the bytes from encodeShellLink() are
 * read by the tools' viewer as well as by the decoder, so a mistake shared by encoder and decoder
 * would still show. Malformed links are made by patching or cutting one good link, so their
 * offsets depend on the layout that fullPlan() gives.
 */
#include <launcher/shelllink.h>
#include <tools/launcher/shelllinkgenerator.h>

#include <gtest/gtest.h>

namespace launcher {
namespace {

using tools::ShellLinkPlan;

struct ReadCase
{
    const char* name;
    ShellLinkPlan plan;
    shortcutInfo expected;
    uint32_t showCommand;
};

// A link with item ids, link information, texts and an additional block. The sizes of itemIds and
// otherBlock enter into the offsets in RefusesMalformedLinks, so a change here has to be followed
// there.
ShellLinkPlan fullPlan()
{
    ShellLinkPlan plan;
    plan.basePath = u"/opt/Mordun Zorvane/";
    // The target is the base path and this suffix joined.
    plan.pathSuffix = u"ZorvanexLauncher.exe";
    // The last character lies outside the 16-bit range, so it takes two UTF-16 units and four
    // UTF-8 bytes.
    plan.description = u"Spiel \u00e4\u20ac \U0001F600";
    plan.relativePath = u"..\\ZorvanexLauncher.exe";
    plan.workingDirectory = u"/opt/Mordun Zorvane";
    plan.arguments = u"--root \"/opt/Mordun Zorvane\"";
    plan.iconLocation = u"/opt/icon.ico";
    plan.iconIndex = -3;
    plan.showCommand = 7;
    // The length is given because the bytes contain zeros; without it the string would end after
    // the first byte.
    plan.itemIds = std::string("\x14\x00\x1f\x50\xe0\x4f\xd0\x20\xea\x3a\x69\x10\xa2\xd8\x08\x00\x2b\x30\x30\x9d", 20);
    plan.otherBlock = std::string(88, '\x5a');
    return plan;
}

TEST(ShellLink, ReadsLinksAsOtherProgramsWriteThem)
{
    const shortcutInfo full{"/opt/Mordun Zorvane/ZorvanexLauncher.exe",
                            "--root \"/opt/Mordun Zorvane\"",
                            "/opt/Mordun Zorvane",
                            "/opt/icon.ico",
                            -3,
                            "Spiel \xc3\xa4\xe2\x82\xac \xf0\x9f\x98\x80"};
    ShellLinkPlan narrow = fullPlan();
    narrow.wideLinkInfo = false;
    narrow.wideTexts = false;
    // The narrow form stores one code page, so the text is reduced to a character such a page can
    // hold.
    narrow.description = u"Caf\u00e9";
    shortcutInfo narrowInfo = full;
    narrowInfo.Description = "Caf\xc3\xa9";
    ShellLinkPlan environment = fullPlan();
    // The environment target wins over the base path and is returned with its variable unexpanded.
    // This link also has no closing block, which must not make it invalid.
    environment.environmentTarget = u"%LOCALAPPDATA%\\Programs\\ZorvanexLauncher.exe";
    environment.terminalBlock = false;
    shortcutInfo environmentInfo = full;
    environmentInfo.Target = "%LOCALAPPDATA%\\Programs\\ZorvanexLauncher.exe";
    ShellLinkPlan zero;
    zero.basePath = u"/bin/tool";
    // Five characters, a zero and six more make 12; reading stops at the zero and gives "shown".
    zero.description = std::u16string(u"shown\0hidden", 12);
    const ReadCase cases[] = {
        {"wide", fullPlan(), full, 7},
        {"code page", narrow, narrowInfo, 7},
        {"environment target", environment, environmentInfo, 7},
        {"text cut at zero", zero, shortcutInfo{"/bin/tool", "", "", "", 0, "shown"}, 1},
    };
    for(const ReadCase& c : cases) {
        auto link = decodeShellLink(tools::makeShellLink(c.plan));
        ASSERT_TRUE(link) << c.name << ": " << link.error().text;
        EXPECT_EQ(link->info, c.expected) << c.name << ": " << link->info.Target << " | " << link->info.Description;
        EXPECT_EQ(link->showCommand, c.showCommand) << c.name;
    }
}

TEST(ShellLink, RefusesMalformedLinks)
{
    const std::string good = tools::makeShellLink(fullPlan());
    // Returns a copy of the good link with bytes overwritten from the given offset, its length
    // unchanged. A plain literal ends at its first zero, so "\xff\xff\x00\x00" patches two bytes;
    // the upper ones of these small sizes are zero already.
    auto with = [&](size_t at, std::string bytes) { return std::string(good).replace(at, bytes.size(), bytes); };
    ShellLinkPlan longText;
    longText.basePath = u"/bin/tool";
    longText.arguments = std::u16string(32767, u'a');
    ShellLinkPlan longestText = longText;
    longestText.arguments.pop_back();
    // The control for the last case below: 32766 units are accepted, so one more unit is what
    // makes the other link fail.
    ASSERT_TRUE(decodeShellLink(tools::makeShellLink(longestText)));

    // The header of 76 bytes, the size of the id list, its 20 bytes and its two-byte end mark put
    // the link information at offset 100.
    const size_t linkInfo = 0x4C + 2 + 20 + 2;
    // The additional block takes 8 bytes of header and 88 of data, and the closing block 4, so its
    // size field starts 100 bytes before the end. Cutting 101 bytes therefore removes both blocks
    // and the last byte of the text before them.
    const struct
    {
        const char* name;
        std::string bytes;
        const char* error;
    } cases[] = {
        {"empty", "", "shortcut file is not a shell link"},
        {"header size", with(0, std::string("\x4d", 1)), "shortcut file is not a shell link"},
        {"class id", with(4, "\x02"), "shortcut file is not a shell link"},
        {"header cut", good.substr(0, 0x40), "shortcut file is truncated or malformed"},
        {"item ids past the end", with(0x4C, "\xff\xff"), "shortcut file is truncated or malformed"},
        {"link information past the end", with(linkInfo, "\xff\xff\xff\x00"),
         "shortcut file is truncated or malformed"},
        {"base path offset past the end", with(linkInfo + 28, "\xff\x7f"), "shortcut file is truncated or malformed"},
        {"text cut", good.substr(0, good.size() - 101), "shortcut file is truncated or malformed"},
        {"block past the end", with(good.size() - 100, "\xff\xff\x00\x00"), "shortcut file is truncated or malformed"},
        {"text of 32767 units", tools::makeShellLink(longText), "shortcut field exceeds supported length"},
    };
    for(const auto& c : cases) {
        auto link = decodeShellLink(c.bytes);
        ASSERT_FALSE(link) << c.name;
        EXPECT_EQ(link.error().text, c.error) << c.name;
    }
    // No cut of a link reads past its end.
    for(size_t size = 0; size < good.size(); ++size)
        (void)decodeShellLink(good.substr(0, size));
}

TEST(ShellLink, WritesTheFormatOtherReadersRead)
{
    // "--root " has 7 characters, and 32759 more make 32766, the longest text allowed.
    const shortcutInfo info{"/home/p\xc3\xa4/Mordun Zorvane/ZorvanexLauncher.exe",
                            "--root " + std::string(32759, 'r'),
                            "/home/p\xc3\xa4/Mordun Zorvane",
                            "/home/p\xc3\xa4/Mordun Zorvane/ZorvanexLauncher.exe",
                            -2,
                            "Play Zorvanex \xf0\x9f\x8e\xae"};
    const std::string bytes = encodeShellLink(ShellLink{info, 1});
    tools::ShellLinkView view = tools::viewShellLink(bytes);
    ASSERT_TRUE(view.valid);
    // This flag marks the texts as UTF-16, without which the description's last character could
    // not be stored.
    EXPECT_EQ(view.flags & 0x80u, 0x80u);
    EXPECT_EQ(view.showCommand, 1u);
    EXPECT_EQ(view.iconIndex, -2);
    EXPECT_EQ(view.target, u"/home/p\u00e4/Mordun Zorvane/ZorvanexLauncher.exe");
    EXPECT_EQ(view.workingDirectory, u"/home/p\u00e4/Mordun Zorvane");
    EXPECT_EQ(view.arguments.size(), 32766u);
    EXPECT_EQ(view.description, u"Play Zorvanex \U0001F3AE");

    // The decoder must give back the same fields, with the UTF-8 texts unchanged after their way
    // through UTF-16.
    auto back = decodeShellLink(bytes);
    ASSERT_TRUE(back) << back.error().text;
    EXPECT_EQ(back->info, info);
    EXPECT_EQ(back->showCommand, 1u);
}

} // namespace
} // namespace launcher
