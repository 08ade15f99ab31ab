/*
 * Checks a creature's state apart from its walking: defaults, setters and their events, outfits,
 * squares, the blinking shield, fades, jumps and free motion. The fixture supplies the clock and
 * the event recorder: record names the events to watch, and takeEvents returns what was raised
 * since the last call and forgets it. Anything that runs on a timer moves only through
 * advanceAndPump, which advances the clock and lets the dispatcher run due events. Its last
 * argument is the step, so a repeating event gets its turn at each interval.
 */
#include <gtest/gtest.h>

#include <client/objects/monster.h>
#include <client/objects/npc.h>
#include <client/objects/player.h>
#include <tests/objects/creaturefixture.h>

using test::CreatureTest;

namespace {

// The four channels as whole numbers from 0 to 255, so a failed check prints a readable colour.
std::string rgb(const Color& color)
{
    return stdext::format("%d %d %d %d", color.r(), color.g(), color.b(), color.a());
}

} // namespace

TEST_F(CreatureTest, StartsWithTheDefaultsAndCountsSerials)
{
    const CreaturePtr first(new Creature);
    const CreaturePtr second(new Monster);
    // Monsters are numbered in the same series as plain creatures. This holds only while nothing
    // else creates a creature between the two lines above.
    EXPECT_EQ(second->getInstanceSerial(), first->getInstanceSerial() + 1);
    EXPECT_EQ(first->getHealthPercent(), 100);
    EXPECT_EQ(first->getDirection(), Qzc::South);
    EXPECT_EQ(first->getSpeed(), 200);
    // No base speed has been set yet; the first change reports this -1 as the old value.
    EXPECT_EQ(first->getBaseSpeed(), -1);
    EXPECT_EQ(first->getType(), 255);
    EXPECT_EQ(first->getLight().color, 215);
    // A creature counts as removed from the start, until onAppear is called on it.
    EXPECT_TRUE(first->isRemoved());
    EXPECT_TRUE(first->isShowingShieldTexture());
    EXPECT_EQ(first->getNameCache().getAlign(), 20);
    EXPECT_TRUE(first->isCreature());
    EXPECT_FALSE(first->isPlayer());
    EXPECT_TRUE(second->isMonster());
    EXPECT_TRUE(CreaturePtr(new Player)->isPlayer());
    EXPECT_TRUE(CreaturePtr(new Npc)->isNpc());
    first->setName("Rat");
    EXPECT_EQ(first->getNameCache().getText(), "Rat");
}

TEST_F(CreatureTest, HealthBandsAndDeath)
{
    const struct
    {
        // Both sides of each border are listed: the colour changes below 93, 61, 31, 9 and 4
        // percent.
        uint8 percent;
        const char* color;
    } cases[] = {{100, "0 188 0 255"},  {93, "0 188 0 255"},   {92, "80 161 80 255"}, {61, "80 161 80 255"},
                 {60, "161 161 0 255"}, {31, "161 161 0 255"}, {30, "191 10 10 255"}, {9, "191 10 10 255"},
                 {8, "145 15 15 255"},  {4, "145 15 15 255"},  {3, "133 12 12 255"},  {0, "133 12 12 255"}};
    const CreaturePtr creature(new Creature);
    record(creature, {"onHealthPercentChange", "onDeath"});
    for(const auto& c : cases) {
        creature->setHealthPercent(c.percent);
        EXPECT_EQ(rgb(creature->getInformationColor()), c.color) << int(c.percent);
    }
    // Only the tail is compared. The text searched for also begins the entries for 31 and 30, but
    // the last match is the one for 3. Death has to come after the change to 0 that caused it.
    const std::string events = takeEvents();
    EXPECT_EQ(events.substr(events.rfind("onHealthPercentChange 3")),
              "onHealthPercentChange 3; onHealthPercentChange 0; onDeath");
    EXPECT_TRUE(creature->isDead());
}

