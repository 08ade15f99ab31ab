#include <gtest/gtest.h>

#include "protocolreaderfixture.h"

#include <client/objects/effect.h>
#include <client/objects/item.h>
#include <tests/objects/mapobjectsfixture.h>
#include <tests/support/dispatcherpump.h>

#include <functional>

namespace {

using gametest::Wire;

// The tile and world messages over creatures the map knows: a rat (0x40000001) at the centre.
class ProtocolGameWorldTest : public gametest::ProtocolReaderTest
{
protected:
    static constexpr uint32 kRat = 0x40000001;
    static constexpr Position kCentre{100, 100, 7};

    void SetUp() override
    {
        ProtocolReaderTest::SetUp();
        g_map.setCentralPosition(kCentre);
        g_map.addThing(Item::create(kGround), kCentre, -1);
        m_rat = m_protocol->getCreature(Wire().newCreature(kRat, 1, "Rat").message());
        g_map.addThing(m_rat, kCentre, -1);
        g_dispatcher.poll();
    }
    void TearDown() override
    {
        m_rat = nullptr;
        ProtocolReaderTest::TearDown();
    }

    // Lua handlers on the rat that write these events into the g_game event log.
    void recordRat(std::initializer_list<const char*> names)
    {
        g_lua.pushObject(m_rat);
        g_lua.setGlobal("rat");
        for(const char* name : names)
            test::runLua(std::string("rat.") + name + " = function(self) events[#events + 1] = '" + name + "' end");
        test::runLua("rat = nil");
    }

    CreaturePtr m_rat;
};

TEST_F(ProtocolGameWorldTest, TileAddPlacesByStackPositionFrom841)
{
    const Position next(101, 100, 7);
    g_map.addThing(Item::create(kGround), next, -1);
    parse(Wire().u8(106).pos(next).u8(0).item(kPlain));
    EXPECT_EQ(tileIds(next), std::to_string(kPlain) + " " + std::to_string(kGround));

    // Up to 840 there is no stack position and the stack priority places it.
    useVersion(840);
    const Position other(102, 100, 7);
    g_map.addThing(Item::create(kGround), other, -1);
    const InputMessagePtr msg = parse(Wire().u8(106).pos(other).item(kPlain));
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(tileIds(other), std::to_string(kGround) + " " + std::to_string(kPlain));
}

TEST_F(ProtocolGameWorldTest, TransformAndRemove)
{
    const Position position(101, 100, 7);
    g_map.addThing(Item::create(kGround), position, -1);
    g_map.addThing(Item::create(kPlain), position, -1);
    parse(Wire().u8(107).pos(position).u8(1).item(kPlain + 1));
    EXPECT_EQ(tileIds(position), std::to_string(kGround) + " " + std::to_string(kPlain + 1));

    // An unresolved reference still consumes the new thing: the world light after it is read.
    parse(Wire().u8(107).pos(position).u8(5).item(kStackable, 3).u8(130).u8(33).u8(1));
    EXPECT_EQ(g_map.getLight().intensity, 33);

    parse(Wire().u8(108).pos(position).u8(1));
    EXPECT_EQ(tileIds(position), std::to_string(kGround));
    parse(Wire().u8(108).u16(0xFFFF).u32(9));
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "no thing at pos:101 100 7, stackpos:5 @ProtocolGame::getMappedThing",
                            "no thing @ProtocolGame::parseTileTransformThing",
                            "no creature with id 9 @ProtocolGame::getMappedThing",
                            "no thing @ProtocolGame::parseTileRemoveThing",
                        }));
}

