/*
 * Checks what Thing itself provides: position changes, stack order, and finding its tile or
 * container. TestThing stands in for real items and creatures, with a kind and an appearance that
 * can be chosen separately. The fixture loads a small dat file with appearances 100 to 104, and
 * the tests then place things on tiles of g_map or at container positions known to g_game. Both
 * are globals, so they are cleared after each test.
 */
#include <gtest/gtest.h>

#include "thingtypefixture.h"

#include <client/objects/container.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/thing.h>
#include <client/objects/thingluafunctions.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/map/tileluafunctions.h>
#include <tests/support/luarunner.h>

namespace {

enum class Kind { Other, Item, Creature };

// A thing of a chosen kind over an item appearance of the loaded dat file.
class TestThing : public Thing
{
public:
    TestThing(Kind kind, uint16 appearance = 0) : m_kind(kind), m_appearance(appearance) {}

    bool isItem() override { return m_kind == Kind::Item; }
    bool isCreature() override { return m_kind == Kind::Creature; }
    uint32 getId() override { return m_appearance; }
    // Looks among the item appearances even for a creature, so that a test can pair a creature
    // with an item's attributes.
    const ThingTypePtr& getThingType() override { return g_things.getThingType(m_appearance, ThingCategoryItem); }
    ThingType* rawGetThingType() override { return getThingType().get(); }
    void onPositionChange(const Position& newPos, const Position& oldPos) override
    {
        // Records the new position first and the old one second.
        changes.emplace_back(newPos, oldPos);
    }

    std::vector<std::pair<Position, Position>> changes;

private:
    Kind m_kind;
    uint16 m_appearance;
};

using TestThingPtr = stdext::shared_object_ptr<TestThing>;

class ThingTest : public test::ThingTypeTest
{
protected:
    void SetUp() override
    {
        ThingTypeTest::SetUp();
        // 100 ground + on-top, 101 ground border, 102 on-bottom, 103 on-top, 104 nothing.
        datgen::DatFile file;
        file.counts[0] = 104;
        file.at(0, 100).u16(0, 150).flag(3);
        file.at(0, 101).flag(1);
        file.at(0, 102).flag(2);
        file.at(0, 103).flag(3);
        file.at(0, 104);
        ASSERT_TRUE(load(file, datgen::Layout()));
    }
    void TearDown() override
    {
        // The map is emptied first, while the appearances its things refer to are still loaded.
        g_map.clean();
        // Forgets the open containers.
        g_game.init();
        ThingTypeTest::TearDown();
    }
};

} // namespace

TEST_F(ThingTest, SetPositionCallsTheChangeOnlyForADifferentPosition)
{
    const TestThingPtr thing(new TestThing(Kind::Item));
    EXPECT_FALSE(thing->getPosition().isValid());
    thing->setPosition(Position(100, 200, 7));
    // The repeated position must not be reported, so three calls leave two changes.
    thing->setPosition(Position(100, 200, 7));
    thing->setPosition(Position(100, 200, 6));
    ASSERT_EQ(thing->changes.size(), 2u);
    // The first change reports the default position as the old one, which is not valid.
    EXPECT_EQ(thing->changes[0].second, Position());
    EXPECT_EQ(thing->changes[1], std::make_pair(Position(100, 200, 6), Position(100, 200, 7)));
    EXPECT_EQ(thing->getPosition(), Position(100, 200, 6));
}

TEST_F(ThingTest, StackPriorityTakesTheFirstAttributeThenTheKind)
{
    struct Case
    {
        Kind kind;
        uint16 appearance;
        int priority;
    };
    // Appearance 100 is both ground and on-top and gives 0, so ground is asked first. A creature
    // with the on-top 103 gives 3, not 4: attributes go before the kind. With the plain 104 the
    // kind decides, 4 for a creature and 5 for the rest.
    const Case cases[] = {
        {Kind::Item, 100, 0},     {Kind::Item, 101, 1}, {Kind::Item, 102, 2}, {Kind::Creature, 103, 3},
        {Kind::Creature, 104, 4}, {Kind::Item, 104, 5}, {Kind::Other, 0, 5},
    };
    for(const Case& c : cases)
        EXPECT_EQ(TestThingPtr(new TestThing(c.kind, c.appearance))->getStackPriority(), c.priority) << c.appearance;
}

