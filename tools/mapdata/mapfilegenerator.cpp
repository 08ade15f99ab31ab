/*
 * Builds QZBM and QZCM map files for tests. For QZBM, small functions each return a node with its
 * kind, data and children; callers nest them from the inside out, and buildQzbm puts them under a
 * root for itemsgen::writeNode to turn into bytes. QZCM is a flat format, so buildQzcm appends its
 * header and tiles directly, low byte first. Values are not checked, which lets callers make odd
 * files on purpose.
 */
#include <tools/mapdata/mapfilegenerator.h>

namespace mapgen {

namespace {

void appendU16(std::string& out, uint16_t value)
{
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8);
}

void appendU32(std::string& out, uint32_t value)
{
    appendU16(out, static_cast<uint16_t>(value));
    appendU16(out, static_cast<uint16_t>(value >> 16));
}

// The length takes two bytes, so a text must stay within 65535 bytes for its prefix to be right.
void appendText(std::string& out, const std::string& text)
{
    appendU16(out, static_cast<uint16_t>(text.size()));
    out += text;
}

Node node(uint8_t kind, Payload data, std::vector<Node> children)
{
    Node result;
    result.kind = kind;
    result.data = std::move(data);
    result.children = std::move(children);
    return result;
}

} // namespace

Node mapData(const std::vector<std::pair<uint8_t, std::string>>& attributes, std::vector<Node> children)
{
    Payload data;
    // Attributes are written in the order given, and a repeated code is written again.
    for(const auto& [code, text] : attributes)
        data.u8(code).text(text);
    return node(2, data, std::move(children));
}

Node tileArea(uint16_t x, uint16_t y, uint8_t floor, std::vector<Node> tiles)
{
    return node(4, Payload().u16(x).u16(y).u8(floor), std::move(tiles));
}

Node tile(uint8_t dx, uint8_t dy, const Payload& attributes, std::vector<Node> items)
{
    Payload data = Payload().u8(dx).u8(dy);
    // The caller's attributes are copied as raw bytes after the two offsets, so they must already
    // be encoded.
    data.bytes.insert(data.bytes.end(), attributes.bytes.begin(), attributes.bytes.end());
    return node(5, data, std::move(items));
}

Node houseTile(uint8_t dx, uint8_t dy, uint32_t houseId, const Payload& attributes, std::vector<Node> items)
{
    // The house id stands between the offsets and the attributes; otherwise the layout is that of
    // tile.
    Payload data = Payload().u8(dx).u8(dy).u32(houseId);
    data.bytes.insert(data.bytes.end(), attributes.bytes.begin(), attributes.bytes.end());
    return node(14, data, std::move(items));
}

Node item(uint16_t serverId, const Payload& attributes, std::vector<Node> contents)
{
    Payload data = attributes;
    // A container states its number of direct contents after the caller's attributes: two items
    // add code 23 and a 32-bit 2. An empty one gets no such attribute.
    if(!contents.empty())
        data.u8(23).u32(static_cast<uint32_t>(contents.size()));
    return itemsgen::itemRecord(serverId, data, std::move(contents));
}

Node towns(std::vector<Node> list)
{
    return node(12, Payload(), std::move(list));
}

Node town(uint32_t id, const std::string& name, uint16_t x, uint16_t y, uint8_t floor)
{
    return node(13, Payload().u32(id).text(name).u16(x).u16(y).u8(floor), {});
}

Node waypoints(std::vector<Node> list)
{
    return node(15, Payload(), std::move(list));
}

Node waypoint(const std::string& name, uint16_t x, uint16_t y, uint8_t floor)
{
    return node(16, Payload().text(name).u16(x).u16(y).u8(floor), {});
}

std::string buildQzbm(const QzbmHeader& header, std::vector<Node> rootChildren)
{
    const Payload data =
        Payload().u32(header.version).u16(header.width).u16(header.height).u32(header.itemMajor).u32(header.itemMinor);
    // The identifier stands in front of the node tree as plain bytes, outside what writeNode
    // handles.
    return header.identifier + itemsgen::writeNode(node(0, data, std::move(rootChildren)));
}

std::string buildQzcm(const QzcmFile& file)
{
    std::string header = file.magic;
    // Everything after the data start field is collected here first, because the field's value
    // depends on its size.
    std::string rest;
    appendU16(rest, file.version);
    appendU32(rest, 0);
    appendText(rest, "QZCM 1.0");
    appendU32(rest, file.datSignature);
    appendU16(rest, file.clientVersion);
    appendText(rest, file.world);
    // Counted from the file's first byte, with 2 for the field itself. A four-byte magic, a world
    // name of 5 bytes and no gap give 4 + 2 + 29 = 35.
    const size_t dataStart = header.size() + 2 + rest.size() + file.gap.size();
    appendU16(header, static_cast<uint16_t>(dataStart));
    std::string out = header + rest + file.gap;
    for(const QzcmTile& tile : file.tiles) {
        appendU16(out, tile.x);
        appendU16(out, tile.y);
        out += static_cast<char>(tile.floor);
        for(const auto& [id, count] : tile.items) {
            appendU16(out, id);
            out += static_cast<char>(count);
        }
        // Ends the tile's item list, so 0xFFFF cannot be used as an item id. A tile without items
        // takes 7 bytes: 5 for its position and these 2.
        appendU16(out, 0xFFFF);
    }
    // The end record has the shape of a tile position with all bits set and no item list. Leaving
    // it out makes the file stop after the last tile.
    if(file.endRecord) {
        appendU16(out, 0xFFFF);
        appendU16(out, 0xFFFF);
        out += static_cast<char>(0xFF);
    }
    return out;
}

} // namespace mapgen