TEST_F(ProtocolGameWorldTest, CreatureMoveToAnAdjacentTileIsAWalk)
{
    const Position next(101, 100, 7);
    g_map.addThing(Item::create(kGround), next, -1);
    recordRat({"onWalk", "onAppear", "onDisappear"});
    parse(Wire().u8(109).u16(0xFFFF).u32(kRat).pos(next));
    EXPECT_EQ(events(), "onWalk");
    EXPECT_EQ(m_rat->getPosition(), next);
    EXPECT_EQ(tileIds(next), std::to_string(kGround) + " -");

    // By position and stack position; an item is not moved.
    parse(Wire().u8(109).pos(next).u8(1).pos(kCentre));
    EXPECT_EQ(m_rat->getPosition(), kCentre);
    parse(Wire().u8(109).pos(next).u8(0).pos(kCentre));
    EXPECT_EQ(tileIds(next), std::to_string(kGround));
    EXPECT_EQ(errors(), std::vector<std::string>{"no creature found to move @ProtocolGame::parseCreatureMove"});
}

TEST_F(ProtocolGameWorldTest, ACreatureKnownButOnNoTileIsNeitherRemovedNorMoved)
{
    constexpr uint32 kGhost = 0x40000002;
    const Position next(101, 100, 7);
    g_map.addThing(Item::create(kGround), next, -1);
    m_protocol->getCreature(Wire().newCreature(kGhost, 1, "Ghost").message());
    ASSERT_TRUE(g_map.getCreatureById(kGhost));

    // The world light after each shows the rest of the message is still read.
    parse(Wire().u8(108).u16(0xFFFF).u32(kGhost).u8(130).u8(40).u8(1));
    EXPECT_EQ(g_map.getLight().intensity, 40);
    parse(Wire().u8(109).u16(0xFFFF).u32(kGhost).pos(next).u8(130).u8(41).u8(1));
    EXPECT_EQ(g_map.getLight().intensity, 41);
    EXPECT_EQ(tileIds(next), std::to_string(kGround));
    EXPECT_EQ(m_rat->getPosition(), kCentre);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "unable to remove thing @ProtocolGame::parseTileRemoveThing",
                            "unable to remove creature @ProtocolGame::parseCreatureMove",
                        }));
}

TEST_F(ProtocolGameWorldTest, MissileFifteenTakesTheNextImpactEffect)
{
    ManualClock clock(1000000);
    const Position target(103, 100, 7);
    const Wire missile15 = Wire().u8(133).pos(kCentre).pos(target).u8(15);
    const auto effect27 = [&](const Position& at) { return Wire().u8(131).pos(at).u8(27); };
    // The effects at the target when a missile sent now lands (three tiles, 450 ms), then
    // everything is left to end.
    const auto atLanding = [&] {
        advanceAndPump(clock, 455, 5);
        const int effects = test::effectsAt(target);
        advanceAndPump(clock, 2000, 50);
        return effects;
    };

    parse(Wire(missile15).raw(effect27(target)));
    ASSERT_EQ(g_map.getFloorMissiles(7).size(), 1u);
    EXPECT_EQ(test::effectsAt(target), 0);
    EXPECT_EQ(atLanding(), 1);
    // Also when the effect opens the next message.
    parse(missile15);
    parse(effect27(target));
    EXPECT_EQ(atLanding(), 1);

    // Any record between the two drops the pending missile, another effect among them.
    parse(Wire(missile15).raw(effect27(Position(110, 110, 7))).raw(effect27(target)));
    EXPECT_EQ(atLanding(), 0);
    parse(Wire(missile15).u8(130).u8(10).u8(1).raw(effect27(target)));
    EXPECT_EQ(atLanding(), 0);
    // An effect somewhere else is not the missile's.
    parse(Wire(missile15).raw(effect27(Position(104, 100, 7))));
    EXPECT_EQ(atLanding(), 0);
    EXPECT_EQ(test::effectsAt(Position(104, 100, 7)), 0);

    // Without a missile effect 27 shows nothing; other effects go on the map.
    parse(effect27(kCentre).u8(131).pos(kCentre).u8(4));
    EXPECT_EQ(test::effectsAt(kCentre), 1);
}