TEST_F(CreatureTest, SettersRaiseTheirEvents)
{
    const CreaturePtr creature(new Creature);
    record(creature, {"onSpeedChange", "onBaseSpeedChange", "onSkullChange", "onShieldChange", "onEmblemChange",
                      "onTypeChange", "onIconChange"});
    creature->setSpeed(300);
    creature->setBaseSpeed(110);
    // The same value again must raise nothing, so the list below has one onBaseSpeedChange. The
    // two speed events carry the new value and then the old one.
    creature->setBaseSpeed(110);
    creature->setSkull(1);
    creature->setShield(2);
    creature->setEmblem(3);
    creature->setType(4);
    creature->setIcon(5);
    EXPECT_EQ(takeEvents(), "onSpeedChange 300 200; onBaseSpeedChange 110 -1; onSkullChange 1; onShieldChange 2; "
                            "onEmblemChange 3; onTypeChange 4; onIconChange 5");
}

TEST_F(CreatureTest, SetOutfitRefusals)
{
    const CreaturePtr creature(new Creature);
    record(creature, {"onOutfitChange"});

    // Id 0 is accepted, and the event shows the default outfit 128 as the old one.
    creature->setOutfit(creatureOutfit(0));
    EXPECT_EQ(takeEvents(), "onOutfitChange outfit 0 outfit 128");
    // The first id past the loaded creatures, the first value that would wrap to 0 in 16 bits, and
    // a negative one.
    for(int refused : {int(kCreatures) + 1, 65536, -1}) {
        creature->setOutfit(creatureOutfit(refused));
        EXPECT_EQ(creature->getOutfit().getId(), 0) << refused;
    }
    EXPECT_EQ(takeEvents(), "");

    // The worn look is given a head colour so that the item outfit below can be seen to leave it
    // alone.
    Outfit worn = creatureOutfit(kWalker);
    worn.setHead(5);
    creature->setOutfit(worn);
    Outfit item;
    item.setCategory(ThingCategoryItem);
    item.setId(kStatue);
    item.setAuxId(kItems);
    // An item outfit hands over only its category and aux id. The id kStatue is not taken: the
    // creature keeps kWalker and its head colour 5.
    creature->setOutfit(item);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryItem);
    EXPECT_EQ(creature->getOutfit().getAuxId(), kItems);
    EXPECT_EQ(creature->getOutfit().getId(), kWalker);
    EXPECT_EQ(creature->getOutfit().getHead(), 5);

    // Item aux ids run from 1 to kItems, so these lie just outside at both ends, with 65536 as the
    // value that would wrap to 0 in 16 bits.
    for(int auxId : {kItems + 1, 0, 65536}) {
        item.setAuxId(auxId);
        creature->setOutfit(item);
        EXPECT_EQ(creature->getOutfit().getAuxId(), kItems) << auxId;
    }
    // The aux id 1 would be valid for an item, so it is the category that gets this outfit
    // refused.
    Outfit missile;
    missile.setCategory(ThingCategoryMissile);
    missile.setAuxId(1);
    creature->setOutfit(missile);
    EXPECT_EQ(creature->getOutfit().getCategory(), ThingCategoryItem);
    takeEvents();
}

TEST_F(CreatureTest, InvisibilityAndDisplacement)
{
    const CreaturePtr monster(new Monster);
    const CreaturePtr player(new Player);
    Outfit invisible;
    invisible.setCategory(ThingCategoryEffect);
    invisible.setAuxId(13);
    monster->setOutfit(invisible);
    // The same outfit as the monster's: a player wearing it can still be seen.
    player->setOutfit(invisible);
    EXPECT_TRUE(monster->isInvisible());
    EXPECT_FALSE(monster->canBeSeen());
    EXPECT_TRUE(player->canBeSeen());
    EXPECT_EQ(monster->getDisplacement(), Point(8, 8));
    EXPECT_EQ(monster->getDisplacementX(), 8);

    Outfit mounted = creatureOutfit(kWalker);
    monster->setOutfit(mounted);
    EXPECT_EQ(monster->getDisplacementX(), 0);
    // With a mount the single coordinates change to 8 while the whole point stays at 0, 0, so the
    // two ways of asking are not interchangeable.
    mounted.setMount(kMount);
    monster->setOutfit(mounted);
    EXPECT_EQ(monster->getDisplacement(), Point(0, 0));
    EXPECT_EQ(monster->getDisplacementX(), 8);
    EXPECT_EQ(monster->getDisplacementY(), 8);
}

