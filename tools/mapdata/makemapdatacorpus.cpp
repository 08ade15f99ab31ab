// Writes the seed corpora of the map data fuzz targets into a directory: <dir>/creature_xml,
// <dir>/monsters_xml, <dir>/spawns_xml, <dir>/houses_xml, <dir>/qzbm and <dir>/qzcm. Map files
// name the item types of the fuzz targets' fixtures (server ids 0x10FD to 0x1101, client ids
// 100 to 104).
#include <tools/mapdata/mapfilegenerator.h>
#include <tools/mapdata/xmlgenerator.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

// Existing folders are accepted, so each seed can name its folder without any set-up. A second
// seed with the same name in a folder replaces the first.
void writeSeed(const std::filesystem::path& dir, const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
}

void writeMapFileSeeds(const std::filesystem::path& root)
{
    using itemsgen::Payload;
    const std::filesystem::path qzbm = root / "qzbm";
    // Here and in the nodes below many values contain a byte from 0xFD to 0xFF, such as the area's
    // x 0x01FD and the house id 0xFDFEFF, so those bytes turn up inside the data of nodes.
    const Payload flags = Payload().u8(3).u32(1 | 4 | 8).u8(9).u16(0x10FD);
    // The first tile holds a plain item and a container chain three deep, 0x10FF around 0x1100
    // around 0x1101. mapgen::item adds a count of 1 to each of the two outer ones.
    const std::vector<mapgen::Node> children = {
        mapgen::tileArea(0x01FD, 0xFE00, 7,
                         {mapgen::tile(0xFD, 0xFF, flags,
                                       {mapgen::item(0x10FE, Payload().u8(15).u8(3)),
                                        mapgen::item(0x10FF, {}, {mapgen::item(0x1100, {}, {mapgen::item(0x1101)})})}),
                          mapgen::houseTile(1, 1, 0xFDFEFF, {}, {mapgen::item(0x1101), mapgen::item(0x10FE)})}),
        mapgen::towns({mapgen::town(1, "Harbour", 100, 100, 7)}),
        mapgen::waypoints({mapgen::waypoint("temple", 100, 100, 7)})};
    const std::string map =
        mapgen::buildQzbm({}, {mapgen::mapData({{1, "seed"}, {11, "s.xml"}, {13, "h.xml"}}, children)});
    writeSeed(qzbm, "map", map);
    // Cutting at half the size leaves a valid beginning with no proper end.
    writeSeed(qzbm, "truncated", map.substr(0, map.size() / 2));
    mapgen::QzbmHeader old;
    old.version = 1;
    // The same areas, towns and waypoints as in the first map, but under a version 1 header and
    // without map attributes.
    writeSeed(qzbm, "version1_waypoints", mapgen::buildQzbm(old, {mapgen::mapData({}, children)}));

    const std::filesystem::path qzcm = root / "qzcm";
    mapgen::QzcmFile file;
    // Ids 0 and 999 lie outside the fixtures' client ids. The second tile shares its x of 0xFFFF
    // with the end record but differs in y, so x alone does not mark the end. The third has no
    // items and is written as a position and the list's terminator.
    file.tiles = {{100, 100, 7, {{100, 1}, {101, 0xFD}, {0, 1}, {999, 2}}}, {0xFFFF, 1, 7, {{102, 1}}}, {5, 5, 7, {}}};
    writeSeed(qzcm, "map", mapgen::buildQzcm(file));
    // The changes to file add up from here: the seed without an end record keeps this gap, and the
    // one with the wrong magic has the gap and lacks the end record too.
    file.gap = "\xFE\xFF";
    writeSeed(qzcm, "gap", mapgen::buildQzcm(file));
    file.endRecord = false;
    writeSeed(qzcm, "no_end", mapgen::buildQzcm(file));
    file.magic = "QZBM";
    writeSeed(qzcm, "bad_magic", mapgen::buildQzcm(file));
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument is needed, as everything is written below that folder.
    if(argc != 2) {
        std::cerr << "usage: make_mapdata_corpus <dir>\n";
        return 1;
    }
    const std::filesystem::path root(argv[1]);
    using mapgen::creatureFile;

    const std::filesystem::path creatures = root / "creature_xml";
    writeSeed(creatures, "monster",
              creatureFile("monster", " rat KING", {{"type", "21"}, {"head", "3"}, {"addons", "1"}}));
    // Type 0 together with a typeex value, unlike the monster above, which has a non-zero type and
    // no typeex.
    writeSeed(creatures, "item_look", creatureFile("npc", "Chest", {{"type", "0"}, {"typeex", "1740"}}));
    writeSeed(creatures, "no_look", creatureFile("monster", "Ghost", {}));
    // The attributes are ordinary; only the root's name differs from the monster and npc used
    // above.
    writeSeed(creatures, "bad_root", creatureFile("creature", "x", {{"type", "1"}}));
    writeSeed(creatures, "deep", mapgen::nested("monster", 300));

    const std::filesystem::path lists = root / "monsters_xml";
    writeSeed(lists, "list", mapgen::monstersList({"rat", "rat.xml", ""}));
    // Written by hand because the list generator supplies its own root. The entry also has a file
    // but no name.
    writeSeed(lists, "bad_root", "<creatures><monster file=\"rat\"/></creatures>");

    const std::filesystem::path spawns = root / "spawns_xml";
    mapgen::SpawnArea area{100, 100, 7, 3, {}};
    area.creatures.push_back({"monster", {{"name", "rat"}, {"x", "-3"}, {"y", "3"}, {"z", "7"}, {"spawntime", "60"}}});
    // Leaves out y, z and spawntime, which the monster before it has, and adds a direction.
    area.creatures.push_back({"npc", {{"name", "rat"}, {"direction", "3"}, {"x", "4"}}});
    // The second area has a negative value and no creatures, so one file covers a filled and an
    // empty area.
    writeSeed(spawns, "spawns", mapgen::spawnsFile({area, {5, 5, 7, -1, {}}}));
    // Here the wrong element sits inside a spawn, while in the next seed it takes the spawn's own
    // place.
    writeSeed(spawns, "bad_child", "<spawns><spawn centerx=\"1\"><item/></spawn></spawns>");
    writeSeed(spawns, "bad_node", "<spawns><area/></spawns>");

    const std::filesystem::path houses = root / "houses_xml";
    // The first house carries the full set of attributes and the second an id alone, which shows a
    // reader what happens when the rest are absent.
    writeSeed(houses, "houses",
              mapgen::housesFile({{{"name", "Villa"},
                                   {"houseid", "7"},
                                   {"entryx", "100"},
                                   {"entryy", "200"},
                                   {"entryz", "7"},
                                   {"rent", "500"},
                                   {"townid", "1"},
                                   {"size", "20"},
                                   {"guildhall", "1"}},
                                  {{"houseid", "8"}}}));
    writeSeed(houses, "bad_child", "<houses><home houseid=\"1\"/></houses>");
    writeSeed(houses, "bad_root", "<house houseid=\"1\"/>");
    // Pairs each folder with the root and entry tags its format uses. The same set of reader traps
    // is then written four times, each worded for one format; the separate folders keep equal
    // names apart.
    const std::pair<std::filesystem::path, std::pair<std::string, std::string>> readers[] = {
        {creatures, {"monster", "look"}},
        {lists, {"monsters", "monster"}},
        {spawns, {"spawns", "spawn"}},
        {houses, {"houses", "house"}},
    };
    for(const auto& [dir, tags] : readers) {
        for(const auto& [name, text] : itemsgen::xmlReaderTraps(tags.first, tags.second))
            writeSeed(dir, name, text);
    }
    // The two binary formats come last and get no XML traps.
    writeMapFileSeeds(root);
    return 0;
}