TEST_F(ProtocolGameWorldTest, InvalidEffectAndMissileIdsAreLogged)
{
    parse(Wire().u8(131).pos(kCentre).u8(0));
    parse(Wire().u8(131).pos(kCentre).u8(kEffects + 1));
    parse(Wire().u8(133).pos(kCentre).pos(kCentre).u8(0));
    useVersion(1000, {Qzc::WideEffectId});
    EXPECT_EQ(unread(parse(Wire().u8(131).pos(kCentre).u16(300))), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "invalid effect id 0 @ProtocolGame::parseMagicEffect",
                            "invalid effect id 41 @ProtocolGame::parseMagicEffect",
                            "invalid missile id 0 @ProtocolGame::parseDistanceMissile",
                            "invalid effect id 300 @ProtocolGame::parseMagicEffect",
                        }));
    EXPECT_TRUE(g_map.getFloorMissiles(7).empty());
}

// A server that never moves the centre cannot have the map keep far tiles without end: once
// more blocks were made than twice the aware area holds, what lies outside it goes at once.
TEST_F(ProtocolGameWorldTest, FarTilesGoOnceMoreBlocksWereMadeThanTheAwareAreaHolds)
{
    // An effect in each of a row of far blocks, each of which makes a tile there.
    const auto farEffects = [](int blocks) {
        Wire wire;
        for(int i = 0; i < blocks; ++i)
            wire.u8(131).pos(Position(1000 + 32 * i, 1000, 7)).u8(4);
        return wire;
    };
    const Position far(1000, 1000, 7);
    parse(farEffects(3));
    EXPECT_EQ(test::effectsAt(far), 1) << "a few stay until the centre moves";

    parse(farEffects(Map::kMaxBlocksMadeUnswept));
    EXPECT_FALSE(g_map.getTile(far));
    EXPECT_TRUE(g_map.getTile(kCentre)->hasThing(m_rat));
    EXPECT_EQ(g_map.getCreatureById(kRat), m_rat);

    // A session that keeps tiles out of range keeps them.
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, true);
    parse(farEffects(Map::kMaxBlocksMadeUnswept + 1));
    g_game.setFeature(Qzc::KeepOutOfRangeTiles, false);
    EXPECT_EQ(test::effectsAt(far), 1);
}

TEST_F(ProtocolGameWorldTest, CreaturePropertyMessages)
{
    recordRat({"onHealthPercentChange", "onSkullChange", "onShieldChange", "onTypeChange", "onSpeedChange",
               "onBaseSpeedChange", "onOutfitChange"});
    parse(Wire().u8(140).u32(kRat).u8(30));
    parse(Wire().u8(144).u32(kRat).u8(4));
    parse(Wire().u8(145).u32(kRat).u8(2));
    parse(Wire().u8(149).u32(kRat).u8(1));
    parse(Wire().u8(142).u32(kRat).outfit(40, 1, 1, 1, 1));
    parse(Wire().u8(146).u32(kRat).u8(0));
    parse(Wire().u8(141).u32(kRat).u8(7).u8(8));
    EXPECT_EQ(events(), "onHealthPercentChange onSkullChange onShieldChange onTypeChange onOutfitChange");
    EXPECT_EQ(m_rat->getHealthPercent(), 30);
    EXPECT_EQ(m_rat->getOutfit().getId(), 40);
    EXPECT_TRUE(m_rat->isPassable());
    EXPECT_EQ(m_rat->getLight().intensity, 7);

    parse(Wire().u8(143).u32(kRat).u16(300));
    EXPECT_EQ(events(), "onSpeedChange");
    useVersion(1059);
    parse(Wire().u8(143).u32(kRat).u16(150).u16(310));
    EXPECT_EQ(events(), "onSpeedChange onBaseSpeedChange");
    EXPECT_EQ(m_rat->getSpeed(), 310);
    EXPECT_EQ(m_rat->getBaseSpeed(), 150);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ProtocolGameWorldTest, UnknownCreaturesAreLoggedByMessageKind)
{
    const uint32 ghost = 5;
    // One message: the mark, light, outfit, skull, shield, passability and type of a creature
    // the map does not know, each logged and read to its end.
    const InputMessagePtr msg = parse(Wire()
                                          .u8(134)
                                          .u32(ghost)
                                          .u8(1)
                                          .u8(141)
                                          .u32(ghost)
                                          .u8(1)
                                          .u8(1)
                                          .u8(142)
                                          .u32(ghost)
                                          .outfit(40)
                                          .u8(144)
                                          .u32(ghost)
                                          .u8(1)
                                          .u8(145)
                                          .u32(ghost)
                                          .u8(1)
                                          .u8(146)
                                          .u32(ghost)
                                          .u8(1)
                                          .u8(149)
                                          .u32(ghost)
                                          .u8(1));
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(errors().size(), 7u);

    // Health and speed stay silent; helpers name the id.
    parse(Wire().u8(140).u32(ghost).u8(1));
    parse(Wire().u8(143).u32(ghost).u16(1));
    parse(Wire().u8(148).u32(ghost).u16(3));
    EXPECT_EQ(errors(), std::vector<std::string>{"could not get creature with id 5 @ProtocolGame::parsePlayerHelpers"});
    parse(Wire().u8(148).u32(kRat).u16(3));
    EXPECT_EQ(events(), "onPlayerHelpersUpdate(3)");
}