TEST_F(CreatureTest, TimedSquaresOfOneCreatureShareOnePendingHide)
{
    const CreaturePtr creature(new Creature);
    // Counted after the creature exists, so the difference is made by the squares alone. A timer
    // for each call would leave 10000 pending events here.
    const size_t scheduled = g_dispatcher.scheduledCount();
    for(int i = 0; i < 10000; ++i)
        creature->addTimedSquare(static_cast<uint8>(i % 216));
    EXPECT_EQ(g_dispatcher.scheduledCount(), scheduled + 1);
    EXPECT_EQ(rgb(creature->getTimedSquareColor()), "51 204 153 255"); // the last call's, index 63

    // The first call's hide ends the square, a later call within its second included.
    advanceAndPump(m_clock, 500, 100);
    creature->addTimedSquare(0);
    // 500 + 499 = 999 ms, one before the hide due at 1000. The square set at 500 ms therefore
    // lasts only half a second.
    advanceAndPump(m_clock, 499, 100);
    EXPECT_TRUE(creature->isShowingTimedSquare());
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(creature->isShowingTimedSquare());
    // Once it ran, a new square gets a full second of its own.
    creature->addTimedSquare(0);
    advanceAndPump(m_clock, 999, 100);
    EXPECT_TRUE(creature->isShowingTimedSquare());
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(creature->isShowingTimedSquare());
    // The hide leaves nothing behind in the dispatcher once it has run.
    EXPECT_EQ(g_dispatcher.scheduledCount(), scheduled);
}

TEST_F(CreatureTest, TimedAndStaticSquares)
{
    const CreaturePtr creature(new Creature);
    const struct
    {
        // The index has three base-6 digits, one for each channel, in steps of 51: 43 = 1 * 36 + 1
        // * 6 + 1 gives 51, 51, 51, and 215 = 5 * 36 + 5 * 6 + 5 gives white. 216 is past the end
        // and gives black.
        uint8 index;
        const char* color;
    } cases[] = {{215, "255 255 255 255"}, {0, "0 0 0 255"}, {216, "0 0 0 255"}, {43, "51 51 51 255"}};
    for(const auto& c : cases) {
        creature->addTimedSquare(c.index);
        EXPECT_EQ(rgb(creature->getTimedSquareColor()), c.color) << int(c.index);
    }
    // The clock stood still during the loop, so the four squares share one hide, 1000 ms after the
    // first.
    advanceAndPump(m_clock, 999);
    EXPECT_TRUE(creature->isShowingTimedSquare());
    advanceAndPump(m_clock, 1);
    EXPECT_FALSE(creature->isShowingTimedSquare());

    creature->showStaticSquare(Color::red);
    // A static square has no timer: five seconds later it is still there, and only
    // hideStaticSquare ends it.
    advanceAndPump(m_clock, 5000, 100);
    EXPECT_TRUE(creature->isShowingStaticSquare());
    EXPECT_EQ(creature->getStaticSquareColor(), Color::red);
    creature->hideStaticSquare();
    EXPECT_FALSE(creature->isShowingStaticSquare());
}

