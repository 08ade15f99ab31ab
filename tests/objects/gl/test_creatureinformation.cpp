/*
 * Checks what drawInformation paints around a creature: health and mana bars, name, highlight
 * marks and icons. The fixture keeps one recorder for the whole test, and its helpers turn the
 * recorded lines into rectangles, text or a small character picture. Each of these helpers empties
 * the recorder, so a test has to take the lines it wants before it calls the next one.
 */
#include "creaturedrawfixture.h"

#include <client/objects/monster.h>
#include <client/objects/npc.h>
#include <framework/graphics/texturemanager.h>

using test::colorLine;
using test::CreatureDrawTest;
using test::DrawRecorder;

namespace {

// Separate bits, combined with | to choose the parts to draw.
constexpr int kBars = 0x1000, kNames = 0x2000, kManaBar = 0x8000;
const Rect kView(0, 0, 800, 600);

class CreatureInformationTest : public CreatureDrawTest
{
protected:
    void SetUp() override
    {
        CreatureDrawTest::SetUp();
        m_recording = std::make_unique<DrawRecorder>();
    }
    void TearDown() override
    {
        // The recorder goes first, while the graphics set up by the base fixture still exist.
        m_recording.reset();
        CreatureDrawTest::TearDown();
    }

    // The box that a name of this creature's font covers when drawn into the rectangle.
    std::string nameAt(const CreaturePtr& creature, const Point& topLeft)
    {
        CachedText text;
        text.setFont(creature->getNameCache().getFont());
        text.setText(creature->getNameCache().getText());
        text.draw(Rect(topLeft, creature->getNameCache().getTextSize()));
        const std::vector<std::string> lines = m_recording->take({"text"});
        return lines.empty() ? "" : lines.front();
    }

    // The filled rectangles drawn, without their colours.
    std::vector<std::string> filled() { return m_recording->take({"drawFilledRect"}); }

    // What the filled rectangles painted inside the area, row by row: '.' for nothing, 'o' for
    // the outline colour, '*' for the colour given, '?' for any other.
    std::vector<std::string> picture(const Rect& area, const Color& fill)
    {
        std::map<std::pair<int, int>, std::string> pixels;
        std::string color;
        for(const std::string& line : m_recording->take()) {
            if(line.rfind("setColor ", 0) == 0)
                color = line.substr(9);
            int l, t, r, b;
            // Edges are inclusive and a later rectangle overwrites an earlier one. An empty
            // rectangle, whose right edge is left of its left edge, paints nothing.
            if(std::sscanf(line.c_str(), "drawFilledRect %d,%d,%d,%d", &l, &t, &r, &b) == 4)
                for(int y = t; y <= b; ++y)
                    for(int x = l; x <= r; ++x)
                        pixels[{x, y}] = color;
        }
        std::vector<std::string> rows;
        for(int y = area.top(); y <= area.bottom(); ++y) {
            std::string row;
            for(int x = area.left(); x <= area.right(); ++x) {
                const auto it = pixels.find({x, y});
                row += it == pixels.end()                                   ? '.'
                       : it->second == stdext::to_string(Color(16, 24, 24)) ? 'o'
                       : it->second == stdext::to_string(fill)              ? '*'
                                                                            : '?';
            }
            rows.push_back(row);
        }
        return rows;
    }

    // Takes ownership of the new creature and gives it a short name, so that there is text to
    // draw.
    CreaturePtr named(Creature* creature)
    {
        CreaturePtr result(creature);
        result->setName("aaa");
        return result;
    }