TEST_F(ThingTest, StackPosComesFromTheSlotOrTheTile)
{
    const TestThingPtr inSlot(new TestThing(Kind::Item));
    // An x of 65535 marks a place in a container. y is then the container id with the bit 0x40
    // set, here 66, and z is the slot, which is returned as the stack position.
    inSlot->setPosition(Position(65535, 2 | 0x40, 3));
    EXPECT_EQ(inSlot->getStackPos(), 3);

    const Position place(100, 100, 7);
    const TilePtr tile = g_map.createTile(place);
    const TestThingPtr held(new TestThing(Kind::Item));
    const TestThingPtr other(new TestThing(Kind::Creature));
    tile->addThing(TestThingPtr(new TestThing(Kind::Item)), 0);
    tile->addThing(held, 1);
    // Given the tile's position without being added to it, so the tile exists but does not hold
    // this thing: the answer is -1 with nothing logged.
    other->setPosition(place);

    test::StdoutCapture out;
    EXPECT_EQ(held->getStackPos(), 1);
    EXPECT_EQ(held->getTile(), tile);
    EXPECT_EQ(other->getStackPos(), -1);
    EXPECT_EQ(out.text(), "");

    // No tile exists here. The answer is again -1, but this time it is logged.
    other->setPosition(Position(101, 100, 7));
    EXPECT_EQ(other->getTile(), nullptr);
    EXPECT_EQ(other->getStackPos(), -1);
    EXPECT_EQ(out.count("got a thing with invalid stackpos"), 1u);
    EXPECT_EQ(out.count("Thing::getStackPos"), 1u);
}

TEST_F(ThingTest, ParentContainerNeedsTheSlotMarkAndInsertsAnEntry)
{
    // The session opens the container as the server asks, which tells its Lua object.
    registerContainerLuaFunctions();
    // The first argument is the container id under which the next line looks it up.
    g_game.processOpenContainer(2, nullptr, "bag", 20, false, {}, true, false, 0, 0);
    const ContainerPtr open = g_game.getContainer(2);
    ASSERT_TRUE(open);
    const TestThingPtr thing(new TestThing(Kind::Item));
    thing->setPosition(Position(65535, 2 | 0x40, 0));
    EXPECT_EQ(thing->getParentContainer(), open);
    thing->setPosition(Position(65535, 5 | 0x40, 0));
    // Has to be asked before getParentContainer, since that call itself adds the entry.
    EXPECT_EQ(g_game.getContainers().count(5), 0u);
    EXPECT_EQ(thing->getParentContainer(), nullptr);
    // The look-up of a container that is not open leaves an empty entry under its id.
    ASSERT_EQ(g_game.getContainers().count(5), 1u);
    EXPECT_EQ(g_game.getContainers().at(5), nullptr);
    EXPECT_EQ(g_game.getContainers().size(), 2u);
    // Without 0x40 the y of 2 is not taken as a container id, although container 2 is open.
    thing->setPosition(Position(65535, 2, 0));
    EXPECT_EQ(thing->getParentContainer(), nullptr);
    // The mark in y counts only together with an x of 65535; at x = 100 this is a place on the
    // map.
    thing->setPosition(Position(100, 2 | 0x40, 7));
    EXPECT_EQ(thing->getParentContainer(), nullptr);
}

TEST_F(ThingTest, AThingWithoutAppearanceAnswersFromTheNullAppearance)
{
    const TestThingPtr thing(new TestThing(Kind::Other, 7));
    // The file has no appearance 7. The thing gets the shared null appearance, not a null pointer,
    // so the calls below can still go through it.
    EXPECT_EQ(thing->rawGetThingType(), g_things.getNullThingType().get());
    EXPECT_FALSE(thing->isGround());
    EXPECT_EQ(thing->getAnimationPhases(), 0);
    EXPECT_EQ(thing->getExactSize(), 0);
}

TEST_F(ThingTest, LuaBindingsDispatchOnTheRealClass)
{
    registerThingLuaFunctions();
    registerTileLuaFunctions();
    // Makes the test class known to Lua with Thing as its base, so that a pushed TestThing finds
    // the methods bound for Thing.
    g_lua.registerClass<TestThing, Thing>();
    const TestThingPtr thing(new TestThing(Kind::Creature, 103));
    g_lua.pushObject(thing);
    g_lua.setGlobal("thing");
    test::runLua("thing:setPosition({x = 10, y = 20, z = 7})");
    EXPECT_EQ(thing->getPosition(), Position(10, 20, 7));
    EXPECT_EQ(test::evalLua("thing:isCreature()"), "true");
    EXPECT_EQ(test::evalLua("thing:isItem()"), "false");
    // The binding calls the virtual method, so the answer is the override's 103.
    EXPECT_EQ(test::evalLua("thing:getId()"), "103");
    EXPECT_EQ(test::evalLua("thing:isOnTop()"), "true");
    EXPECT_EQ(test::evalLua("thing:getStackPriority()"), "3");
    EXPECT_EQ(test::evalLua("thing:getTile()"), "nil");
    // The tile is looked up on each call: the same thing had none a line earlier and finds it once
    // the map has one at its position.
    g_map.createTile(Position(10, 20, 7));
    EXPECT_EQ(test::evalLua("thing:getTile():getClassName()"), "Tile");
    // Takes the thing out of the global, so that the script no longer refers to it when the test
    // ends.
    g_lua.pushNil();
    g_lua.setGlobal("thing");
}
