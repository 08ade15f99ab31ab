/*
 * Tests the item, sprite, progress and creature widgets in three ways: through Lua calls, through
 * markup keys and through pixels read back after drawing. Scripts reach a widget by the id it was
 * made with, so C++ and Lua act on the same object within a test. The drawing tests show one
 * widget at a time and compare exact colours at points chosen from its rect.
 */
#include "thingwidgetgltest.h"

#include <client/map/uicreature.h>
#include <client/map/uiitem.h>
#include <client/map/uiprogressrect.h>
#include <client/map/uisprite.h>
#include <client/objects/outfit.h>

namespace {

using ThingWidgetTest = ThingWidgetGlTest;

TEST_F(ThingWidgetTest, ItemWidgetKeepsItsItemAndTellsScripts)
{
    const UIItemPtr slot = makeWidget<UIItem>("slot", Rect(0, 0, 32, 32));
    EXPECT_TRUE(slot->isDraggable());
    // The handler counts into a Lua global, which the checks below read back.
    run("changes = 0 function slot:onItemChange() changes = changes + 1 end");
    run("slot:setItemId(0)");
    // Setting id 0 on an empty slot still calls the handler, though no item results.
    EXPECT_EQ(eval("changes"), "1");
    EXPECT_EQ(eval("slot:getItemId() .. ' ' .. slot:getItemCount() .. ' ' .. tostring(slot:getItem())"), "0 0 nil");

    run("slot:setItemId(100) slot:setItemCount(300)");
    // The count wraps at 256: 300 becomes 44.
    EXPECT_EQ(eval("slot:getItemCount()"), "44");
    const ItemPtr item = slot->getItem();
    run("slot:setItemId(101)");
    // A new id changes the item already in the slot, so pointers held elsewhere still refer to the
    // slot's item.
    EXPECT_EQ(slot->getItem(), item);
    // The three calls since the first check raised two changes, not three.
    EXPECT_EQ(eval("slot:getItemId() .. ' ' .. changes"), "101 3");
    run("slot:clearItem()");
    EXPECT_EQ(eval("tostring(slot:getItem()) .. ' ' .. changes"), "nil 4");
}

TEST_F(ThingWidgetTest, SpriteWidgetIgnoresIdsUntilTheSpriteFileLoads)
{
    const UISpritePtr sprite = makeWidget<UISprite>("sprite", Rect(0, 0, 32, 32));
    // A failed load leaves no sprite file.
    EXPECT_FALSE(g_sprites.loadSpr("missing"));
    // Without a sprite file the id is dropped and reads back as 0.
    run("sprite:setSpriteId(5)");
    EXPECT_EQ(eval("sprite:getSpriteId() .. ' ' .. tostring(sprite:hasSprite())"), "0 false");

    ASSERT_TRUE(g_sprites.loadSpr("things"));
    run("sprite:setSpriteId(2)");
    EXPECT_EQ(eval("sprite:getSpriteId() .. ' ' .. tostring(sprite:hasSprite())"), "2 true");
    // Once a file is loaded, an id it has no sprite for is kept, and only hasSprite tells the
    // difference.
    run("sprite:setSpriteId(9)");
    EXPECT_EQ(eval("sprite:getSpriteId() .. ' ' .. tostring(sprite:hasSprite())"), "9 false");
    run("sprite:setSpriteId(1) sprite:clearSprite()");
    EXPECT_EQ(eval("sprite:getSpriteId() .. ' ' .. tostring(sprite:hasSprite())"), "0 false");
}

TEST_F(ThingWidgetTest, ProgressIsKeptBetweenNoneAndAll)
{
    makeWidget<UIProgressRect>("progress", Rect(0, 0, 10, 10));
    // In Lua 0/0 is not a number and fails every comparison, so simple limit checks would let it
    // through; it has to come out as 0.
    for(const auto& [given, kept] :
        std::vector<std::pair<std::string, std::string>>{{"150", "100"}, {"-3", "0"}, {"0/0", "0"}, {"42.5", "42.5"}}) {
        run("progress:setPercent(" + given + ")");
        EXPECT_EQ(eval("progress:getPercent()"), kept) << given;
    }
}

TEST_F(ThingWidgetTest, CreatureWidgetMakesASouthFacingCreatureForAnOutfit)
{
    const UICreaturePtr view = makeWidget<UICreature>("view", Rect(0, 0, 64, 64));
    Outfit outfit;
    outfit.setId(128);
    view->setOutfit(outfit);
    // The widget had no creature before; setting the outfit made one.
    ASSERT_TRUE(view->getCreature());
    EXPECT_EQ(view->getCreature()->getDirection(), Qzc::South);
    EXPECT_EQ(view->getCreature()->getOutfit().getId(), 128);
    EXPECT_EQ(eval("view:getCreature() == view:getCreature()"), "true");
}

TEST_F(ThingWidgetTest, WidgetsTakeTheirKeysFromMarkup)
{
    const auto item = fromMarkup("UIItem\n  item-id: 100\n  item-count: 7\n  virtual: true\n  show-id: true\n"
                                 "  item-visible: false\n")
                          ->static_self_cast<UIItem>();
    // Hiding the item does not take it away: its id and count still read back.
    EXPECT_EQ(item->getItemId(), 100);
    EXPECT_EQ(item->getItemCount(), 7);
    EXPECT_TRUE(item->isVirtual());
    EXPECT_TRUE(item->isShowingId());
    EXPECT_FALSE(item->isItemVisible());

    // The outfit keys start from look type 128 and apply one after another.
    const auto creature = fromMarkup("UICreature\n  outfit-head: 5\n  outfit-feet: 9\n  fixed-creature-size: true\n")
                              ->static_self_cast<UICreature>();
    ASSERT_TRUE(creature->getCreature());
    const Outfit& outfit = creature->getCreature()->getOutfit();
    EXPECT_EQ(outfit.getId(), 128);
    EXPECT_EQ(outfit.getHead(), 5);
    // The head colour follows the head index given in the markup.
    EXPECT_EQ(outfit.getHeadColor(), Outfit::getColor(5));
    EXPECT_EQ(outfit.getFeet(), 9);
    EXPECT_TRUE(creature->isFixedCreatureSize());
    const auto changed = fromMarkup("UICreature\n  outfit-id: 129\n")->static_self_cast<UICreature>();
    EXPECT_EQ(changed->getCreature()->getOutfit().getId(), 129);

    const auto sprite = fromMarkup("UISprite\n  sprite-id: 2\n  sprite-color: red\n  sprite-visible: false\n")
                            ->static_self_cast<UISprite>();
    EXPECT_EQ(sprite->getSpriteId(), 2);
    EXPECT_TRUE(sprite->hasSprite());
    EXPECT_EQ(sprite->getSpriteColor(), Color::red);
    EXPECT_FALSE(sprite->isSpriteVisible());

    const auto progress = fromMarkup("UIProgressRect\n  percent: 150\n")->static_self_cast<UIProgressRect>();
    // The markup key is held to the same upper limit as setPercent.
    EXPECT_EQ(progress->getPercent(), 100.0f);
}

// Rarity 3 on a widget at (20, 20): the frame's dark border, the inner line and the corner
// accents of length 3, and nothing of it at 11 x 11.
TEST_F(ThingWidgetTest, RarityFrameFollowsTheWidgetSize)
{
    // One pixel short of the smallest size tested with a frame, so the pixels stay black.
    const UIItemPtr slot = makeWidget<UIItem>("slot", Rect(20, 20, 11, 11));
    slot->setItemId(kInvisibleStackable);
    slot->getItem()->setRarity(3);
    drawAlone(slot);
    EXPECT_EQ(at(20, 20), rgb(Color::black));
    EXPECT_EQ(at(21, 21), rgb(Color::black));

    // The widget now covers 20 to 31. The coloured line runs at 21 and 30, with the dark border on
    // either side of it.
    slot->setRect(Rect(20, 20, 12, 12));
    drawAlone(slot);
    const Pixel border = rgb(Color(14, 17, 22)), frame = rgb(Color(255, 167, 38)), accent = rgb(Color(255, 224, 147));
    // From the corner at 21 an accent takes 21, 22 and 23, and the frame colour begins at 24; from
    // the corner at 30 it takes 30, 29 and 28, and the frame colour begins at 27.
    const std::vector<std::tuple<int, int, Pixel>> expected = {
        {20, 20, border}, {22, 22, border}, {31, 31, border}, {22, 25, border}, {23, 23, rgb(Color::black)},
        {21, 21, accent}, {23, 21, accent}, {21, 23, accent}, {24, 21, frame},  {21, 24, frame},
        {30, 30, accent}, {30, 28, accent}, {28, 30, accent}, {30, 27, frame},  {27, 30, frame},
        {30, 21, accent}, {21, 30, accent}};
    for(const auto& [x, y, color] : expected)
        EXPECT_EQ(at(x, y), color) << x << "," << y;

    // Rarities 1 and 2 in their own colours, 4 no frame.
    for(const auto& [rarity, color] :
        std::vector<std::pair<int, Color>>{{1, Color(50, 230, 94)}, {2, Color(41, 143, 255)}, {4, Color::black}}) {
        slot->getItem()->setRarity(static_cast<uint8>(rarity));
        drawAlone(slot);
        // The point (25, 21) lies on the line between the two accents, so it shows the frame
        // colour itself.
        EXPECT_EQ(at(25, 21), rgb(color)) << rarity;
    }
}

TEST_F(ThingWidgetTest, CountIsDrawnForStacksAboveOne)
{
    const UIItemPtr slot = makeWidget<UIItem>("slot", Rect(100, 100, 40, 40));
    const Pixel countColor = rgb(Color(231, 231, 231));
    // Draws the slot with the given item and count, and returns how many pixels of its rect have
    // exactly the count's colour. The rightmost such column comes back through the reference, or
    // -1 when there is none.
    const auto countPixels = [&](int id, int count, int& rightmost) {
        slot->setItemId(id);
        slot->setItemCount(count);
        drawAlone(slot);
        int found = 0;
        rightmost = -1;
        for(int y = 100; y < 140; ++y)
            for(int x = 100; x < 140; ++x)
                if(at(x, y) == countColor) {
                    ++found;
                    rightmost = std::max(rightmost, x);
                }
        return found;
    };
    int rightmost = 0;
    EXPECT_GT(countPixels(kInvisibleStackable, 2, rightmost), 0);
    // The widget's last column is 139, so the number sits at the right and leaves at least three
    // columns free.
    EXPECT_LE(rightmost, 136);
    EXPECT_GE(rightmost, 130);
    // A stack of one shows no number, and neither does the other item even with a count of 2.
    EXPECT_EQ(countPixels(kInvisibleStackable, 1, rightmost), 0);
    EXPECT_EQ(countPixels(kPlain, 2, rightmost), 0);
}

TEST_F(ThingWidgetTest, ItemSitsInTheBottomRightOfThePaddingRect)
{
    const UIItemPtr slot = makeWidget<UIItem>("slot", Rect(0, 0, 64, 64));
    // Padding of 32 on the left and top of a 64 x 64 widget leaves the square from 32 to 63, which
    // the item fills from corner to corner.
    slot->setPaddingLeft(32);
    slot->setPaddingTop(32);
    slot->setItemId(kPlain);
    drawAlone(slot);
    EXPECT_EQ(at(32, 32), rgb(kGreen));
    EXPECT_EQ(at(63, 63), rgb(kGreen));
    EXPECT_EQ(at(31, 40), rgb(Color::black));
    slot->setItemVisible(false);
    drawAlone(slot);
    EXPECT_EQ(at(40, 40), rgb(Color::black));
}

// The darkened part in the background colour: all at 0, the left half at 50, none at 100.
TEST_F(ThingWidgetTest, ProgressDarkensWhatItHasNotReached)
{
    // The widget covers 200 to 239 by 100 to 139. The four points read below lie five pixels in
    // from its edges, one in each quarter.
    const UIProgressRectPtr progress = makeWidget<UIProgressRect>("progress", Rect(200, 100, 40, 40));
    progress->setBackgroundColor(Color::red);
    const Pixel red = rgb(Color::red), black = rgb(Color::black);
    struct Case
    {
        float percent;
        Pixel topLeft, topRight, bottomLeft, bottomRight;
    };
    // The clear part grows clockwise from the top: 25 frees the top right quarter, and 50 the
    // bottom right as well.
    for(const Case& c : std::vector<Case>{{0, red, red, red, red},
                                          {50, red, black, red, black},
                                          {100, black, black, black, black},
                                          {25, red, black, red, red}}) {
        progress->setPercent(c.percent);
        drawAlone(progress);
        EXPECT_EQ(at(205, 105), c.topLeft) << c.percent;
        EXPECT_EQ(at(234, 105), c.topRight) << c.percent;
        EXPECT_EQ(at(205, 134), c.bottomLeft) << c.percent;
        EXPECT_EQ(at(234, 134), c.bottomRight) << c.percent;
    }
}

} // namespace
