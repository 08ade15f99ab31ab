#pragma once

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include <client/map/creaturemanager.h>
#include <client/map/housemanager.h>
#include <client/map/spawn.h>
#include <client/map/townmanager.h>
#include <tests/map/mapfixture.h>
#include <tools/items/itemsgenerator.h>

namespace test {

// Item types of the map file tests: server ids with escape bytes in them, over the map tests'
// appearances.
enum ServerId : uint16 {
    GroundItem = 0x10FD, // Ground
    CommonItem = 0x10FE, // Common, moveable
    HeavyItem = 0x10FF,  // Heavy, not moveable
    TopItem = 0x11FD,    // Top
};

/// The map tests' appearances with an item-type file over them and empty houses, towns and
/// spawns around the test.
class MapFileTest : public MapTest
{
protected:
    void SetUp() override
    {
        MapTest::SetUp();
        loadItemTypes(3, 57);
    }
    void TearDown() override
    {
        g_map.clean();
        MapTest::TearDown();
    }

    void loadItemTypes(uint32 major, uint32 minor)
    {
        itemsgen::QzbFile qzb;
        qzb.major = major;
        qzb.minor = minor;
        for(const auto& [server, client] :
            {std::pair<uint16, uint16>{GroundItem, Ground}, {CommonItem, Common}, {HeavyItem, Heavy}, {TopItem, Top}})
            qzb.items.push_back(itemsgen::ItemTypeNode().serverId(server).clientId(client));
        m_dir.write("items.qzb", itemsgen::buildQzb(qzb));
        g_things.loadQzb("items.qzb");
        ASSERT_TRUE(g_things.isQzbLoaded());
    }

    static std::string describe(const ItemPtr& item)
    {
        std::string text = std::to_string(item->getServerId()) + "x" + std::to_string(item->getCountOrSubType());
        if(item->getActionId())
            text += " aid " + std::to_string(item->getActionId());
        const ItemVector contents = item->getContainerItems();
        if(!contents.empty()) {
            text += " {";
            for(const ItemPtr& inner : contents)
                text += (inner ? describe(inner) : std::string("null")) + ";";
            text += "}";
        }
        return text;
    }

    // Every tile of the map as "x y z flags house: items", sorted.
    static std::vector<std::string> tiles()
    {
        std::vector<std::string> all;
        for(const TilePtr& tile : g_map.getTiles()) {
            std::string line = text(tile->getPosition()) + " f" + std::to_string(tile->getFlags()) + " h" +
                               std::to_string(tile->getHouseId()) + ":";
            for(const ThingPtr& thing : tile->getThings())
                line += " " + (thing->isItem() ? describe(thing->static_self_cast<Item>()) : std::string("creature"));
            all.push_back(line);
        }
        std::sort(all.begin(), all.end());
        return all;
    }
};

} // namespace test