TEST_F(CreatureTest, ShieldBlinksEveryHalfSecond)
{
    const CreaturePtr creature(new Creature);
    creature->setShield(3);
    creature->setShieldTexture("/shield", true);
    creature->setShieldTexture("/shield", true); // already blinking: no second timer
    std::string shown;
    // The picture is visible at first, so the first toggle hides it and the fourth shows it again.
    // A second timer would toggle twice in each half second, and the picture would seem never to
    // change.
    for(int i = 0; i < 4; ++i) {
        advanceAndPump(m_clock, 500, 500);
        shown += creature->isShowingShieldTexture() ? '1' : '0';
    }
    EXPECT_EQ(shown, "0101");

    // Blinking off: the next toggle shows the picture and stops.
    creature->setShieldTexture("/shield", false);
    advanceAndPump(m_clock, 500, 500);
    EXPECT_TRUE(creature->isShowingShieldTexture());
    advanceAndPump(m_clock, 2000, 500);
    EXPECT_TRUE(creature->isShowingShieldTexture());

    // Without a shield, blinking on stops in the toggled state.
    creature->setShield(0);
    // The picture is visible here and a single toggle hides it. Four toggles in these 2000 ms
    // would have brought it back, so the hidden picture shows that the blinking stopped.
    creature->setShieldTexture("/shield", true);
    advanceAndPump(m_clock, 2000, 500);
    EXPECT_FALSE(creature->isShowingShieldTexture());
}

TEST_F(CreatureTest, OutfitColourFadesInStepsOf100Ms)
{
    const CreaturePtr creature(new Creature);
    // A duration of 0 sets the colour at once, which gives the fade below a known start at black.
    creature->setOutfitColor(Color(0, 0, 0, 255), 0);
    EXPECT_EQ(rgb(creature->getOutfitColor()), "0 0 0 255");

    creature->setOutfitColor(Color(1.0f, 0.5f, 0.0f, 1.0f), 1000);
    std::vector<float> reds;
    for(int i = 0; i < 11; ++i) {
        // Read before the clock moves, so reds[i] is the value at i * 100 ms: red goes from 0 to 1
        // in ten steps of 0.1.
        reds.push_back(creature->getOutfitColor().rF());
        advanceAndPump(m_clock, 100, 100);
    }
    for(int i = 0; i < 10; ++i)
        EXPECT_NEAR(reds[i], i * 0.1f, 1e-5) << i;
    // Compared exactly: the last step must land on the target itself and not on a rounded sum.
    EXPECT_EQ(reds[10], 1.0f);
    EXPECT_NEAR(creature->getOutfitColor().gF(), 0.5f, 1e-6);

    // A new fade cancels the running one.
    creature->setOutfitColor(Color(0.0f, 0.0f, 0.0f, 1.0f), 200);
    advanceAndPump(m_clock, 100, 100);
    creature->setOutfitColor(Color::white, 0);
    // Long enough for the remaining steps of the 200 ms fade to run; if one were still pending, it
    // would overwrite the white.
    advanceAndPump(m_clock, 500, 100);
    EXPECT_EQ(creature->getOutfitColor(), Color::white);
}

TEST_F(CreatureTest, JumpPeaksAtHalfTimeAndLands)
{
    const CreaturePtr creature(new Creature);
    // The height follows a parabola, 4 * 20 * p * (1 - p) with p the share of the time gone: 15 at
    // 250 ms, 20 at 500 ms and 0 again at 1000 ms. The loop runs 100 ms further to see that the
    // creature stays down.
    creature->jump(20, 1000);
    float peak = 0;
    stdext::ticks_t peakAt = 0;
    for(int t = 1; t <= 1100; ++t) {
        advanceAndPump(m_clock, 1);
        if(t == 250) {
            EXPECT_NEAR(creature->getJumpOffset().y, 15.0f, 0.5f);
        }
        if(t == 300) {
            const PointF before = creature->getJumpOffset();
            // A jump in mid-air is ignored. Had it been taken, the peak would reach 40 and the
            // checks after the loop would fail.
            creature->jump(40, 200);
            EXPECT_EQ(creature->getJumpOffset(), before);
        }
        // Strictly greater, so peakAt keeps the first moment of the greatest height.
        if(creature->getJumpOffset().y > peak) {
            peak = creature->getJumpOffset().y;
            peakAt = t;
        }
        EXPECT_EQ(creature->getJumpOffset().x, creature->getJumpOffset().y);
    }
    EXPECT_FLOAT_EQ(peak, 20.0f);
    EXPECT_EQ(peakAt, 500);
    EXPECT_EQ(creature->getJumpOffset(), PointF(0, 0));
}

