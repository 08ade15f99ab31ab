/*
 * Checks the nesting depth and attribute count that XmlShape measures on raw text against fixed
 * numbers and against the tree TinyXML builds from the same text. The cases lean on places where
 * the encoding or a malformed node changes what counts as a tag. A second test covers the encoding
 * detection that the measurement depends on.
 */
#include <gtest/gtest.h>

#include <client/map/xmlshape.h>
#include <tests/map/parsedxmlshape.h>

namespace {

TEST(XmlShape, CountsWhatTinyXmlParses)
{
    struct Case
    {
        const char* name;
        std::string text;
        // Levels below the root: a lone root has depth 0, and r, a, x gives 2.
        int depth;
        int attributes;
    };
    const std::string utf8 = "<?xml version=\"1.0\"?>";
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // The byte 0xE0 opens a three-byte character. In the quote case it swallows the quote and the
    // space, so the value of a ends at the quote after b=, and a, c, d and e make four attributes.
    // The declaration's own attributes are not counted.
    const Case cases[] = {
        {"plain", "<r><a b='1' c=\"2\" d=3/><a><x/></a></r>", 2, 3},
        {"latin-1 value", latin1 + "<r n=\"Jos\xE9\" m=\"x\"><a/></r>", 1, 2},
        {"utf-8 value", utf8 + "<r n=\"Jos\xC3\xA9\" m=\"x\"><a/></r>", 1, 2},
        // In UTF-8 a lead byte takes the bytes after it whole: a quote...
        {"lead byte takes a quote", utf8 + "<r a=\"\xE0\" b=\" c='1' d='2' e='3'/>", 0, 4},
        // ... or the '<' of what would be a tag, whose quote then opens nothing.
        {"lead byte takes a tag", utf8 + "<r>\xE0<x '<a><a><a/></a></a>'</r>", 3, 0},
        {"declaration value holds '>'", "<?xml version=\"><!--\"?><r><a><a><a/></a></a></r>", 3, 0},
        {"unknown node ends at '>'", "<r>< '><a><a><a/></a></a>'</r>", 3, 0},
        {"byte-order mark", "\xEF\xBB\xBF<r>\xE0<x '<a/>'</r>", 1, 0},
        {"comment and CDATA", "<r><!-- <a><a> --><![CDATA[<a><a>]]><b c='>'/></r>", 1, 1},
    };
    for(const Case& c : cases) {
        const TiXmlEncoding encoding = XmlShape::encodingOf(c.text);
        const XmlShape shape = XmlShape::measure(c.text, encoding);
        EXPECT_EQ(shape.depth, c.depth) << c.name;
        EXPECT_EQ(shape.attributes, c.attributes) << c.name;

        TiXmlDocument document;
        // The parser gets the encoding used for the measurement, since the two would otherwise
        // split the bytes differently.
        document.Parse(c.text.c_str(), nullptr, encoding);
        // A failed parse may leave a partial tree, which would be no measure to compare with.
        ASSERT_FALSE(document.Error()) << c.name << ": " << document.ErrorDesc();
        const XmlShape parsed = test::parsedShape(document);
        EXPECT_EQ(parsed.depth, shape.depth) << c.name;
        EXPECT_EQ(parsed.attributes, shape.attributes) << c.name;
    }
}

TEST(XmlShape, TakesTheEncodingTinyXmlWouldDetect)
{
    // No declaration means legacy, a declaration without an encoding means UTF-8, and a byte-order
    // mark wins over the encoding the declaration names.
    const std::pair<std::string, TiXmlEncoding> cases[] = {
        {"<r/>", TIXML_ENCODING_LEGACY},
        {"<?xml?><r/>", TIXML_ENCODING_UTF8},
        {"  <?XML version='1.0' encoding='utf-8'?><r/>", TIXML_ENCODING_UTF8},
        {"<?xml encoding=\"UTF8\"?><r/>", TIXML_ENCODING_UTF8},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><r/>", TIXML_ENCODING_LEGACY},
        {"<!-- first --><?xml encoding='latin1'?><r/>", TIXML_ENCODING_LEGACY},
        {"<!-- first --><?xml?><r/>", TIXML_ENCODING_UTF8},
        {"\xEF\xBB\xBF<?xml encoding='ISO-8859-1'?><r/>", TIXML_ENCODING_UTF8},
        // A declaration after the root changes nothing the loaders read.
        {"<r/><?xml?>", TIXML_ENCODING_LEGACY},
    };
    for(const auto& [text, encoding] : cases)
        EXPECT_EQ(XmlShape::encodingOf(text), encoding) << text;
}

} // namespace
