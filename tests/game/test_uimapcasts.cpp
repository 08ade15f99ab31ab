#include <client/game/abilitystate.h>
#include <client/map/map.h>
#include <client/map/mapwidgetluafunctions.h>
#include <client/map/uimap.h>
#include <client/objects/localplayer.h>
#include <framework/graphics/graphics.h>
#include <framework/ui/uiluafunctions.h>
#include <tests/game/sessionfixture.h>
#include <tests/map/widgets/uimappoint.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>

namespace {

// A map widget of 300 x 200 over an online session of ability session 9, its camera on the
// local player at (100, 100, 7): the casts its points make, as the fake game server reads them.
class UIMapCastTest : public GameSessionTest
{
protected:
    void SetUp() override
    {
        GameSessionTest::SetUp();
        registerUiLuaFunctions();
        registerMapWidgetLuaFunctions();
        g_graphics.setMaxTextureSize(4096);
        login();
        m_clock = std::make_unique<ManualClock>(stdext::millis());
        g_game.processGameStart();
        LocalPlayer* player = static_cast<LocalPlayer*>(g_game.getLocalPlayer().get());
        player->setId(1);
        player->setPosition(Position(100, 100, 7));
        g_map.addCreature(g_game.getLocalPlayer());
        g_game.getLocalPlayer()->onAppear();
        abilityState().session = 9;

        m_map = UIMapPtr(new UIMap);
        m_map->setRect(Rect(0, 0, 300, 200));
        pumpDispatcher();
        m_map->setCameraPosition(Position(100, 100, 7));
    }
    void TearDown() override
    {
        m_map->destroy();
        m_map = nullptr;
        g_map.removeCreatureById(1);
        g_graphics.setMaxTextureSize(-1);
        GameSessionTest::TearDown();
        m_clock = nullptr;
    }

    // A point of the map rect over the position.
    Point pointOver(const Position& pos) { return test::pointOver(m_map, pos).value_or(Point()); }
    // The client's ability messages the server has read, waiting for the count.
    std::vector<std::string> abilityLines(size_t count)
    {
        std::vector<std::string> lines;
        nettest::pumpUntil([&] {
            lines.clear();
            for(const std::string& line : m_server->log())
                if(line.rfind("55 ability 17 ", 0) == 0)
                    lines.push_back(line);
            return lines.size() >= count;
        });
        return lines;
    }

    std::unique_ptr<ManualClock> m_clock;
    UIMapPtr m_map;
};

TEST_F(UIMapCastTest, AGroundCastGoesToTheTileUnderThePoint)
{
    abilityState().slotAbilities[2] = 20;
    abilityState().slotTargetModes[2] = 2;
    EXPECT_TRUE(m_map->castAbility(2, pointOver(Position(103, 98, 7))));
    EXPECT_EQ(abilityLines(1), std::vector<std::string>{"55 ability 17 5 9 1 2 20 103,98,7"});
    EXPECT_FALSE(m_map->castAbility(2, Point(2, 100)));
}

// No frame was drawn, so no creature is under any point: the session gets none and refuses.
TEST_F(UIMapCastTest, ACreatureCastWithoutACreatureUnderThePointIsRefused)
{
    for(int mode : {1, 5}) {
        abilityState().slotAbilities[0] = 20;
        abilityState().slotTargetModes[0] = mode;
        EXPECT_FALSE(m_map->castAbility(0, pointOver(Position(101, 100, 7)))) << mode;
    }
    EXPECT_EQ(abilityState().requestSequence, 0u);
}

} // namespace
