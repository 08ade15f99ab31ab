#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <client/game/protocolgame.h>
#include <client/game/protocolgameluafunctions.h>
#include <client/map/map.h>
#include <client/map/minimap.h>
#include <client/map/tileluafunctions.h>
#include <client/objects/localplayer.h>
#include <client/objects/thingtypemanager.h>
#include <tests/game/gamefixture.h>
#include <tests/game/wirebuilder.h>
#include <tests/support/resourcedirtest.h>
#include <tests/support/stdoutcapture.h>
#include <framework/net/netluafunctions.h>
#include <tools/dat/datgenerator.h>

namespace gametest {

/// The client ids of the things on a tile, bottom first ("-" for a creature); "none" for no
/// tile or an empty stack.
inline std::string tileIds(const Position& position)
{
    const TilePtr& tile = g_map.getTile(position);
    if(!tile || tile->isEmpty())
        return "none";
    std::string ids;
    for(const ThingPtr& thing : tile->getThings())
        ids += (ids.empty() ? "" : " ") + (thing->isCreature() ? std::string("-") : std::to_string(thing->getId()));
    return ids;
}

/// The appearances of the world tests. Items: 100 ground, 101 stackable, 102 fluid
/// container, 103 splash, 104 three phases, 105 to 120 plain; creature look types 1 to 300;
/// effects 1 to 40; missiles 1 to 20.
struct WorldAppearances
{
    static constexpr int kGround = 100;
    static constexpr int kStackable = 101;
    static constexpr int kFluid = 102;
    static constexpr int kSplash = 103;
    static constexpr int kAnimated = 104;
    static constexpr int kPlain = 105;
    static constexpr int kItems = 120;
    static constexpr int kLookTypes = 300;
    static constexpr int kEffects = 40;
    static constexpr int kMissiles = 20;

    /// Writes the dat file into the directory (a search path of g_resources) and loads it.
    static bool load(test::TempDir& dir)
    {
        datgen::DatFile file;
        file.counts[0] = kItems;
        file.counts[1] = kLookTypes;
        file.counts[2] = kEffects;
        file.counts[3] = kMissiles;
        file.at(0, kGround).u16(0, 150);
        file.at(0, kStackable).flag(5);
        file.at(0, kFluid).flag(10);
        file.at(0, kSplash).flag(11);
        file.at(0, kAnimated).group().phases = 3;
        const datgen::Layout layout;
        dir.write("things.dat", datgen::build(file, layout));
        g_game.setClientVersion(layout.clientVersion);
        g_game.setFeature(Qzc::WideSpriteIds, layout.wideSpriteIds);
        g_game.setFeature(Qzc::AnimatorBlocks, layout.animatorBlocks);
        g_game.setFeature(Qzc::CreatureFrameGroups, layout.creatureFrameGroups);
        return g_things.loadDat("things.dat");
    }
};

/// A protocol over the world appearances, the real g_map and a recording Lua g_game. Client
/// version 1000 with every optional field of the readers off; the local player (id 0, named
/// "Hero") is known to g_game; the protocol is paired. The handlers run through parseMessage.
class ProtocolReaderTest : public test::ResourceDirTest, public WorldAppearances
{
protected:
    void SetUp() override
    {
        ResourceDirTest::SetUp();
        m_lua.SetUp();
        registerTileLuaFunctions();
        registerNetLuaFunctions();
        registerProtocolGameLuaFunctions();
        test::runLua(R"lua(
            for _, name in ipairs({'onMapKnown', 'onMapDescription', 'onMapChangeAwareRange'}) do
                g_game[name] = function(...)
                    local parts = {}
                    for i = 1, select('#', ...) do parts[i] = tostring((select(i, ...))) end
                    events[#events + 1] = name .. '(' .. table.concat(parts, ',') .. ')'
                end
            end
        )lua");
        ASSERT_TRUE(WorldAppearances::load(m_dir)) << m_out.text();
        useVersion(1000);
        m_player = LocalPlayerPtr(new LocalPlayer);
        m_player->setName("Hero");
        g_game.setLocalPlayer(m_player);
        m_protocol = ProtocolGamePtr(new ProtocolGame);
        parse(Wire().u8(57).u8(2));
        g_map.setAwareRange(Map::kDefaultAwareRange);
    }
    void TearDown() override
    {
        for(int i = 0; i < 3; ++i)
            g_dispatcher.poll();
        g_map.clean();
        // The tiles the messages placed are remembered there too; a later path search reads them.
        g_minimap.clean();
        g_map.setCentralPosition(Position());
        m_protocol = nullptr;
        m_player = nullptr;
        for(int i = 0; i < 3; ++i)
            g_dispatcher.poll();
        m_lua.TearDown();
        ResourceDirTest::TearDown();
    }

    // The version with the readers' optional fields off, then these on. The pending-game step
    // stays on, so that no message starts the game.
    static void useVersion(int version, std::initializer_list<Qzc::GameFeature> features = {})
    {
        g_game.setClientVersion(version);
        g_game.setFeature(Qzc::PendingGameStep, true);
        for(Qzc::GameFeature feature :
            {Qzc::Mounts, Qzc::TileLeadingValue, Qzc::CreatureTypeByte, Qzc::AnimatedItemByte, Qzc::WideEffectId,
             Qzc::ExplicitMovePosition, Qzc::MarkBytes, Qzc::WideLookType, Qzc::OutfitAddons, Qzc::CreatureExtraByte,
             Qzc::CapitalisedNames})
            g_game.setFeature(feature, false);
        for(Qzc::GameFeature feature : features)
            g_game.setFeature(feature, true);
    }

    // The g_game events so far, space-separated, and forgets them (after running what the
    // dispatcher holds, as the frame loop would).
    static std::string events()
    {
        for(int i = 0; i < 3; ++i)
            g_dispatcher.poll();
        return LuaFixture::events();
    }

    // The errors logged so far, each as "text @caller", and forgets them.
    std::vector<std::string> errors()
    {
        std::vector<std::string> shown;
        for(std::string line : m_out.errors()) {
            line = line.substr(std::string("ERROR: ").size());
            const size_t at = line.find("\nat:\n\t[C++]: ");
            if(at != std::string::npos)
                line = line.substr(0, at) + " @" + line.substr(at + 13);
            while(!line.empty() && line.back() == '\n')
                line.pop_back();
            // No fonts are loaded: the objects' own default font is missing every time.
            if(line.starts_with("font 'verdana-11px-rounded'"))
                continue;
            shown.push_back(line);
        }
        m_out.clear();
        return shown;
    }

    // Runs one message of these records through the dispatcher and answers it, read as far as
    // the dispatcher got.
    InputMessagePtr parse(const Wire& records)
    {
        const InputMessagePtr msg = records.message();
        m_protocol->parseMessage(msg);
        return msg;
    }

    // What is left unread of a message after a handler.
    static int unread(const InputMessagePtr& msg) { return msg->getUnreadSize(); }

    static std::string tileIds(const Position& position) { return gametest::tileIds(position); }

    ProtocolGamePtr m_protocol;
    LocalPlayerPtr m_player;
    test::StdoutCapture m_out;

private:
    struct LuaFixture : GameLuaTest
    {
        using GameLuaTest::events;
        using GameLuaTest::SetUp;
        using GameLuaTest::TearDown;
        void TestBody() override {}
    };
    LuaFixture m_lua;
};

} // namespace gametest
