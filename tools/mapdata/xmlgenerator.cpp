/*
 * Turns element trees into XML text. Each list or creature builder assembles a small XmlNode tree
 * and hands it to toXml, which puts an optional declaration first and lets the recursive write
 * append the elements, parents before children, to one string. Only attribute values are escaped;
 * element and attribute names go out exactly as given. The nested helper skips the tree and joins
 * bare tags itself.
 */
#include <tools/mapdata/xmlgenerator.h>

namespace mapgen {

namespace {

// Replaces the characters that would end or break a double-quoted value; an apostrophe can stay as
// it is inside double quotes. Text that is already escaped is escaped again, so "&lt;" becomes
// "&amp;lt;".
std::string escape(const std::string& text)
{
    std::string out;
    for(const char c : text) {
        switch(c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

void write(const XmlNode& node, std::string& out)
{
    out += "<" + node.name;
    for(const auto& [name, value] : node.attributes)
        out += " " + name + "=\"" + escape(value) + "\"";
    // An element without children closes itself here, so the closing tag below is written just for
    // elements that opened a body.
    if(node.children.empty()) {
        out += " />\n";
        return;
    }
    out += ">\n";
    for(const XmlNode& child : node.children)
        write(child, out);
    out += "</" + node.name + ">\n";
}

} // namespace

std::string toXml(const XmlNode& node, bool declaration)
{
    std::string out = declaration ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    write(node, out);
    return out;
}

std::string creatureFile(const std::string& root, const std::string& name, const Attributes& look)
{
    XmlNode node{root, {{"name", name}}, {}};
    // With an empty look the root has no children and is written as one self-closing element.
    if(!look.empty())
        node.children.push_back({"look", look, {}});
    return toXml(node);
}

std::string monstersList(const std::vector<std::string>& files)
{
    XmlNode root{"monsters", {}, {}};
    for(const std::string& file : files)
        root.children.push_back({"monster", {{"file", file}}, {}});
    return toXml(root);
}

std::string spawnsFile(const std::vector<SpawnArea>& spawns)
{
    XmlNode root{"spawns", {}, {}};
    for(const SpawnArea& area : spawns) {
        XmlNode spawn{"spawn",
                      {{"centerx", std::to_string(area.centerX)},
                       {"centery", std::to_string(area.centerY)},
                       {"centerz", std::to_string(area.centerZ)},
                       {"radius", std::to_string(area.radius)}},
                      {}};
        for(const SpawnCreature& creature : area.creatures)
            spawn.children.push_back({creature.kind, creature.attributes, {}});
        root.children.push_back(spawn);
    }
    return toXml(root);
}

std::string housesFile(const std::vector<Attributes>& houses)
{
    XmlNode root{"houses", {}, {}};
    for(const Attributes& house : houses)
        root.children.push_back({"house", house, {}});
    return toXml(root);
}

std::string nested(const std::string& name, int depth)
{
    std::string out;
    // One level takes the name twice plus five characters for "<>" and "</>": "a" at depth 3 needs
    // 3 * 7 = 21. The depth must not be negative, because the cast would turn it into a huge size.
    out.reserve(static_cast<size_t>(depth) * (name.size() * 2 + 5));
    // Two loops instead of recursion keep the depth independent of the call stack, unlike a tree
    // passed to toXml.
    for(int i = 0; i < depth; ++i)
        out += "<" + name + ">";
    for(int i = 0; i < depth; ++i)
        out += "</" + name + ">";
    return out;
}

} // namespace mapgen
