// Writes the seed corpora of the XML fuzz targets into a directory: <dir>/creature_xml,
// <dir>/monsters_xml, <dir>/spawns_xml and <dir>/houses_xml.
#include <tools/mapdata/xmlgenerator.h>

#include <filesystem>
#include <fstream>
#include <iostream>

namespace {

void writeSeed(const std::filesystem::path& dir, const std::string& name, const std::string& text)
{
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary) << text;
}

} // namespace

int main(int argc, char** argv)
{
    if(argc != 2) {
        std::cerr << "usage: make_mapdata_corpus <dir>\n";
        return 1;
    }
    const std::filesystem::path root(argv[1]);
    using mapgen::creatureFile;

    const std::filesystem::path creatures = root / "creature_xml";
    writeSeed(creatures, "monster",
              creatureFile("monster", " rat KING", {{"type", "21"}, {"head", "3"}, {"addons", "1"}}));
    writeSeed(creatures, "item_look", creatureFile("npc", "Chest", {{"type", "0"}, {"typeex", "1740"}}));
    writeSeed(creatures, "no_look", creatureFile("monster", "Ghost", {}));
    writeSeed(creatures, "bad_root", creatureFile("creature", "x", {{"type", "1"}}));
    writeSeed(creatures, "deep", mapgen::nested("monster", 300));

    const std::filesystem::path lists = root / "monsters_xml";
    writeSeed(lists, "list", mapgen::monstersList({"rat", "rat.xml", ""}));
    writeSeed(lists, "bad_root", "<creatures><monster file=\"rat\"/></creatures>");

    const std::filesystem::path spawns = root / "spawns_xml";
    mapgen::SpawnArea area{100, 100, 7, 3, {}};
    area.creatures.push_back({"monster", {{"name", "rat"}, {"x", "-3"}, {"y", "3"}, {"z", "7"}, {"spawntime", "60"}}});
    area.creatures.push_back({"npc", {{"name", "rat"}, {"direction", "3"}, {"x", "4"}}});
    writeSeed(spawns, "spawns", mapgen::spawnsFile({area, {5, 5, 7, -1, {}}}));
    writeSeed(spawns, "bad_child", "<spawns><spawn centerx=\"1\"><item/></spawn></spawns>");
    writeSeed(spawns, "bad_node", "<spawns><area/></spawns>");

    const std::filesystem::path houses = root / "houses_xml";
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
    return 0;
}
