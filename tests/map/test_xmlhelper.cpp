#include <gtest/gtest.h>

#include <client/map/xmlhelper.h>
#include <client/map/xmlshape.h>
#include <tests/support/tempdir.h>
#include <tools/mapdata/xmlgenerator.h>

#include <filesystem>

namespace {

TEST(XmlHelper, CountsNestingAsTinyXmlWouldParseIt)
{
    struct Case
    {
        std::string text;
        int depth;
        bool deeper;
    };
    const Case cases[] = {
        {mapgen::nested("a", 3), 3, false},
        {mapgen::nested("a", 4), 3, true},
        {"<a><b/><b/><b/></a>", 1, false},
        {"<a><b x='/>'><c/></b></a>", 2, false},
        {"<a><b x='>'><c></c></b></a>", 2, true},
        {"<a><!-- <b><c><d> --></a>", 1, false},
        {"<a><![CDATA[<b><c>]]></a>", 1, false},
        {"<?xml version=\"1.0\"?><!DOCTYPE a><a></a>", 1, false},
        {"<a><b><c>", 2, true}, // unclosed tags still nest
        {"</a></a><a><a>", 1, true},
        // Where TinyXML's reading hides a quote or a comment start from a plain scan.
        {"<?xml?><r>\xE0<x '<a><a><a/></a></a>'</r>", 2, true},
        {"<?xml version=\"><!--\"?><r><a><a><a/></a></a></r>", 2, true},
        {"<r>< '><a><a><a/></a></a>'</r>", 2, true},
    };
    for(const Case& c : cases)
        EXPECT_EQ(XmlShape::measure(c.text, XmlShape::encodingOf(c.text)).depth > c.depth, c.deeper) << c.text;
}

TEST(XmlHelper, RefusesDeepDocumentsBeforeParsing)
{
    std::string error;
    TiXmlDocument shallow;
    EXPECT_TRUE(xml::parse(shallow, mapgen::nested("a", xml::kMaxDepth), error)) << error;

    // Deep enough to overflow the stack if TinyXML saw it.
    for(const int depth : {xml::kMaxDepth + 1, 100000}) {
        TiXmlDocument deep;
        EXPECT_FALSE(xml::parse(deep, mapgen::nested("a", depth), error));
        EXPECT_EQ(error, "elements nest deeper than 256 levels");
        EXPECT_EQ(deep.FirstChildElement(), nullptr);
    }

    TiXmlDocument broken;
    EXPECT_FALSE(xml::parse(broken, "<a></b>", error));
    EXPECT_EQ(error, broken.ErrorDesc());
}

TEST(XmlHelper, RefusesElementsWithManyAttributesBeforeParsing)
{
    const auto element = [](int count, const std::string& head) {
        std::string text = "<?xml?><a" + head;
        for(int i = 0; i < count; ++i)
            text += " a" + std::to_string(i) + "='1'";
        return text + "/>";
    };
    std::string error;
    TiXmlDocument within;
    EXPECT_TRUE(xml::parse(within, element(xml::kMaxAttributes, ""), error)) << error;

    // Many enough to take TinyXML a minute; in the second a lead byte takes the quote that would
    // seem to close the first value, so the rest are attributes only in UTF-8.
    for(const std::string& head : {std::string(), std::string(" x=\"\xE0\" y=\"")}) {
        TiXmlDocument many;
        EXPECT_FALSE(xml::parse(many, element(40000, head), error));
        EXPECT_EQ(error, "an element has more than 1024 attributes");
        EXPECT_EQ(many.FirstChildElement(), nullptr);
    }
}

TEST(XmlHelper, NothingPastTheEndOfTheTextIsParsed)
{
    // A value cut after a UTF-8 lead byte; past the text's end its buffer holds the rest of a
    // valid tag, which TinyXML would read by stepping over the whole character.
    const std::string cut = "<?xml?><a b=\"\xF2";
    std::string text = cut + '\0' + "zz\"/>";
    text.resize(cut.size());
    ASSERT_EQ(std::string(text.data() + text.size() + 1, 5), "zz\"/>");

    TiXmlDocument document;
    std::string error;
    EXPECT_FALSE(xml::parse(document, text, error));
    EXPECT_FALSE(error.empty());
}

TEST(XmlHelper, ReadsIntegerAttributesWithTheirFallbacks)
{
    TiXmlElement element("e");
    element.SetAttribute("n", "-42");
    element.SetAttribute("big", "4294967296");
    element.SetAttribute("word", "abc");
    element.SetAttribute("max", "4294967295");
    EXPECT_EQ(xml::intAttribute(&element, "n"), -42);
    EXPECT_EQ(xml::intAttribute(&element, "word"), 0);
    EXPECT_EQ(xml::intAttribute(&element, "absent", 7), 7);
    EXPECT_EQ(xml::intAttribute(&element, "big"), 0);
    EXPECT_EQ(xml::unsignedAttribute(&element, "n"), 0u);
    EXPECT_EQ(xml::unsignedAttribute(&element, "max"), 4294967295u);
    EXPECT_EQ(xml::unsignedAttribute(&element, "big"), 0u);
    EXPECT_EQ(xml::textAttribute(&element, "absent"), "");
    xml::writeIntAttribute(&element, "w", -5);
    EXPECT_EQ(xml::textAttribute(&element, "w"), "-5");
}

TEST(XmlHelper, DataPathsStayUnderTheDataFolder)
{
    const std::pair<std::string, std::string> cases[] = {
        {"/maps/world-spawns.xml", "data/maps/world-spawns.xml"},
        {"houses.xml", "data/houses.xml"},
        {"/a/..b/c..", "data/a/..b/c.."},
        {"", ""},
        {"/", ""},
        {"../x", ""},
        {"/maps/../../x", ""},
        {"/maps/..", ""},
        {"/..\\..\\evil.xml", ""},
        {"/maps\\spawns.xml", ""},
        {"/x.xml:s", ""},
        {"C:/x.xml", ""},
    };
    for(const auto& [name, path] : cases)
        EXPECT_EQ(xml::dataPath(name), path) << name;
}

TEST(XmlHelper, SaveReplacesTheFileOnlyWhenWholeDocumentIsWritten)
{
    test::TempDir dir;
    const std::string path = dir.write("out.xml", "old");
    TiXmlDocument document;
    document.InsertEndChild(TiXmlElement("root"));

    std::string error;
    ASSERT_TRUE(xml::save(document, path, error)) << error;
    EXPECT_EQ(dir.read("out.xml"), "<root />\n");
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));

    // A directory where the temporary file goes: the save fails and the file stays.
    dir.write("out.xml", "old");
    dir.makeDir("out.xml.tmp");
    EXPECT_FALSE(xml::save(document, path, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(dir.read("out.xml"), "old");

    EXPECT_FALSE(xml::save(document, dir.file("missing/out.xml"), error));
}

} // namespace