TEST_F(CreatureTest, JumpWithoutAParabolaIsIgnored)
{
    const CreaturePtr creature(new Creature);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // The first element spells out std::pair so that the type of the list can be deduced; the
    // plain braces after it are converted to that type.
    for(const auto& [height, duration] :
        {std::pair{0.0f, 1000.0f}, {20.0f, 0.0f}, {20.0f, -5.0f}, {nan, 1000.0f}, {20.0f, inf}, {inf, 1000.0f}}) {
        creature->jump(height, duration);
        // A jump of 20 over 1000 ms would stand at about 3.8 by now, so an offset of 0 means that
        // none began.
        advanceAndPump(m_clock, 50);
        EXPECT_EQ(creature->getJumpOffset(), PointF(0, 0)) << height << " " << duration;
    }
}

TEST_F(CreatureTest, FreeMotionOffsetStaysInsideTheTile)
{
    const CreaturePtr creature(new Creature);
    // Each axis takes values from -16 up to but not including 16. A refused offset must leave the
    // direction alone as well, so it is still South after the three calls.
    creature->setFreeMotion(PointF(16, 0), false, Qzc::West);
    creature->setFreeMotion(PointF(0, 16), false, Qzc::West);
    creature->setFreeMotion(PointF(std::numeric_limits<float>::quiet_NaN(), 0), false, Qzc::West);
    EXPECT_FALSE(creature->isFreeMotion());
    EXPECT_EQ(creature->getDirection(), Qzc::South);

    creature->setFreeMotion(PointF(-16, 15.6f), false, Qzc::West);
    EXPECT_TRUE(creature->isFreeMotion());
    EXPECT_EQ(creature->getDirection(), Qzc::West);
    // The offset is rounded to whole pixels for drawing, so 15.6 becomes 16 although 16 itself is
    // refused as input.
    EXPECT_EQ(creature->getDrawOffset(), Point(-16, 16));
    // 9 is not a direction, so the creature keeps facing West.
    creature->setFreeMotion(PointF(1, 1), false, 9);
    EXPECT_EQ(creature->getDirection(), Qzc::West);

    // Free motion holds walking off until it ends.
    creature->walk(Position(100, 100, 7), Position(101, 100, 7));
    EXPECT_FALSE(creature->isWalking());
    creature->clearFreeMotion();
    EXPECT_FALSE(creature->isFreeMotion());
    EXPECT_EQ(creature->getFreeMotionOffset(), PointF(0, 0));
}

TEST_F(CreatureTest, DrawOffsetLiftsByTheTileElevation)
{
    const CreaturePtr creature(new Creature);
    EXPECT_EQ(creature->getDrawOffset(), Point(0, 0));
    // The elevation is gathered while the tile draws its bottom layers.
    groundTile(Position(100, 100, 7), kRaisedGround)->draw(Point(0, 0), 1.0f, Qzc::DrawOnBottom);
    creature->setPosition(Position(100, 100, 7));
    EXPECT_EQ(creature->getDrawOffset(), Point(-8, -8));
    creature->setFreeMotion(PointF(3, -2), false, 8);
    // The free motion is added to the lift of 8 pixels: 3 - 8 = -5 and -2 - 8 = -10.
    EXPECT_EQ(creature->getDrawOffset(), Point(-5, -10));
}