TEST_F(ProtocolGameWorldTest, AlternatingFaultsOfOneMessageLogTheFirstOfEachKindAndACount)
{
    // Unknown creatures and bad effect ids in turn: no line repeats the one before it.
    Wire wire;
    for(int i = 0; i < 1000; ++i) {
        wire.u8(141).u32(5 + i).u8(1).u8(1);
        wire.u8(131).pos(kCentre).u8(kEffects + 1 + i % 2);
    }
    wire.u8(144).u32(5).u8(1);
    EXPECT_EQ(unread(parse(wire)), 0);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "could not get creature @ProtocolGame::parseCreatureLight",
                            "invalid effect id 41 @ProtocolGame::parseMagicEffect",
                            "could not get creature @ProtocolGame::parseCreatureSkulls",
                            "could not get creature: 999 more in this message",
                            "invalid effect id: 999 more in this message",
                        }));

    // Each message counts afresh.
    parse(Wire().u8(141).u32(5).u8(1).u8(1).u8(141).u32(6).u8(1).u8(1));
    EXPECT_EQ(errors(), (std::vector<std::string>{"could not get creature @ProtocolGame::parseCreatureLight",
                                                  "could not get creature: 1 more in this message"}));
}

TEST_F(ProtocolGameWorldTest, FaultsOfRecordsMetByTheObjectsAreFoldedToo)
{
    // An open container of two items (paged containers' fields, as from 984) and a creature the
    // map knows on no tile; then unknown inventory slots, container slots and transforms of that
    // creature in turn.
    parse(Wire().u8(110).u8(1).item(kPlain).str("bag").u8(8).u8(0).u8(1).u8(0).u16(2).u16(0).u8(2).item(kPlain).item(
        kPlain));
    constexpr uint32 kGhost = 0x40000002;
    m_protocol->getCreature(Wire().newCreature(kGhost, 1, "Ghost").message());
    Wire wire;
    for(int i = 0; i < 1000; ++i) {
        wire.u8(120).u8(200).item(kPlain);
        wire.u8(113).u8(1).u16(5).item(kPlain);
        wire.u8(114).u8(1).u16(6).u16(0);
        wire.u8(107).u16(0xFFFF).u32(kGhost).item(kPlain);
    }
    EXPECT_EQ(unread(parse(wire)), 0);
    // The first from each place in full, one count per text.
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "invalid slot @LocalPlayer::setInventoryItem",
                            "slot not found @Container::onUpdateItem",
                            "slot not found @Container::onRemoveItem",
                            "got a thing with invalid stackpos @Thing::getStackPos",
                            "unable to remove thing @ProtocolGame::parseTileTransformThing",
                            "invalid slot: 999 more in this message",
                            "slot not found: 1998 more in this message",
                            "got a thing with invalid stackpos: 999 more in this message",
                            "unable to remove thing: 999 more in this message",
                        }));
    // Outside a message each is logged.
    g_game.processInventoryChange(200, nullptr);
    EXPECT_EQ(errors(), std::vector<std::string>{"invalid slot @LocalPlayer::setInventoryItem"});
}