    // Made once graphics has its painters, so that it is the current one.
    std::unique_ptr<DrawRecorder> m_recording;
};

TEST_F(CreatureInformationTest, HealthBarAndNameAboveTheAnchor)
{
    const CreaturePtr monster = named(new Monster);
    // The fill has 25 pixels inside a 27 pixel outline. 50 percent is 12.5, cut to 12, so it runs
    // from 87 to 98; 1 percent is cut to 0, an empty rectangle ending at 86; 150 percent still
    // fills just the 25.
    const std::pair<int, const char*> cases[] = {
        {100, "87,51,111,52"}, {50, "87,51,98,52"}, {1, "87,51,86,52"}, {150, "87,51,111,52"}};
    for(const auto& [percent, fill] : cases) {
        monster->setHealthPercent(static_cast<uint8>(percent));
        monster->drawInformation(Point(100, 50), false, kView, kBars | kNames);
        const std::vector<std::string> lines = m_recording->take({"setColor", "drawFilledRect", "text"});
        const Color info = monster->getInformationColor();
        const Size name = monster->getNameCache().getTextSize();
        ASSERT_GT(name.width(), 0);
        // The name is centred on the anchor's x and starts 12 pixels above the bar, at 50 - 12 =
        // 38. nameAt may draw here because the monster's lines were taken before.
        EXPECT_EQ(lines,
                  (std::vector<std::string>{colorLine(Color::black), "drawFilledRect 86,50,112,53", colorLine(info),
                                            std::string("drawFilledRect ") + fill, colorLine(info),
                                            nameAt(monster, Point(static_cast<int>(100 - name.width() / 2.0), 38)),
                                            colorLine(Color::white)}))
            << percent;
    }

    // Flags choose the parts.
    monster->drawInformation(Point(100, 50), false, kView, kNames);
    EXPECT_TRUE(filled().empty());
    monster->drawInformation(Point(100, 50), false, kView, kBars);
    EXPECT_TRUE(m_recording->take({"text"}).empty());
}

TEST_F(CreatureInformationTest, ManaBarOnlyForTheLocalPlayerWithItsFlag)
{
    const LocalPlayerPtr player(new LocalPlayer);
    struct Case
    {
        double mana;
        double maxMana;
        const char* fill;
    };
    // 30 of 60 fills 12 of 25 pixels. More than the maximum stays at full width, a negative value
    // gives an empty fill, and a maximum of 0 counts as full.
    for(const Case& c : {Case{30, 60, "87,54,98,55"}, Case{90, 60, "87,54,111,55"}, Case{-5, 60, "87,54,86,55"},
                         Case{0, 0, "87,54,111,55"}}) {
        player->setMana(c.mana, c.maxMana);
        player->drawInformation(Point(100, 50), false, kView, kBars | kManaBar);
        // The mana bar starts 3 pixels below the health bar, so the two outlines share row 53.
        EXPECT_EQ(m_recording->take({"setColor", "drawFilledRect"}),
                  (std::vector<std::string>{
                      colorLine(Color::black), "drawFilledRect 86,50,112,53", colorLine(player->getInformationColor()),
                      "drawFilledRect 87,51,111,52", colorLine(Color::black), "drawFilledRect 86,53,112,56",
                      colorLine(Color(0, 0, 255)), std::string("drawFilledRect ") + c.fill, colorLine(Color::white)}))
            << c.mana << "/" << c.maxMana;
    }
    // Two rectangles are the outline and fill of the health bar alone: first the flag is absent,
    // then the creature is not the local player.
    player->drawInformation(Point(100, 50), false, kView, kBars);
    EXPECT_EQ(filled().size(), 2u);
    const CreaturePtr monster = named(new Monster);
    monster->drawInformation(Point(100, 50), false, kView, kBars | kManaBar);
    EXPECT_EQ(filled().size(), 2u);
}

TEST_F(CreatureInformationTest, NoInformationAtZeroHealthUnlessHighlightTwo)
{
    const CreaturePtr monster = named(new Monster);
    monster->setHealthPercent(0);
    for(int highlight : {0, 1, 3}) {
        monster->drawInformation(Point(100, 50), false, kView, kBars | kNames, highlight);
        EXPECT_TRUE(m_recording->take().empty()) << highlight;
    }
    monster->drawInformation(Point(100, 50), false, kView, kBars | kNames, 2);
    const std::vector<std::string> rects = filled();
    // The mark adds rectangles after the bar, so only a lower limit is checked. The bar has its
    // highlighted width, 86 to 104, and an empty fill.
    ASSERT_GE(rects.size(), 2u);
    EXPECT_EQ(rects[0], "drawFilledRect 86,50,104,53");
    EXPECT_EQ(rects[1], "drawFilledRect 87,51,86,52");
}

TEST_F(CreatureInformationTest, BarAndNameStayInsideTheView)
{
    struct Case
    {
        const char* name;
        bool local;
        Point anchor;
        std::string bar;
        int nameTop;
    };
    const Rect view(0, 0, 200, 200);
    // At the top the bar gives way to the name: it moves down to 12, or to 24 for the local
    // player, while the name starts at 0. At the bottom the bar ends on row 199 and the name keeps
    // the same distance above it, 196 - 12 = 184 or 196 - 24 = 172.
    const Case cases[] = {
        {"top left", false, {5, 3}, "drawFilledRect 0,12,26,15", 0},
        {"top left, local player", true, {5, 3}, "drawFilledRect 0,24,26,27", 0},
        {"bottom", false, {100, 198}, "drawFilledRect 86,196,112,199", 184},
        {"bottom, local player", true, {100, 198}, "drawFilledRect 86,196,112,199", 172},
        {"right", false, {195, 100}, "drawFilledRect 173,100,199,103", 88},
    };
    for(const Case& c : cases) {
        const CreaturePtr creature = named(c.local ? static_cast<Creature*>(new LocalPlayer) : new Monster);
        creature->drawInformation(c.anchor, false, view, kBars | kNames);
        const std::vector<std::string> lines = m_recording->take({"drawFilledRect", "text"});
        ASSERT_EQ(lines.size(), 3u) << c.name;
        EXPECT_EQ(lines[0], c.bar) << c.name;
        const Size size = creature->getNameCache().getTextSize();
        // Centred on the anchor, then kept between 0 and the last start that fits. In this view a
        // name 20 pixels wide at anchor 195 would move from 185 to 180.
        int nameLeft =
            std::clamp(static_cast<int>(c.anchor.x - size.width() / 2.0), 0, view.right() - size.width() + 1);
        EXPECT_EQ(lines[2], nameAt(creature, Point(nameLeft, c.nameTop))) << c.name;
    }
}

TEST_F(CreatureInformationTest, HighlightMarksPixelByPixel)
{
    const CreaturePtr monster = named(new Monster);
    // One picture for each highlight from 1 to 3. The third mark has only five painted rows, so
    // its sixth is blank.
    const std::vector<std::string> expected[] = {
        {".ooo*ooo.", ".oo***oo.", "o*******o", "o*******o", ".oo***oo.", ".ooo*ooo."},
        {".ooo*ooo.", "ooo***ooo", "o**o*o**o", "o**o*o**o", "oooo*oooo", "...o*o..."},
        {"..o*.*o..", ".o*o..*o.", "o*.....*o", "o*.....*o", ".o*..o*o.", "........."},
    };
    const Color fills[] = {Color(224, 199, 112), Color(159, 216, 198), Color(50, 155, 255)};
    for(int highlight = 1; highlight <= 3; ++highlight) {
        monster->drawInformation(Point(100, 50), false, kView, kBars, highlight);
        // The bar is 19 pixels wide and the mark starts 2 pixels right of it, at x 106.
        EXPECT_EQ(picture(Rect(105, 50, 11, 6), fills[highlight - 1]), [&] {
            std::vector<std::string> rows;
            // The blank column added on each side proves that the mark paints nothing beyond its
            // nine columns.
            for(const std::string& row : expected[highlight - 1])
                rows.push_back("." + row + ".");
            return rows;
        }()) << highlight;
    }
    monster->drawInformation(Point(100, 50), false, kView, kBars, 1);
    const std::vector<std::string> rects = filled();
    EXPECT_EQ(rects[0], "drawFilledRect 86,50,104,53");
    EXPECT_EQ(rects[1], "drawFilledRect 87,51,103,52");

    // Against the view's right and bottom edges the mark moves inside (over the bar, left out here).
    monster->drawInformation(Point(100, 50), false, Rect(0, 0, 110, 53), 0, 3);
    const std::vector<std::string> corner = picture(Rect(101, 47, 9, 5), fills[2]);
    EXPECT_EQ(corner, std::vector<std::string>(expected[2].begin(), expected[2].end() - 1));
}

TEST_F(CreatureInformationTest, MarkIconsBesideTheBar)
{
    write("mark.png", solidPng(11, 11, Color::red));
    const CreaturePtr monster = named(new Monster);
    monster->setSkull(1);
    monster->setShield(1);
    monster->setEmblem(1);
    monster->setType(2);
    monster->setIcon(1);
    // These setters share one signature and can be called through a member pointer; the shield's
    // takes a second argument and is called separately.
    for(auto setter :
        {&Creature::setSkullTexture, &Creature::setEmblemTexture, &Creature::setTypeTexture, &Creature::setIconTexture})
        (monster.get()->*setter)("/mark.png");
    monster->setShieldTexture("/mark.png", false);
    monster->drawInformation(Point(100, 50), false, kView, 0);
    // Icons appear even with no flag set. Two of them share the place at 111,55, where the later
    // one covers the earlier.
    EXPECT_EQ(m_recording->take({"drawTexturedRect"}),
              (std::vector<std::string>{"drawTexturedRect 111,55,121,65", "drawTexturedRect 99,55,109,65",
                                        "drawTexturedRect 111,66,121,76", "drawTexturedRect 123,66,133,76",
                                        "drawTexturedRect 111,55,121,65"}));
    // A highlight moves the upper icons down by one pixel, from 55 to 56, and leaves the lower row
    // at 66.
    monster->drawInformation(Point(100, 50), false, kView, 0, 1);
    EXPECT_EQ(m_recording->take({"drawTexturedRect"}),
              (std::vector<std::string>{"drawTexturedRect 111,56,121,66", "drawTexturedRect 99,56,109,66",
                                        "drawTexturedRect 111,66,121,76", "drawTexturedRect 123,66,133,76",
                                        "drawTexturedRect 111,56,121,66"}));
    // Type 255 and skull 0 mean no icon even though their textures are still set, so three of the
    // five remain.
    monster->setType(255);
    monster->setSkull(0);
    monster->drawInformation(Point(100, 50), false, kView, 0);
    EXPECT_EQ(m_recording->take({"drawTexturedRect"}).size(), 3u);
}

TEST_F(CreatureInformationTest, ColoursAndBarsOfNpcs)
{
    const CreaturePtr npc = named(new Npc);
    auto fillColor = [&](bool grey) {
        npc->drawInformation(Point(100, 50), grey, kView, kBars);
        const std::vector<std::string> lines = m_recording->take({"setColor"});
        // The first colour belongs to the outline and the second to the fill.
        return lines.size() > 1 ? lines[1] : "";
    };
    EXPECT_EQ(fillColor(false), colorLine(npc->getInformationColor()));
    g_game.enableFeature(Qzc::NpcNameColour);
    // The special colour applies at full health and gives way to grey when that is asked for. At
    // 99 percent the usual information colour returns.
    EXPECT_EQ(fillColor(false), colorLine(Color(102, 204, 255)));
    EXPECT_EQ(fillColor(true), colorLine(Color(96, 96, 96)));
    npc->setHealthPercent(99);
    EXPECT_EQ(fillColor(false), colorLine(npc->getInformationColor()));

    g_game.enableFeature(Qzc::NpcHealthBarOff);
    npc->drawInformation(Point(100, 50), false, kView, kBars | kNames);
    // With this feature an NPC gets no bar even when the flag asks for it, while the monster below
    // keeps its outline and fill.
    EXPECT_TRUE(filled().empty());
    const CreaturePtr monster = named(new Monster);
    monster->drawInformation(Point(100, 50), false, kView, kBars);
    EXPECT_EQ(filled().size(), 2u);
}

} // namespace
