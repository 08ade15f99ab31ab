/*
 * Feeds hand-built byte messages straight to the protocol's readers, with no connection, and
 * checks the resulting object, the bytes left unread and the logged errors. Wire appends fields in
 * wire order, and useVersion selects the version and features that decide which fields a reader
 * expects. Creatures read in one step stay in g_map, so later steps of a test can refer to them by
 * id. The log is shared too: errors() hands over what has gathered and empties it, so each
 * comparison covers only the reads since the previous call.
 */
#include <gtest/gtest.h>

#include "protocolreaderfixture.h"

#include <client/objects/item.h>
#include <client/objects/statictext.h>
#include <framework/stdext/exception.h>

namespace {

using gametest::Wire;

class ProtocolGameReadersTest : public gametest::ProtocolReaderTest
{
protected:
    // The error text of a reader run on these bytes, or "" when it does not throw.
    std::string thrown(const Wire& wire)
    {
        // Goes through getThing, so the bytes must begin with the thing id that selects the
        // reader.
        try {
            m_protocol->getThing(wire.message());
        } catch(const std::exception& e) {
            return e.what();
        }
        return "";
    }
};

TEST_F(ProtocolGameReadersTest, ThingIdsChooseTheReader)
{
    // The leading 16-bit id decides: 0 is refused, 96 is a static text, 97 begins a new creature,
    // and an ordinary item id such as kPlain yields an item.
    EXPECT_EQ(thrown(Wire().u16(0)), "invalid thing id");

    // After the id come the colour byte, the font name and the text; colour 215 is read as white.
    const InputMessagePtr text = Wire().u16(96).u8(215).str("serif").str("hello").message();
    const ThingPtr thing = m_protocol->getThing(text);
    ASSERT_TRUE(thing && thing->isStaticText());
    const auto staticText = stdext::static_pointer_cast<StaticText>(thing);
    EXPECT_EQ(staticText->getCachedText().getText(), "hello");
    EXPECT_EQ(staticText->getColor(), Color(255, 255, 255));
    // The font named on the wire is the one looked up.
    EXPECT_EQ(errors(), std::vector<std::string>{"font 'serif' not found"});
    EXPECT_EQ(unread(text), 0);

    const ThingPtr creature = m_protocol->getThing(Wire().newCreature(0x40000001, 1, "Rat").message());
    ASSERT_TRUE(creature && creature->isMonster());
    const ThingPtr item = m_protocol->getThing(Wire().item(kPlain).message());
    ASSERT_TRUE(item && item->isItem());
    EXPECT_EQ(item->getId(), kPlain);
}

TEST_F(ProtocolGameReadersTest, NewCreatureTakesItsFieldsAndIsKnownToTheMap)
{
    // Order on the wire: 97, id to forget (0 for none), own id, kind, name, health, direction,
    // outfit, light intensity and colour, speed, skull, shield, and a last byte whose 0 makes the
    // creature passable.
    const InputMessagePtr msg = Wire()
                                    .u16(97)
                                    .u32(0)
                                    .u32(0x40000010)
                                    .u8(1)
                                    .str("Rat")
                                    .u8(40)
                                    .u8(3)
                                    .outfit(21, 1, 2, 3, 4)
                                    .u8(5)
                                    .u8(6)
                                    .u16(330)
                                    .u8(2)
                                    .u8(3)
                                    .u8(0)
                                    .message();
    const CreaturePtr creature = m_protocol->getCreature(msg);
    ASSERT_TRUE(creature && creature->isMonster());
    EXPECT_EQ(unread(msg), 0);
    EXPECT_EQ(creature->getId(), 0x40000010u);
    EXPECT_EQ(creature->getName(), "Rat");
    EXPECT_EQ(creature->getHealthPercent(), 40);
    EXPECT_EQ(creature->getDirection(), Qzc::West);
    EXPECT_EQ(creature->getOutfit().getId(), 21);
    EXPECT_EQ(creature->getOutfit().getFeet(), 4);
    EXPECT_EQ(creature->getLight().intensity, 5);
    EXPECT_EQ(creature->getLight().color, 6);
    EXPECT_EQ(creature->getSpeed(), 330);
    EXPECT_EQ(creature->getSkull(), 2);
    EXPECT_EQ(creature->getShield(), 3);
    EXPECT_TRUE(creature->isPassable());
    // The reader itself registers the creature in the map; the test never adds it.
    EXPECT_EQ(g_map.getCreatureById(0x40000010), creature);

    // A description naming an id to forget replaces the older creature.
    const CreaturePtr again = m_protocol->getCreature(Wire().newCreature(0x40000011, 1, "Rat", 0x40000010).message());
    EXPECT_FALSE(g_map.getCreatureById(0x40000010));
    EXPECT_EQ(g_map.getCreatureById(0x40000011), again);
}

TEST_F(ProtocolGameReadersTest, ACreatureNameKeepsItsFirst255BytesAndAStaticTextItsFirst2048)
{
    // All 300 bytes of the name are consumed though only 255 are kept. Otherwise the 45 left over
    // would be taken for the fields that follow.
    const InputMessagePtr msg = Wire().newCreature(0x40000001, 1, std::string(300, 'r')).message();
    const CreaturePtr creature = m_protocol->getCreature(msg);
    ASSERT_TRUE(creature);
    EXPECT_EQ(creature->getName(), std::string(255, 'r'));
    EXPECT_EQ(unread(msg), 0);
    // A name that passes the message's end is refused, not read past it.
    const InputMessagePtr cut = Wire().u16(97).u32(0).u32(0x40000002).u8(1).u16(500).u8(0x72).message();
    // The length says 500 but a single byte follows. The throw comes before the creature is
    // registered, so the map stays without it.
    EXPECT_THROW(m_protocol->getCreature(cut), stdext::exception);
    EXPECT_FALSE(g_map.getCreatureById(0x40000002));

    // The same rule for a text: 2048 bytes are kept and the other 952 are read and dropped.
    const InputMessagePtr text = Wire().u16(96).u8(215).str("").str(std::string(3000, 't')).message();
    const ThingPtr thing = m_protocol->getThing(text);
    ASSERT_TRUE(thing && thing->isStaticText());
    EXPECT_EQ(stdext::static_pointer_cast<StaticText>(thing)->getCachedText().getText(), std::string(2048, 't'));
    EXPECT_EQ(unread(text), 0);
    errors();
}

TEST_F(ProtocolGameReadersTest, TheLocalPlayerIsAdoptedNeverDoubled)
{
    // Kind 0, still without an id, under the player's own name.
    const CreaturePtr adopted = m_protocol->getCreature(Wire().newCreature(0x10000005, 0, "Hero").message());
    // The three reads depend on their order: this one gives the local player its id, and the next
    // two are judged against that id.
    EXPECT_EQ(adopted, m_player);
    EXPECT_EQ(m_player->getId(), 0x10000005u);
    EXPECT_TRUE(m_player->isKnown());
    EXPECT_EQ(g_map.getCreatureById(0x10000005), m_player);

    // The own id under any kind and name is the local player again.
    const CreaturePtr again = m_protocol->getCreature(Wire().newCreature(0x10000005, 2, "Other").message());
    // Matching by id wins over kind and name: kind 2 does not create a new object, and the name
    // sent replaces the player's old one.
    EXPECT_EQ(again, m_player);
    EXPECT_EQ(m_player->getName(), "Other");

    // Another player of the same name, once the id is known, is a new player.
    const CreaturePtr other = m_protocol->getCreature(Wire().newCreature(0x10000006, 0, "Hero").message());
    ASSERT_TRUE(other && other->isPlayer());
    EXPECT_NE(other, m_player);
}

TEST_F(ProtocolGameReadersTest, UpTo909TheKindFollowsTheId)
{
    useVersion(909);
    // The cases sit on the edges of the ranges: 0x10000000 to 0x3FFFFFFF is a player, 0x40000000
    // to 0x7FFFFFFF a monster, and the ids just outside them are npcs.
    const struct
    {
        uint32 id;
        const char* kind;
    } cases[] = {{0x10000000, "Player"},  {0x3FFFFFFF, "Player"}, {0x40000000, "Monster"},
                 {0x7FFFFFFF, "Monster"}, {0x0FFFFFFF, "Npc"},    {0x80000000, "Npc"}};
    for(const auto& c : cases) {
        // The name follows the id directly, since at this version no kind byte is sent.
        const InputMessagePtr msg = Wire().u16(97).u32(0).u32(c.id).str("Someone").creatureBody().message();
        const CreaturePtr creature = m_protocol->getCreature(msg);
        ASSERT_TRUE(creature) << c.id;
        EXPECT_EQ(creature->getClassName(), c.kind) << c.id;
        EXPECT_EQ(unread(msg), 0);
    }
}

TEST_F(ProtocolGameReadersTest, MissingOrInvalidCreaturesAreReadToTheirEnd)
{
    // The trailing 0xAB marks the end of the record. Reading it back proves that the failed read
    // consumed exactly its own fields, so the next record in a message would still line up.
    const InputMessagePtr known = Wire().knownCreature(77).u8(0xAB).message();
    EXPECT_FALSE(m_protocol->getCreature(known));
    EXPECT_EQ(known->getU8(), 0xAB);

    // Kind 3 is outside the accepted ones: the body is still read, but no creature is returned or
    // registered.
    const InputMessagePtr invalidKind = Wire().newCreature(78, 3, "Ghost").u8(0xAB).message();
    EXPECT_FALSE(m_protocol->getCreature(invalidKind));
    EXPECT_EQ(invalidKind->getU8(), 0xAB);
    EXPECT_FALSE(g_map.getCreatureById(78));

    // A turn is 99, the id, the direction and a passability byte; the id is unknown here.
    const InputMessagePtr turn = Wire().u16(99).u32(79).u8(1).u8(0).u8(0xAB).message();
    EXPECT_FALSE(m_protocol->getCreature(turn));
    EXPECT_EQ(turn->getU8(), 0xAB);

    // One error for each of the three reads above, in their order.
    EXPECT_EQ(errors(),
              (std::vector<std::string>{"server said that a creature is known, but it's not @ProtocolGame::getCreature",
                                        "creature type is invalid @ProtocolGame::getCreature",
                                        "invalid creature @ProtocolGame::getCreature"}));

    // An unknown opcode throws instead of logging and returning null. The try block is there to
    // compare the message as well as the type.
    try {
        m_protocol->getCreature(Wire().u16(100).message());
        ADD_FAILURE() << "no throw";
    } catch(const std::exception& e) {
        EXPECT_STREQ(e.what(), "invalid creature opcode");
    }
}

TEST_F(ProtocolGameReadersTest, KnownCreatureUpdatesAndTurns)
{
    const CreaturePtr rat = m_protocol->getCreature(Wire().newCreature(0x40000001, 1, "Rat").message());
    // 98 updates the creature already in the map and returns that same object; only the health is
    // changed to 10 here.
    const CreaturePtr again = m_protocol->getCreature(Wire().u16(98).u32(0x40000001).creatureBody(10).message());
    EXPECT_EQ(again, rat);
    EXPECT_EQ(rat->getHealthPercent(), 10);

    EXPECT_EQ(m_protocol->getCreature(Wire().u16(99).u32(0x40000001).u8(1).u8(0).message()), rat);
    EXPECT_EQ(rat->getDirection(), Qzc::East);
    EXPECT_TRUE(rat->isPassable());
    // Up to 952 a turn carries no passability.
    useVersion(952);
    // The message ends after the direction. Expecting one more byte would run past the end, and
    // the earlier passable state has to survive.
    const InputMessagePtr turn = Wire().u16(99).u32(0x40000001).u8(3).message();
    EXPECT_EQ(m_protocol->getCreature(turn), rat);
    EXPECT_EQ(unread(turn), 0);
    EXPECT_EQ(rat->getDirection(), Qzc::West);
    EXPECT_TRUE(rat->isPassable());
}

TEST_F(ProtocolGameReadersTest, OptionalCreatureFieldsFollowTheirFeatures)
{
    // At 853 without marks or extras the body ends with the shield and the creature blocks.
    useVersion(853);
    // Neither a kind byte after the id nor a passability byte at the end is sent at this version.
    const InputMessagePtr plain =
        Wire().u16(97).u32(0).u32(0x40000001).str("Rat").creatureFields(100, 2, 21, 200).message();
    const CreaturePtr rat = m_protocol->getCreature(plain);
    ASSERT_TRUE(rat);
    EXPECT_EQ(unread(plain), 0);
    EXPECT_FALSE(rat->isPassable());

    useVersion(1000, {Qzc::CreatureTypeByte, Qzc::MarkBytes, Qzc::CreatureExtraByte});
    // With the features on, the kind byte returns before the name, and emblem, type, icon, square
    // colour and a dropped 16-bit value come between the shield and the passability byte.
    const InputMessagePtr marked = Wire()
                                       .u16(97)
                                       .u32(0)
                                       .u32(0x40000002)
                                       .u8(1)
                                       .str("Rat")
                                       .creatureFields(100, 2, 21, 200)
                                       .u8(3)    // emblem
                                       .u8(2)    // type
                                       .u8(4)    // icon
                                       .u8(180)  // square colour
                                       .u16(999) // dropped
                                       .u8(1)
                                       .message();
    const CreaturePtr markedRat = m_protocol->getCreature(marked);
    EXPECT_EQ(unread(marked), 0);
    EXPECT_EQ(markedRat->getEmblem(), 3);
    // The later type byte replaces the kind: 1 was sent before the name, 2 is what remains.
    EXPECT_EQ(markedRat->getType(), 2);
    EXPECT_EQ(markedRat->getIcon(), 4);
    EXPECT_TRUE(markedRat->isShowingStaticSquare());
    EXPECT_EQ(markedRat->getStaticSquareColor(), Color(255, 0, 0));

    // A known creature carries no emblem; 255 leaves the values alone and hides the square.
    const InputMessagePtr known =
        Wire().u16(98).u32(0x40000002).creatureFields(100, 2, 21, 200).u8(255).u8(255).u8(255).u16(0).u8(1).message();
    // The result is not needed, because the update acts on the object markedRat already points to.
    // The three 255 bytes are type, icon and square colour.
    m_protocol->getCreature(known);
    EXPECT_EQ(unread(known), 0);
    EXPECT_EQ(markedRat->getType(), 2);
    EXPECT_FALSE(markedRat->isShowingStaticSquare());
}

TEST_F(ProtocolGameReadersTest, OutfitForms)
{
    useVersion(1000, {Qzc::WideLookType, Qzc::OutfitAddons, Qzc::Mounts});
    // A nonzero look type is followed by four colours, addons and mount. Look type 0 is followed
    // by an item id instead, then directly by the mount, with no colours or addons.
    const struct
    {
        Wire wire;
        ThingCategory category;
        int lookType;
        int auxId;
        int addons;
        const char* error;
    } cases[] = {
        {Wire().u16(250).u8(1).u8(2).u8(3).u8(4).u8(3).u16(7), ThingCategoryCreature, 250, 0, 3, nullptr},
        {Wire().u16(kLookTypes + 1).u8(1).u8(2).u8(3).u8(4).u8(3).u16(7), ThingCategoryCreature, 0, 0, 3,
         "invalid outfit looktype 301 @ProtocolGame::getOutfit"},
        {Wire().u16(0).u16(0).u16(7), ThingCategoryEffect, 128, 13, 0, nullptr},
        {Wire().u16(0).u16(kPlain).u16(7), ThingCategoryItem, 128, kPlain, 0, nullptr},
        {Wire().u16(0).u16(kItems + 1).u16(7), ThingCategoryItem, 128, 0, 0,
         "invalid outfit looktypeex 121 @ProtocolGame::getOutfit"},
    };
    // Mount 7 is the last field in each case, so reading it correctly shows that the fields before
    // it had the right widths, also after an invalid id. An invalid look type becomes 0 and an
    // invalid item id gives aux id 0, each with a logged error.
    for(const auto& c : cases) {
        const InputMessagePtr msg = c.wire.message();
        const Outfit outfit = m_protocol->getOutfit(msg);
        EXPECT_EQ(unread(msg), 0);
        EXPECT_EQ(outfit.getCategory(), c.category);
        EXPECT_EQ(outfit.getId(), c.lookType);
        EXPECT_EQ(outfit.getAuxId(), c.auxId);
        EXPECT_EQ(outfit.getAddons(), c.addons);
        EXPECT_EQ(outfit.getMount(), 7);
        // Cases without an error expect an empty list, which works because the previous case's
        // errors were already taken.
        EXPECT_EQ(errors(), c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
    }
    // The colours arrive as head, body, legs, feet, so the third byte is the legs.
    const Outfit colours = m_protocol->getOutfit(Wire().u16(250).u8(1).u8(2).u8(3).u8(4).u8(0).u16(0).message());
    EXPECT_EQ(colours.getLegs(), 3);
    EXPECT_EQ(colours.getLegsColor(), Outfit::getColor(3));
}

TEST_F(ProtocolGameReadersTest, ItemCountsAndFeatureBytes)
{
    const ItemPtr stack = m_protocol->getItem(Wire().item(kStackable, 42).message());
    EXPECT_EQ(stack->getCountOrSubType(), 42);
    // Fluids and splashes carry the same single byte as stackables, read as a subtype instead of
    // an amount.
    for(int id : {kFluid, kSplash}) {
        const InputMessagePtr msg = Wire().item(id, 5).message();
        EXPECT_EQ(m_protocol->getItem(msg)->getCountOrSubType(), 5);
        EXPECT_EQ(unread(msg), 0);
    }

    // Feature 41 drops a byte before the count, feature 15 one after it for animated items.
    useVersion(1000, {Qzc::MarkBytes, Qzc::AnimatedItemByte});
    // Bytes after the id: 9 is dropped, 3 is the count, 255 the rarity, then the tooltip.
    const InputMessagePtr withBytes = Wire().u16(kStackable).u8(9).u8(3).u8(255).str("").message();
    EXPECT_EQ(m_protocol->getItem(withBytes)->getCountOrSubType(), 3);
    EXPECT_EQ(unread(withBytes), 0);
    // The id is passed as an argument here, so the message starts behind it: 9 dropped, 1 the
    // phase, 2 the rarity.
    const InputMessagePtr animated = Wire().u8(9).u8(1).u8(2).str("rare").message();
    const ItemPtr rare = m_protocol->getItem(animated, kAnimated);
    EXPECT_EQ(unread(animated), 0);
    EXPECT_EQ(rare->getRarity(), 2);
    EXPECT_EQ(rare->getItemizationTooltip(), "rare");
}

// An item description cut anywhere fails at the field the cut falls in, with the read
// position after the last whole field, as reading the fields one by one does.
TEST_F(ProtocolGameReadersTest, AShortItemFailsAtTheFieldItEndsIn)
{
    useVersion(1000, {Qzc::MarkBytes, Qzc::AnimatedItemByte});
    // Id, mark, phase, rarity, tooltip length and text.
    const int widths[] = {2, 1, 1, 1, 2, 3};
    // Ten bytes, matching the widths above: 2+1+1+1+2+3. The two must be changed together.
    const std::string whole = Wire().u16(kAnimated).u8(9).u8(1).u8(2).str("tip").bytes();
    const std::string stackable = Wire().u16(kStackable).u8(9).u8(7).u8(255).str("").bytes();
    for(size_t cut = 0; cut < whole.size(); ++cut) {
        // Sums the widths of the fields that fit entirely before the cut. For cut 6 the first four
        // fit and make 5; the tooltip length would reach 7, so the read position must stay at 5.
        int complete = 0;
        for(int width : widths) {
            if(complete + width > static_cast<int>(cut))
                break;
            complete += width;
        }
        const InputMessagePtr msg = Wire().message();
        // Replaces the empty buffer with the cut bytes, so that the cut can fall inside a field.
        msg->setBuffer(whole.substr(0, cut));
        std::string error;
        try {
            m_protocol->getItem(msg);
        } catch(const std::exception& e) {
            error = e.what();
        }
        EXPECT_EQ(error, "InputMessage eof reached") << cut;
        EXPECT_EQ(msg->getReadSize(), complete) << cut;
    }
    // Whole, each reads to its end; a stackable item without phases has a count, no phase.
    const InputMessagePtr msg = Wire().message();
    // Both items share one buffer, so the second read only succeeds if the first stopped exactly
    // at its own end.
    msg->setBuffer(whole + stackable);
    EXPECT_EQ(m_protocol->getItem(msg)->getItemizationTooltip(), "tip");
    const ItemPtr counted = m_protocol->getItem(msg);
    EXPECT_EQ(counted->getCountOrSubType(), 7);
    EXPECT_EQ(counted->getRarity(), 255);
    EXPECT_EQ(unread(msg), 0);
}

TEST_F(ProtocolGameReadersTest, ItemizationPresentationTable)
{
    // Accepted pairs are rarity 255 with an empty tooltip, or rarity 0 to 3 with a tooltip of 1 to
    // 1024 bytes. The cases sit on both sides of each limit: 3 and 4, 1024 and 1025, 254 and 255.
    const struct
    {
        int rarity;
        std::string tooltip;
        bool accepted;
    } cases[] = {
        {255, "", true},     {0, "common", true}, {3, std::string(1024, 'x'), true},
        {255, "tip", false}, {4, "tip", false},   {0, std::string(1025, 'x'), false},
        {0, "", false},      {254, "", false},
    };
    for(const auto& c : cases) {
        const std::string error = thrown(Wire().item(kPlain, -1, c.rarity, c.tooltip));
        EXPECT_EQ(error, c.accepted ? "" : "Invalid itemization presentation") << c.rarity << " " << c.tooltip.size();
    }
    EXPECT_EQ(thrown(Wire().item(kItems + 1)), "unable to create item with invalid id 121");

    // A protocol before its pairing exchange.
    m_protocol = ProtocolGamePtr(new ProtocolGame);
    // The same item bytes are accepted by the fixture's protocol; a new one refuses them until
    // pairing has been done.
    EXPECT_EQ(thrown(Wire().item(kPlain)), "Paired itemization server required");
}

TEST_F(ProtocolGameReadersTest, MappedThingsByPositionOrCreatureId)
{
    const Position position(100, 100, 7);
    const ItemPtr ground = Item::create(kGround);
    g_map.addThing(ground, position, 0);
    const CreaturePtr rat = m_protocol->getCreature(Wire().newCreature(0x40000001, 1, "Rat").message());

    // Two address forms: a position with a stack position, or 0xFFFF in place of x followed by a
    // creature id.
    EXPECT_EQ(m_protocol->getMappedThing(Wire().pos(position).u8(0).message()), ground);
    const InputMessagePtr byId = Wire().u16(0xFFFF).u32(0x40000001).message();
    EXPECT_EQ(m_protocol->getMappedThing(byId), rat);
    EXPECT_EQ(unread(byId), 0);

    // A thing that cannot be found gives null and a logged error instead of an exception,
    // whichever form was used.
    EXPECT_FALSE(m_protocol->getMappedThing(Wire().pos(position).u8(3).message()));
    EXPECT_FALSE(m_protocol->getMappedThing(Wire().u16(0xFFFF).u32(5).message()));
    EXPECT_EQ(errors(), (std::vector<std::string>{"no thing at pos:100 100 7, stackpos:3 @ProtocolGame::getMappedThing",
                                                  "no creature with id 5 @ProtocolGame::getMappedThing"}));
}

TEST_F(ProtocolGameReadersTest, ScriptsCallTheReaders)
{
    g_lua.pushObject(m_protocol);
    g_lua.setGlobal("protocol");
    // One message holds a position, an item and an outfit. The Lua calls below share its read
    // position, so they have to run in this order.
    g_lua.pushObject(Wire().pos(Position(1, 2, 3)).item(kStackable, 7).u16(128).u8(1).u8(2).u8(3).u8(4).message());
    g_lua.setGlobal("msg");
    EXPECT_EQ(test::evalLua("protocol:getPosition(msg).y"), "2");
    // Passing 0 as the id makes the reader take it from the message.
    EXPECT_EQ(test::evalLua("protocol:getItem(msg, 0):getCount()"), "7");
    EXPECT_EQ(test::evalLua("protocol:getOutfit(msg).type"), "128");
    g_lua.pushObject(Wire().u16(kPlain).u8(255).str("").newCreature(0x40000001, 1, "Rat").message());
    g_lua.setGlobal("things");
    EXPECT_EQ(test::evalLua("protocol:getThing(things):getId()"), std::to_string(kPlain));
    EXPECT_EQ(test::evalLua("protocol:getCreature(things, 0):getName()"), "Rat");
    // The three reads above used up msg, so one more runs past the end. The C++ exception must
    // reach the script as an ordinary Lua error that pcall can catch.
    test::runLua(R"lua(
        local ok, err = pcall(function() return protocol:getItem(msg, 0) end)
        assert(not ok and tostring(err):find('InputMessage eof reached'))
    )lua");
    // Lua globals outlive the test and would keep the protocol and the messages referenced.
    test::runLua("protocol = nil msg = nil things = nil");
}

} // namespace