TEST_F(ProtocolGameWorldTest, FloodsOfMarksAndPingAnswersLeaveAHandfulOfScheduledEvents)
{
    // Opcode 134 on one creature, then unasked ping answers (29 before client pings came),
    // 10,000 records in a message.
    const struct
    {
        const char* name;
        int version;
        std::function<void(Wire&)> record;
    } floods[] = {
        {"marks", 1000, [](Wire& wire) { wire.u8(134).u32(kRat).u8(30); }},
        {"ping answers", 860, [](Wire& wire) { wire.u8(29); }},
    };
    for(const auto& flood : floods) {
        useVersion(flood.version);
        const size_t before = g_dispatcher.scheduledCount();
        Wire wire;
        for(int i = 0; i < 10000; ++i)
            flood.record(wire);
        EXPECT_EQ(unread(parse(wire)), 0) << flood.name;
        // Cancelled events may wait in the heap until they are as many as the live ones: the
        // flood adds no more than were waiting before it, and a handful to an idle heap.
        EXPECT_LE(g_dispatcher.scheduledCount(), 2 * before + 2) << flood.name;
        errors();
    }
    EXPECT_TRUE(m_rat->isShowingTimedSquare());
}

TEST_F(ProtocolGameWorldTest, MarksAndTrappers)
{
    parse(Wire().u8(134).u32(kRat).u8(30));
    EXPECT_TRUE(m_rat->isShowingTimedSquare());

    // Up to 1034 a count leads; 0 carries nothing more.
    useVersion(1034);
    parse(Wire().u8(147).u8(0).u8(130).u8(21).u8(1));
    EXPECT_EQ(g_map.getLight().intensity, 21);
    parse(Wire().u8(147).u8(2).u32(kRat).u8(2).u8(180).u32(6).u8(1).u8(5));
    EXPECT_TRUE(m_rat->isShowingStaticSquare());
    EXPECT_EQ(m_rat->getStaticSquareColor(), Color(255, 0, 0));
    // From 1035 exactly one entry, without a count.
    useVersion(1035);
    EXPECT_EQ(unread(parse(Wire().u8(147).u32(kRat).u8(2).u8(255))), 0);
    EXPECT_FALSE(m_rat->isShowingStaticSquare());
    EXPECT_EQ(errors(), std::vector<std::string>{"could not get creature @ProtocolGame::parseCreaturesMark"});

    Wire nine = Wire().u8(135).u8(9);
    for(int i = 0; i < 9; ++i)
        nine.u32(kRat);
    EXPECT_EQ(unread(parse(nine)), 0);
    EXPECT_EQ(errors(), std::vector<std::string>{"too many trappers @ProtocolGame::parseTrappers"});
    parse(Wire().u8(135).u8(2).u32(kRat).u32(6));
    EXPECT_EQ(errors(), std::vector<std::string>{"could not get creature @ProtocolGame::parseTrappers"});
}

TEST_F(ProtocolGameWorldTest, WorldLightAndAnimatedText)
{
    parse(Wire().u8(130).u8(40).u8(215));
    EXPECT_EQ(g_map.getLight().intensity, 40);
    EXPECT_EQ(g_map.getLight().color, 215);

    parse(Wire().u8(132).pos(kCentre).u8(180).str("12"));
    ASSERT_EQ(g_map.getAnimatedTexts().size(), 1u);
    const AnimatedTextPtr text = g_map.getAnimatedTexts().front();
    EXPECT_EQ(text->getCachedText().getText(), "12");
    EXPECT_EQ(text->getColor(), Color(255, 0, 0));
    EXPECT_EQ(text->getPosition(), kCentre);

    // A rising text keeps its first 255 bytes.
    parse(Wire().u8(132).pos(kCentre).u8(180).str(std::string(300, '9')));
    ASSERT_EQ(g_map.getAnimatedTexts().size(), 2u);
    EXPECT_EQ(g_map.getAnimatedTexts().back()->getCachedText().getText(), std::string(255, '9'));
}

} // namespace
