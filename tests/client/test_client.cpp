#include <tests/graphics/gl/shadertest.h>

#include <list>
#include <string>
#include <vector>

#include <client/client.h>
#include <client/game/game.h>
#include <client/map/house.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <client/objects/item.h>
#include <client/objects/monster.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/graphicalapplication.h>
#include <framework/graphics/shadermanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/luarunner.h>

namespace {

std::vector<std::string> s_steps;

void recordStep(const char* step)
{
    s_steps.push_back(step);
}

// The engine's Lua interface as the application registers it, with the client started on it.
class ClientTest : public ShaderGlTest
{
protected:
    void SetUp() override
    {
        ShaderGlTest::SetUp();
        if(IsSkipped() || HasFatalFailure())
            return;
        g_lua.init();
        g_app.registerLuaFunctions();
        s_steps.clear();
        Client::setStepObserver(recordStep);
    }
    void TearDown() override
    {
        Client::setStepObserver(nullptr);
        if(m_started)
            Client::terminate();
        g_lua.closeLuaState();
        ShaderGlTest::TearDown();
    }
    void start()
    {
        Client::init();
        m_started = true;
    }
    void stop()
    {
        Client::terminate();
        m_started = false;
    }

    bool m_started = false;
};

} // namespace

// Registration comes before every singleton's start; the stop runs from the creature types to
// the shaders and leaves a session that is offline and holds no protocol.
TEST_F(ClientTest, StartAndStopRunInTheirOrder)
{
    EXPECT_EQ(test::evalLua("g_game"), "nil");
    start();
    EXPECT_EQ(s_steps, (std::vector<std::string>{"registerLuaFunctions", "g_map.init", "g_minimap.init", "g_game.init",
                                                 "g_shaders.init", "g_things.init"}));
    EXPECT_NE(g_shaders.getDefaultItemShader(), nullptr);
    EXPECT_NE(g_shaders.getDefaultMapShader(), nullptr);
    EXPECT_NE(g_things.getNullThingType(), nullptr);
    EXPECT_EQ(test::evalLua("type(g_game) .. type(UIMapAnchorLayout)"), "tabletable");

    s_steps.clear();
    stop();
    EXPECT_EQ(s_steps, (std::vector<std::string>{"g_creatures.terminate", "g_game.terminate", "g_map.terminate",
                                                 "g_minimap.clean", "g_things.terminate", "g_sprites.terminate",
                                                 "g_shaders.terminate"}));
    EXPECT_EQ(test::evalLua("g_game.isOnline()"), "false");
    EXPECT_EQ(test::evalLua("g_game.getProtocolGame()"), "nil");
    EXPECT_EQ(g_shaders.getDefaultItemShader(), nullptr);
    // The singletons are empty but still answer.
    EXPECT_EQ(test::evalLua("g_map.getSize().width"), "0");
}

// Each create makes a new object of its class and takes nothing from its arguments; the item
// factories follow the binder's rules.
TEST_F(ClientTest, CreateFunctionsMakeNewObjects)
{
    start();
    for(const char* klass :
        {"ProtocolGame", "House", "Spawn", "Town", "CreatureType", "Creature", "ThingType", "Effect", "Missile",
         "StaticText", "UIItem", "UISprite", "UICreature", "UIMap", "UIMinimap", "UIProgressRect"}) {
        test::runLua(std::string("made = {") + klass + ".create(1, 2, 3), " + klass + ".create()}");
        EXPECT_EQ(test::evalLua("made[1]:getClassName()"), klass);
        EXPECT_EQ(test::evalLua("made[1] ~= made[2]"), "true") << klass;
        // Widgets are owned by the UI until destroyed.
        test::runLua("for _, object in ipairs(made) do if object.destroy then object:destroy() end end made = nil");
    }
    EXPECT_EQ(test::evalLua("Town.create():getName()"), "");
    EXPECT_EQ(test::evalLua("Town.create():getPos()"), "nil");
    test::runLua("town = Town.create() town:setPos({x = 10, y = 20, z = 7})");
    EXPECT_EQ(test::evalLua("town:getTemplePos().x .. ' ' .. town:getTemplePos().y"), "10 20");
    EXPECT_EQ(test::evalLua("Creature.create(1, 2, 3):getId()"), "0");

    EXPECT_EQ(test::evalLua("Item.create(100):getClassName()"), "Item");
    EXPECT_NE(
        test::evalLua("select(2, pcall(Item.create, 'ten'))").find("attempt to cast a 'string' lua value to 'int'"),
        std::string::npos);
    EXPECT_EQ(test::evalLua("Item.createQzb(5):getClassName()"), "Item");
}

// Objects go to Lua as their own class, null ones as nil; a list keeps its order and leaves a
// hole where an element is null.
TEST_F(ClientTest, ObjectsAndListsGoToLua)
{
    start();
    const CreaturePtr first(new Creature);
    first->setName("first");
    const CreaturePtr third(new Creature);
    third->setName("third");
    g_lua.bindGlobalFunction("creatureList", [=] { return std::vector<CreaturePtr>{first, nullptr, third}; });
    g_lua.bindGlobalFunction("noCreature", [] { return CreaturePtr(); });
    g_lua.bindGlobalFunction("houseList", [] {
        const HousePtr house(new House);
        house->setName("cottage");
        return std::list<HousePtr>{nullptr, house};
    });
    g_lua.bindGlobalFunction("monster", [] { return MonsterPtr(new Monster); });

    EXPECT_EQ(test::evalLua("creatureList()[1]:getName() .. ' ' .. creatureList()[3]:getName()"), "first third");
    EXPECT_EQ(test::evalLua("creatureList()[2]"), "nil");
    EXPECT_EQ(test::evalLua("noCreature()"), "nil");
    EXPECT_EQ(test::evalLua("houseList()[1] == nil and houseList()[2]:getName()"), "cottage");

    // Virtual names run the object's own class; a monster reaches the names of its bases.
    EXPECT_EQ(test::evalLua("Thing.isItem(Item.create(100))"), "true");
    EXPECT_EQ(test::evalLua("Thing.isItem(Creature.create())"), "false");
    EXPECT_EQ(test::evalLua("monster():getClassName()"), "Monster");
    EXPECT_EQ(test::evalLua("monster():isMonster() and monster():isCreature()"), "true");
    EXPECT_EQ(test::evalLua("monster():getName()"), "");
    EXPECT_EQ(test::evalLua("monster():getHealthPercent()"), "100");
}

// A singleton's functions take a dot: with a colon the table arrives as the first argument.
TEST_F(ClientTest, SingletonFunctionsAreCalledWithADot)
{
    start();
    test::runLua("creature = Creature.create()");
    EXPECT_EQ(test::evalLua("pcall(g_game.castAbility, 0, creature)"), "true");
    // The table takes the slot's place and the slot the creature's: the cast of the arguments fails.
    EXPECT_EQ(test::evalLua("pcall(function() return g_game:castAbility(0, creature) end)"), "false");
    const std::string error = test::evalLua("select(2, pcall(function() return g_game:castAbility(0, creature) end))");
    EXPECT_NE(error.find("attempt to cast a 'number' lua value to 'stdext::shared_object_ptr<Creature>'"),
              std::string::npos)
        << error;
}
