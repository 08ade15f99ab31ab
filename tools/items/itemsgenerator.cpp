/*
 * Builds node files and XML text from plain descriptions. Payload gathers raw bytes, and escaping
 * happens only when appendNode writes a node, so lengths inside a payload count unescaped bytes.
 * buildQzb hangs one child node per item under a root and puts the identifier in front of the
 * tree, while itemRecord returns a node that the caller nests and passes to writeNode. The XML
 * functions work on strings alone and share nothing with the nodes.
 */
#include <tools/items/itemsgenerator.h>

namespace itemsgen {

Payload& Payload::u8(uint8_t v)
{
    bytes.push_back(v);
    return *this;
}

Payload& Payload::u16(uint16_t v)
{
    return u8(v & 0xFF).u8(v >> 8);
}

Payload& Payload::u32(uint32_t v)
{
    return u16(v & 0xFFFF).u16(v >> 16);
}

Payload& Payload::text(const std::string& t)
{
    // The length has 16 bits while all the bytes are appended, so the text must be shorter than
    // 65536 bytes.
    u16(static_cast<uint16_t>(t.size()));
    return raw(t);
}

Payload& Payload::raw(const std::string& t)
{
    for(char c : t)
        u8(static_cast<uint8_t>(c));
    return *this;
}

namespace {

// Writes a node depth first: FE, the kind, the escaped data, the children, then FF. The kind is
// not escaped, so it must stay below FD to be told from a marker.
void appendNode(std::string& out, const Node& node)
{
    out.push_back(static_cast<char>(0xFE));
    out.push_back(static_cast<char>(node.kind));
    for(uint8_t b : node.data.bytes) {
        // FD, FE and FF mark structure, so each gets an FD in front when it occurs as data: the
        // bytes FD 00 become FD FD 00.
        if(b >= 0xFD)
            out.push_back(static_cast<char>(0xFD));
        out.push_back(static_cast<char>(b));
    }
    for(const Node& child : node.children)
        appendNode(out, child);
    // Affects this node's own end marker only; its children are closed by their own setting.
    if(node.closed)
        out.push_back(static_cast<char>(0xFF));
}

} // namespace

std::string writeNode(const Node& node)
{
    std::string out;
    appendNode(out, node);
    return out;
}

ItemTypeNode& ItemTypeNode::serverId(uint16_t id)
{
    // An attribute is a code, a 16-bit length and that many bytes: id 100 gives 10 02 00 64 00 in
    // hex.
    attributes.u8(16).u16(2).u16(id);
    return *this;
}

ItemTypeNode& ItemTypeNode::clientId(uint16_t id)
{
    attributes.u8(17).u16(2).u16(id);
    return *this;
}

ItemTypeNode& ItemTypeNode::name(const std::string& name)
{
    attributes.u8(18).text(name);
    return *this;
}

ItemTypeNode& ItemTypeNode::writable()
{
    // A length of zero, since the code alone carries the information.
    attributes.u8(29).u16(0);
    return *this;
}

ItemTypeNode& ItemTypeNode::other(uint8_t code, const std::string& payload)
{
    attributes.u8(code).text(payload);
    return *this;
}

std::string buildQzb(const QzbFile& file)
{
    Node root;
    root.data.u32(file.rootFlags).u8(file.rootAttribute);
    if(file.rootAttribute == 1) {
        // versionSize is written as given, not computed. Its default of 140 matches what follows:
        // three 32-bit numbers and 128 filler bytes.
        root.data.u16(file.versionSize).u32(file.major).u32(file.minor).u32(0);
        root.data.raw(std::string(128, 'd'));
    }
    for(const ItemTypeNode& item : file.items) {
        Node node;
        node.kind = item.group;
        node.data.u32(item.flags);
        // Copied without a length, as the attributes already carry their own.
        node.data.bytes.insert(node.data.bytes.end(), item.attributes.bytes.begin(), item.attributes.bytes.end());
        root.children.push_back(node);
    }
    Payload identifier;
    identifier.u32(file.identifier);
    // The identifier stands outside the tree and is therefore not escaped.
    return std::string(identifier.bytes.begin(), identifier.bytes.end()) + writeNode(root);
}

namespace {

// Enough for text inside double quotes, the only place it is used; '>' and the single quote pass
// through unchanged.
std::string escapeXml(const std::string& text)
{
    std::string out;
    for(char c : text) {
        switch(c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c; break;
        }
    }
    return out;
}

} // namespace

std::string buildItemsXml(const std::vector<XmlItem>& items, const std::string& root)
{
    std::string out = "<?xml version=\"1.0\"?>\n<" + root + ">\n";
    for(const XmlItem& item : items) {
        out += "  <item";
        // Only values are escaped. Attribute names go out as given, as does the root tag.
        for(const auto& [name, value] : item.attributes)
            out += " " + name + "=\"" + escapeXml(value) + "\"";
        out += ">\n";
        for(const auto& [key, value] : item.keys)
            out += "    <attribute key=\"" + escapeXml(key) + "\" value=\"" + escapeXml(value) + "\"/>\n";
        out += "  </item>\n";
    }
    return out + "</" + root + ">\n";
}

Node itemRecord(uint16_t serverId, const Payload& attributes, std::vector<Node> children)
{
    Node node;
    node.kind = 6;
    node.data.u16(serverId);
    node.data.bytes.insert(node.data.bytes.end(), attributes.bytes.begin(), attributes.bytes.end());
    node.children = std::move(children);
    return node;
}

std::vector<std::pair<std::string, std::string>> xmlReaderTraps(const std::string& root, const std::string& child)
{
    // E0 announces a three-byte character, so a reader trusting it takes \"<x\" as well. The quote
    // is then plain text, and the nested tags after it count.
    std::string takenTag = "<?xml?><" + root + ">\xE0<x '";
    for(int i = 0; i < 300; ++i)
        takenTag += "<" + child + ">";
    std::string manyAttributes = "<" + root + "><" + child;
    for(int i = 0; i < 1025; ++i)
        manyAttributes += " a=1";
    manyAttributes += "/></" + root + ">";
    return {
        {"utf8_cut_value", "<?xml?><" + root + "><" + child + " name=\"\xF2"},
        {"utf8_cut_text", "<?xml><" + root + ">\xE0"},
        {"utf8_taken_quote",
         "<?xml version=\"1.0\"?><" + root + "><" + child + " name=\"\xE0\" x=\" y=\"1\" z=\"2\"/></" + root + ">"},
        {"utf8_taken_tag", takenTag},
        {"many_attributes", manyAttributes},
    };
}

} // namespace itemsgen
