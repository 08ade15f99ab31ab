// Writes the seed corpora of the item-type file, items.xml and item record fuzz targets into
// three directories (see tests/fuzz/fuzz_qzb.cpp, fuzz_itemsxml.cpp and fuzz_item.cpp).
#include <tools/items/itemsgenerator.h>

#include <fstream>
#include <iostream>
#include <string>

namespace {

using itemsgen::ItemTypeNode;
using itemsgen::Payload;

void writeFile(const std::string& path, const std::string& bytes)
{
    // Binary mode keeps newline bytes from being translated on Windows. The directory must already
    // exist, as the stream does not create it.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

void writeQzbSeeds(const std::string& dir)
{
    itemsgen::QzbFile file;
    file.items.push_back(ItemTypeNode().serverId(100).clientId(100).name("first"));
    // Ids chosen to put marker bytes in the data: 0xFD is stored as FD 00 and 0xFEFF as FF FE, so
    // the writer has to escape three bytes.
    file.items.push_back(ItemTypeNode().serverId(0xFD).clientId(0xFEFF).writable().other(40, "x"));
    file.items.push_back(ItemTypeNode().serverId(20050).clientId(101));
    file.items.push_back(ItemTypeNode().serverId(103).clientId(102));
    const std::string bytes = itemsgen::buildQzb(file);
    // The selector byte is built with a count because the literal \"\\0\" would convert to an
    // empty string and the byte would be lost.
    writeFile(dir + "/plain_860", std::string(1, '\0') + bytes);
    writeFile(dir + "/plain_960", std::string(1, '\1') + bytes);
    // The nine bytes cut are both end markers, the client id attribute and the value of the server
    // id. The data thus ends after a code and a length that promises two more bytes.
    writeFile(dir + "/truncated", std::string(1, '\0') + bytes.substr(0, bytes.size() - 9));
    // Any value but 1 makes buildQzb leave out the version block, so the items follow a root of
    // just flags and this byte.
    file.rootAttribute = 0;
    writeFile(dir + "/no_version", std::string(1, '\1') + itemsgen::buildQzb(file));
}

void writeXmlSeeds(const std::string& dir)
{
    writeFile(dir + "/items",
              itemsgen::buildItemsXml({
                  {{{"id", "100-102;105"}, {"name", "stone"}}, {{"Description", "grey"}, {"type", "door"}}},
                  {{{"fromid", "1;10"}, {"toid", "3;11"}}, {{"weapontype", "x"}, {"armor", "1"}}},
                  {{{"id", "20003"}, {"name", "special"}}, {{"charges", "2"}, {"ammotype", "a"}}},
              }));
    // The list starts with a valid number, so a reader meets the bad part only after accepting
    // 100.
    writeFile(dir + "/bad_number", itemsgen::buildItemsXml({{{{"id", "100;x"}}, {}}}));
    // Written by hand because buildItemsXml closes each item it opens; here the root's end tag
    // comes while the item is still open.
    writeFile(dir + "/broken", "<items><item id=\"1\"></items>");
    for(const auto& [name, text] : itemsgen::xmlReaderTraps("items", "item"))
        writeFile(dir + "/" + name, text);
}

void writeItemSeeds(const std::string& dir)
{
    // Unlike the attributes of the item-type file, these have no length after the code; only the
    // text brings its own. A reader must know each code's size, and one wrong size misreads all
    // that follows.
    const Payload full = Payload()
                             .u8(4)
                             .u16(7)
                             .u8(5)
                             .u16(9)
                             .u8(6)
                             .text("text")
                             .u8(8)
                             .u16(100)
                             .u16(0xFFFD)
                             .u8(7)
                             .u8(10)
                             .u16(3)
                             .u8(14)
                             .u8(2)
                             .u8(15)
                             .u8(5)
                             .u8(22)
                             .u16(300)
                             .u8(16)
                             .u32(1)
                             .u8(23)
                             .u32(1);
    itemsgen::Node root;
    // The second record is a child of the first, so it is written after the parent's attributes
    // and before the parent's end marker.
    root.children.push_back(itemsgen::itemRecord(100, full, {itemsgen::itemRecord(101, Payload().u8(15).u8(1))}));
    writeFile(dir + "/full", itemsgen::writeNode(root));
    // Replaces the earlier records, so this seed holds one item. Code 13 is its last data byte and
    // has nothing behind it but the end markers.
    root.children = {itemsgen::itemRecord(100, Payload().u8(4).u16(1).u8(13))};
    writeFile(dir + "/bad_code", itemsgen::writeNode(root));
}

} // namespace

int main(int argc, char** argv)
{
    // The three directories are told apart by order alone, and swapping them would feed a target
    // seeds of the wrong format: only the qzb seeds begin with a selector byte.
    if(argc != 4) {
        std::cerr << "usage: make_items_corpus <qzb dir> <items.xml dir> <item dir>\n";
        return 2;
    }
    writeQzbSeeds(argv[1]);
    writeXmlSeeds(argv[2]);
    writeItemSeeds(argv[3]);
    return 0;
}
