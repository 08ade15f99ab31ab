// Any text through the loaders' parse: the scan before it must count at least the nesting and
// the attributes of one element of the tree TinyXML built, or a crafted file could pass the
// bounds and exhaust the stack or take minutes. A document that fails keeps what TinyXML built
// before the failure, which counts too.
#include <client/map/xmlhelper.h>
#include <client/map/xmlshape.h>
#include <tests/map/parsedxmlshape.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const XmlShape scanned = XmlShape::measure(text, XmlShape::encodingOf(text));
    TiXmlDocument document;
    std::string error;
    xml::parse(document, text, error);
    const XmlShape parsed = test::parsedShape(document);
    if(parsed.depth > scanned.depth || parsed.attributes > scanned.attributes)
        std::abort();
    return 0;
}
