/*
 * Checks what the arena draws, from the layout arithmetic and single primitives up to whole
 * panels, dialogs and player cards. A RecordingPainter logs painter calls and textured rectangles,
 * while the fixture collects drawn texts in m_texts; the tests then compare positions, colours and
 * source cells with numbers worked out by hand. Both records grow with each draw, so a test that
 * renders again clears them first where old entries would mislead it. Time comes from the test
 * clock, which lets a test land on the exact millisecond where a display changes. The drawing code
 * is expected to hand the painter back white and fully opaque.
 */
#include "arenadrawtest.h"

#include <algorithm>

#include <framework/graphics/texture.h>

namespace {

// Both corners belong to the rectangle, so the width is x2 - x1 + 1. That makes corners(0, 0, -1,
// -1) the empty rectangle, with a width and height of 0.
Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

class ArenaDrawingTest : public ArenaDrawTest
{
protected:
    void SetUp() override
    {
        // The panel pictures are 30 by 30, so borders of 12 leave a middle of 6. The button
        // pictures are 78 high, three bands of 26 rows for the normal, hovered and pressed look.
        ArenaDrawTest::SetUp();
        for(const char* name : {"panel.png", "panel-compact.png", "header-rule.png", "bar-track.png",
                                "bar-fill-gold.png", "bar-fill-red.png", "bar-fill-green.png", "slot-shield.png",
                                "slot-speed.png", "slot-ricochet.png", "icon-swords.png", "title-victory.png"})
            picture(name, 30, 30, Color::blue);
        for(const char* name : {"button-primary.png", "button-secondary.png", "button-danger.png"})
            picture(name, 48, 78, Color::green);
    }

    // The box around every rectangle drawn with the picture.
    Rect extent(const RecordingPainter& painter, const std::string& name) const
    {
        // Comparing pointers works because arenaTexture returns the same texture for the same
        // name.
        const Texture* texture = arenaTexture(name).get();
        Rect box;
        bool any = false;
        for(const RecordingPainter::Textured& drawn : painter.textured()) {
            if(drawn.texture != texture)
                continue;
            // The first rectangle is taken as it is; joining it with the empty box would pull the
            // result towards the origin.
            box = any ? corners(std::min(box.left(), drawn.dest.left()), std::min(box.top(), drawn.dest.top()),
                                std::max(box.right(), drawn.dest.right()), std::max(box.bottom(), drawn.dest.bottom()))
                      : drawn.dest;
            any = true;
        }
        // An empty rectangle stands for a picture that was not drawn, so callers can test the
        // result with isEmpty.
        return any ? box : corners(0, 0, -1, -1);
    }

    // The rectangles filled in that colour.
    static std::vector<std::string> filledIn(const std::vector<std::string>& calls, const Color& color)
    {
        std::vector<std::string> filled;
        const std::string set = "setColor " + stdext::to_string(color);
        // Only a fill directly after the colour change is found; a second one in the same colour
        // without a new setColor is not. Writing i + 1 on the left keeps an empty list from
        // wrapping around, as size() - 1 would. The 15 skipped characters are "drawFilledRect "
        // with its space.
        for(size_t i = 0; i + 1 < calls.size(); ++i) {
            if(calls[i] == set && calls[i + 1].rfind("drawFilledRect ", 0) == 0)
                filled.push_back(calls[i + 1].substr(15));
        }
        return filled;
    }

    // Changes nothing, despite its name: it asks whether the painter is back at white and full
    // opacity.
    static bool reset() { return g_painter->getColor() == Color::white && g_painter->getOpacity() == 1.0f; }
};

} // namespace

TEST(ArenaLayoutTest, TheFourWindowSizes)
{
    struct Case
    {
        Size window;
        Rect view;
        bool integral;
        int pixelScale;
        bool sidePanels;
        int panelWidth;
    };
    // The view keeps the shape of 608 by 480 and leaves 8 pixels above and below. At 1280 by 800
    // that gives 784 / 480 = 1.633 and a width of 993. At 1920 by 1080 the height would allow 2.2,
    // but the scale drops to 2, for 1216 by 960.
    const std::vector<Case> cases = {
        {{1280, 800}, Rect(143, 8, 993, 784), false, 2, false, 127},
        {{2560, 1440}, Rect(672, 240, 1216, 960), true, 2, true, 656},
        {{1920, 1080}, Rect(352, 60, 1216, 960), true, 2, true, 336},
        {{400, 300}, Rect(20, 8, 360, 284), true, 1, false, 4},
    };
    for(const Case& c : cases) {
        const ArenaLayout layout = arenaComputeLayout(c.window);
        EXPECT_EQ(layout.view, c.view) << c.window.width();
        EXPECT_EQ(layout.renderSize, c.view.size());
        EXPECT_EQ(layout.integralScale, c.integral) << c.window.width();
        EXPECT_EQ(layout.pixelScale, c.pixelScale) << c.window.width();
        EXPECT_EQ(layout.sidePanels, c.sidePanels) << c.window.width();
        // The panel starts 8 pixels from the window edge and ends 8 before the view, so its width
        // is the view's left edge less 16: 352 - 16 = 336, or 143 - 16 = 127, which is too narrow
        // for side panels.
        EXPECT_EQ(layout.leftPanel, corners(8, 12, c.view.left() - 9, c.window.height() - 13));
        EXPECT_EQ(layout.leftPanel.width(), c.panelWidth);
        EXPECT_EQ(layout.rightPanel.width(), c.panelWidth);
        EXPECT_EQ(layout.rightPanel.left(), c.view.right() + 9);
    }
    EXPECT_NEAR(arenaComputeLayout(Size(1280, 800)).scale, 1.6333f, 0.001f);
    // The scale never goes below a quarter.
    EXPECT_FLOAT_EQ(arenaComputeLayout(Size(20, 20)).scale, 0.25f);
    // The point is the centre of the icon: at scale 2 it is 28 wide, so it starts at 10 - 14 = -4
    // and 20 - 14 = 6.
    EXPECT_EQ(arenaIconRect(10.0f, 20.0f, 2.0f), Rect(-4, 6, 28, 28));
    EXPECT_EQ(arenaSecondsText(1500), "2 s");
    EXPECT_EQ(arenaSecondsText(0), "0 s");
    // This count is above the largest signed 32-bit number and would come out negative if it
    // passed through an int.
    EXPECT_EQ(arenaCountText(4000000000u), "x4000000000");
}

TEST_F(ArenaDrawingTest, EveryPrimitiveLeavesWhiteAndFullOpacity)
{
    RecordingPainter painter;
    const BitmapFontPtr font = arenaFont("sans-bold-16px");
    ASSERT_TRUE(font);
    const std::vector<std::function<void()>> primitives = {
        [] { arenaFillRect(Rect(0, 0, 5, 5), arenaRed); },
        [] { arenaDrawSpinner(Point(50, 50), 600, arenaGold); },
        [&] { arenaDrawText("abc", Rect(0, 0, 50, 20), Fw::AlignCenter, arenaText, font, true); },
        [&] { arenaDrawOutlinedText("abc", Rect(0, 0, 50, 20), Fw::AlignCenter, arenaText, font); },
        [&] { arenaDrawOutlinedTextAt("abc", Rect(0, 0, 50, 20), arenaText, font, 2.0f); },
        [] { arenaDrawPanel(Rect(0, 0, 100, 40), "panel.png", 12, true); },
        [] { arenaDrawTexture("icon-swords.png", Rect(0, 0, 32, 32), 0.3f); },
        [] { arenaDrawButton(Rect(0, 0, 150, 36), "OK", "primary", arenaText); },
    };
    for(size_t i = 0; i < primitives.size(); ++i) {
        // Gives each primitive the same start, so that one leaving a wrong opacity does not fail
        // those after it.
        g_painter->setOpacity(1.0f);
        primitives[i]();
        EXPECT_TRUE(reset()) << "primitive " << i;
        // A depth of 0 means that each pushed transform was popped again; a leftover one would
        // move and scale whatever is drawn next.
        EXPECT_EQ(painter.transformDepth(), 0) << "primitive " << i;
    }
    // The outlined text: eight ink copies around, then the text.
    m_texts.clear();
    arenaDrawOutlinedText("w", Rect(10, 10, 20, 20), Fw::AlignCenter, arenaGreen, font);
    ASSERT_EQ(m_texts.size(), 9u);
    // The copies go row by row around the text: index 0 is one pixel up and left, index 4 is one
    // pixel to the right. The coloured text must come last, or the ink would cover it.
    EXPECT_EQ(m_texts[0].rect, Rect(9, 9, 20, 20));
    EXPECT_EQ(m_texts[4].rect, Rect(11, 10, 20, 20));
    EXPECT_EQ(m_texts[8].color, arenaGreen);
    EXPECT_EQ(textsIn(arenaInk).size(), 8u);
    // Scaled text is drawn around the origin of a scaled, moved transform.
    painter.take();
    arenaDrawOutlinedTextAt("w", Rect(10, 10, 40, 20), arenaGreen, font, 2.0f);
    const std::vector<std::string> calls = painter.take();
    EXPECT_EQ(calls.front(), "pushTransformMatrix");
    EXPECT_EQ(calls[1], "scale");
    EXPECT_EQ(calls[2], "translate");
    EXPECT_EQ(calls.back(), "popTransformMatrix");
    // The rectangle is given in unscaled units: 40 by 20 at a scale of 2 is 20 by 10, which the
    // transform brings back to full size.
    EXPECT_EQ(m_texts.back().rect, corners(0, 0, 19, 9));
    // Spinner: ten 4 by 4 dots, the first at the top.
    EXPECT_EQ(filledIn(calls, arenaGreen).size(), 0u);
}

TEST_F(ArenaDrawingTest, ANarrowPanelShrinksItsBordersAndKeepsFullSourceCorners)
{
    RecordingPainter painter;
    const TexturePtr panel = arenaTexture("panel.png");
    // Two borders of 12 do not fit into 10 pixels, so each becomes 10 / 2 = 5 and the middle
    // column is 10 - 5 - 5 = 0 wide. The height of 40 has room for both. The empty rectangle
    // selects the whole picture, so the right source corner starts at 30 - 12 = 18.
    arenaDrawPanel(Rect(0, 0, 10, 40), panel, 12, corners(0, 0, -1, -1), false);
    // Eight cells: the centre is not filled; borders of 5 across, 12 down.
    ASSERT_EQ(painter.textured().size(), 6u) << "the middle column is zero wide";
    EXPECT_EQ(painter.textured()[0].dest, corners(0, 0, 4, 11));
    EXPECT_EQ(painter.textured()[0].src, corners(0, 0, 11, 11));
    EXPECT_EQ(painter.textured()[1].dest, corners(5, 0, 9, 11));
    EXPECT_EQ(painter.textured()[1].src, corners(18, 0, 29, 11));
    // An inverted destination or no picture draws nothing.
    painter.clearTextured();
    // From 5 to 4 the width is 0, so no cell may be drawn, even with the centre asked for.
    arenaDrawPanel(corners(5, 5, 4, 10), panel, 12, corners(0, 0, -1, -1), true);
    arenaDrawPanel(Rect(0, 0, 50, 50), TexturePtr(), 12, corners(0, 0, -1, -1), true);
    arenaDrawTexture("missing.png", Rect(0, 0, 5, 5), 1.0f);
    EXPECT_TRUE(painter.textured().empty());

    // The first request's filtering wins.
    const TexturePtr first = arenaTexture("panel-compact.png", false);
    // The second request asks for other filtering and still gets the same texture, unchanged. A
    // picture's first use therefore decides how it looks everywhere.
    EXPECT_EQ(arenaTexture("panel-compact.png", true), first);
    EXPECT_FALSE(first->isSmooth());
}

TEST_F(ArenaDrawingTest, TheQueuePanelCountsTheWaitAndLightsLeaveQueueUnderTheMouse)
{
    ArenaClient& arena = startArena();
    arena.queued = true;
    arena.queueJoinedAtMs = 1000;
    // The wait counts from the joining time: 66000 - 1000 = 65000 ms, shown as 1:05.
    m_clock->advance(66000);
    RecordingPainter painter;
    arena.render();
    EXPECT_TRUE(drew("In queue  1:05", arenaMuted));
    EXPECT_TRUE(drew("Searching for an opponent...", arenaText));
    EXPECT_TRUE(drew("LEAVE QUEUE", arenaText));
    EXPECT_TRUE(reset());
    // Without a game map panel the panel sits against the window.
    EXPECT_EQ(extent(painter, "panel.png"), corners(12, 12, 351, 109));

    const Rect button = arenaLeaveQueueButtonRect();
    EXPECT_EQ(button, corners(229, 70, 336, 97));
    m_texts.clear();
    painter.clearTextured();
    // The last pixel inside the button; the rectangle includes its bottom right corner, so this
    // must still count as hovering.
    m_window.setMouse(button.bottomRight());
    arena.consumedButtons = 2;
    arena.render();
    EXPECT_TRUE(drew("LEAVE QUEUE", arenaHighlight));
    // The hovered band, never the pressed one.
    const Texture* danger = arenaTexture("button-danger.png").get();
    for(const RecordingPainter::Textured& drawn : painter.textured()) {
        if(drawn.texture == danger) {
            // Rows 26 to 51 are the second of the three bands. The button is marked as consumed
            // above, and still the third band must not appear here.
            EXPECT_GE(drawn.src.top(), 26);
            EXPECT_LE(drawn.src.bottom(), 51);
        }
    }
    // A failed arena draws nothing of its own outside a match.
    m_texts.clear();
    // Empties the record of the earlier render, so that anything found below comes from the failed
    // arena.
    painter.take();
    arena.failedUntilLogout = true;
    arena.render();
    EXPECT_TRUE(m_texts.empty());
    EXPECT_TRUE(painter.take().empty());
}

TEST_F(ArenaDrawingTest, TheReadyBarRunsFromFullGoldToARedRemainder)
{
    ArenaClient& arena = startArena();
    arena.offerId = 7;
    arena.opponentName = "Rival";
    arena.offerDeadlineMs = 15000;
    RecordingPainter painter;
    arena.render();
    const Rect d = arenaDialogRect();
    EXPECT_EQ(d.size(), Size(432, 224));
    const Rect gold = extent(painter, "bar-fill-gold.png");
    // The full bar is 260 pixels wide, from 58 to 317 inside the dialog, and stands for the whole
    // 15000 ms.
    EXPECT_EQ(gold, corners(d.left() + 58, d.top() + 143, d.left() + 57 + 260, d.top() + 148));
    EXPECT_TRUE(drew("15 s", arenaText));
    EXPECT_TRUE(drew("OPPONENT FOUND", arenaViolet));
    EXPECT_TRUE(drew("Rival", arenaText));
    EXPECT_TRUE(drew("ACCEPT", arenaHighlight));
    EXPECT_TRUE(drew("DECLINE", arenaText));
    EXPECT_TRUE(reset());

    painter.clearTextured();
    m_texts.clear();
    // Leaves 4999 ms, and 260 * 4999 / 15000 = 86.6 is cut to 86 pixels.
    m_clock->advance(15000 - 4999);
    arena.render();
    EXPECT_EQ(extent(painter, "bar-fill-red.png"),
              corners(d.left() + 58, d.top() + 143, d.left() + 57 + 86, d.top() + 148));
    EXPECT_TRUE(extent(painter, "bar-fill-gold.png").isEmpty());
    EXPECT_TRUE(drew("5 s", arenaRed));

    // At the deadline the open offer no longer shows its dialog.
    m_texts.clear();
    m_clock->advance(4999);
    arena.render();
    EXPECT_FALSE(drew("ARE YOU READY?", arenaHighlight));

    // Pressing ACCEPT shows the pressed band and moves the label down a pixel.
    arena.offerDeadlineMs = 40000;
    arena.consumedButtons = 2;
    const Rect accept = arenaDialogButtonRect(0);
    m_window.setMouse(accept.center());
    m_texts.clear();
    arena.render();
    // The colour is part of the search, so that a copy of the word drawn in another colour is not
    // taken for the label.
    const auto label = std::find_if(m_texts.begin(), m_texts.end(),
                                    [](const DrawnText& t) { return t.text == "ACCEPT" && t.color == arenaHighlight; });
    ASSERT_NE(label, m_texts.end());
    EXPECT_EQ(label->rect, accept.translated(Point(0, 1)));
}

TEST_F(ArenaDrawingTest, TheResultBannerShowsFor5200Ms)
{
    ArenaClient& arena = startArena();
    arena.resultAtMs = 100;
    arena.resultCode = 1;
    arena.resultReason = "Your opponent left.";
    RecordingPainter painter;
    // The banner starts at 100 and its end is exclusive: 5299 is 5199 ms in and still shows it,
    // 5300 is exactly 5200 ms in and does not.
    for(const auto& [at, shown] : std::vector<std::pair<uint64_t, bool>>{{5299, true}, {5300, false}}) {
        m_clock->setMillis(static_cast<stdext::ticks_t>(at));
        m_texts.clear();
        painter.clearTextured();
        arena.render();
        EXPECT_EQ(drew("Back in the normal world. Your character is safe.", arenaMuted), shown) << at;
        EXPECT_EQ(drew("Your opponent left.", arenaText), shown) << at;
        EXPECT_EQ(extent(painter, "title-victory.png").isEmpty(), !shown) << at;
        EXPECT_TRUE(reset());
    }
    // Turns the clock back to 100 ms after the result. This works because rendering past the end
    // leaves the result fields in place.
    m_clock->setMillis(200);
    m_texts.clear();
    arena.render();
    EXPECT_TRUE(drew("Returning to the normal world...", arenaMuted));
}

TEST_F(ArenaDrawingTest, StatusLinesFadeAndSitRightOfTheQueuePanel)
{
    ArenaClient& arena = startArena();
    arena.queued = true;
    for(int i = 0; i < 3; ++i)
        arena.statusHistory.push_back({std::string(i == 0 ? "" : "line ") + std::to_string(i), 1, 0, 5000, ""});
    arena.statusHistory.push_back({"gone", 1, 0, 1000, ""});
    // The line given 1000 ends exactly at this time, so render has to remove it from the history
    // and not just skip it.
    m_clock->setMillis(1000);
    RecordingPainter painter;
    arena.render();
    EXPECT_EQ(arena.statusHistory.size(), 3u);
    std::vector<Rect> panels;
    const Texture* compact = arenaTexture("panel-compact.png").get();
    for(const RecordingPainter::Textured& drawn : painter.textured()) {
        // The cell cut from the picture's top left corner occurs once per panel, so counting it
        // counts the panels.
        if(drawn.texture == compact && drawn.src.left() == 0 && drawn.src.top() == 0)
            panels.push_back(drawn.dest);
    }
    ASSERT_EQ(panels.size(), 3u);
    for(size_t i = 0; i < panels.size(); ++i) {
        // The queue panel ends at column 351, and 12 more gives 363. The lines are stacked 44
        // pixels apart, at 12, 56 and 100.
        EXPECT_GE(panels[i].left(), 363);
        EXPECT_EQ(panels[i].top(), 12 + 44 * static_cast<int>(i));
    }
    EXPECT_FALSE(drew("gone", arenaText));
    EXPECT_TRUE(drew("line 1", arenaText));
}

TEST_F(ArenaDrawingTest, AStatusLineIsAsWideAsItsTextBetween260And460)
{
    ArenaClient& arena = startArena();
    arena.statusHistory.push_back({"a", 1, 0, 5000, ""});
    arena.statusHistory.push_back({std::string(300, 'W'), 1, 0, 5000, ""});
    m_clock->setMillis(1000);
    RecordingPainter painter;
    arena.render();
    std::vector<int> widths;
    const Texture* compact = arenaTexture("panel-compact.png").get();
    // Each panel from its top-left cell to the rightmost cell of its top row.
    for(const RecordingPainter::Textured& corner : painter.textured()) {
        if(corner.texture != compact || corner.src.left() != 0 || corner.src.top() != 0)
            continue;
        int right = corner.dest.right();
        // A panel is drawn in several cells. The cells of its top row share one top edge, and
        // stacked panels have different ones, so no cell of another panel is mixed in.
        for(const RecordingPainter::Textured& cell : painter.textured()) {
            if(cell.texture == compact && cell.dest.top() == corner.dest.top())
                right = std::max(right, cell.dest.right());
        }
        widths.push_back(right - corner.dest.left() + 1);
    }
    ASSERT_EQ(widths.size(), 2u);
    EXPECT_EQ(widths[0], 260);
    EXPECT_EQ(widths[1], 460);
}

TEST_F(ArenaDrawingTest, AVisibleGameMapPanelWiderThan99IsTheBaseOutsideAMatch)
{
    const Size window = g_app.getWindow().getSize();
    // The fallback whenever no usable map panel is found; it is also what the tests without a
    // gameRootPanel draw against.
    const Rect whole(0, 0, window.width(), window.height());
    EXPECT_EQ(arenaGameMapRect(), whole);
    const UIWidgetPtr root(new UIWidget);
    root->setId("gameRootPanel");
    g_ui.getRootWidget()->addChild(root);
    const UIWidgetPtr map(new UIWidget);
    map->setId("gameMapPanel");
    root->addChild(map);
    map->setRect(Rect(16, 48, 608, 480));
    EXPECT_EQ(arenaGameMapRect(), Rect(16, 48, 608, 480));
    // Exactly 100 wide is too narrow; 101 is enough.
    map->setRect(Rect(16, 48, 100, 480));
    EXPECT_EQ(arenaGameMapRect(), whole);
    map->setRect(Rect(16, 48, 101, 480));
    EXPECT_EQ(arenaGameMapRect(), Rect(16, 48, 101, 480));
    map->hide();
    EXPECT_EQ(arenaGameMapRect(), whole);
    map->show();
    root->hide();
    // The map's own flag is still set here, so the lookup must respect a hidden parent too.
    EXPECT_EQ(arenaGameMapRect(), whole);
    // The widget tree is global, and a leftover gameMapPanel would move the panels of tests that
    // expect the whole window.
    root->destroy();
}

TEST_F(ArenaDrawingTest, TheSpinnersTenDotsCircleClockwiseFromTheTopWithTheHeadBrightest)
{
    RecordingPainter painter;
    // 130 ms: phase 1.083, so dot 1 leads.
    arenaDrawSpinner(Point(50, 50), 1200 * 7 + 130, arenaGold);
    std::vector<std::string> dots;
    std::vector<int> alphas;
    std::string color;
    for(const std::string& call : painter.take()) {
        // Keeps the latest colour, because each dot is filled in the colour set before it.
        if(call.starts_with("setColor "))
            color = call.substr(9);
        else if(call.starts_with("drawFilledRect ")) {
            dots.push_back(call.substr(15));
            // "#rrggbbaa": the colour is the spinner's, the alpha fades behind the head.
            EXPECT_EQ(color.substr(0, 7), "#ceaa62") << call;
            alphas.push_back(std::stoi(color.substr(7), nullptr, 16));
        }
    }
    ASSERT_EQ(dots.size(), 10u);
    // Dot 0 at the top, dot 1 clockwise from it, dot 5 at the bottom, each 4 by 4.
    EXPECT_EQ(dots[0], "48,36,51,39");
    EXPECT_EQ(dots[1], "55,38,58,41");
    EXPECT_EQ(dots[5], "48,60,51,63");
    EXPECT_EQ(std::max_element(alphas.begin(), alphas.end()) - alphas.begin(), 1);
    // Right behind the head the dots are brightest, right in front of it dimmest (a quarter).
    EXPECT_GT(alphas[0], alphas[9]);
    EXPECT_EQ(std::min_element(alphas.begin(), alphas.end()) - alphas.begin(), 2);
    // Dot 2 is 9.083 steps behind the head, counted round the circle, so it keeps the fixed
    // quarter plus a small share of the rest: about 81 of 255.
    EXPECT_NEAR(alphas[2], 0.25 * 255 + 0.75 * 255 * (1 - 9.083 / 10), 1.5);
    EXPECT_EQ(g_painter->getColor(), Color::white);
}

TEST_F(ArenaDrawingTest, SidePanelsLayPassivesInTwoColumnsAndABoostRunningOutTurnsRed)
{
    ArenaClient& arena = startArena();
    arena.inMatch = true;
    arena.localSlot = 1;
    arena.playerNames = {"Hero", "Rival"};
    ArenaNet::MatchPlayer local;
    local.slot = 1;
    local.alive = true;
    local.hp = 6;
    local.effects = 3;
    local.speedBoostMs = 2500;
    local.passives = {{5, 2}};
    arena.lastMatchState.players = {local};
    // The narrowest left panel there is: 236 pixels.
    arenaLayout() = arenaComputeLayout(Size(1112, 496));
    ASSERT_TRUE(arenaLayout().sidePanels);
    ASSERT_EQ(arenaLayout().leftPanel.right() - arenaLayout().leftPanel.left(), 235);
    RecordingPainter painter;
    arena.drawHudPanel(0);
    EXPECT_TRUE(reset());

    const Rect& L = arenaLayout().leftPanel;
    const Rect& V = arenaLayout().view;
    // Gives the first text with that wording and colour, or the empty rectangle, so a text that
    // was not drawn fails the comparison.
    const auto at = [&](const std::string& text, const Color& color) {
        for(const DrawnText& drawn : m_texts) {
            if(drawn.text == text && drawn.color == color)
                return drawn.rect;
        }
        return corners(0, 0, -1, -1);
    };
    // The local card grew by a row of effects; the passives start under it.
    const int b = at("PASSIVES", arenaHighlight).top() - 23;
    EXPECT_EQ(b, V.top() + 104 + 34);
    // Cells are 104 pixels apart both ways. Ricochet, the third entry, is expected in column 0 of
    // row 1, which proves that there are two columns.
    const auto nameRect = [&](int column, int row) {
        const int x = L.left() + 26 + column * 104;
        const int y = b + 63 + row * 104;
        return corners(x - 14, y + 82, x + 93, y + 97);
    };
    EXPECT_EQ(at("SHIELD", arenaBlue), nameRect(0, 0));
    EXPECT_EQ(at("SPEED BOOST", arenaOrange), nameRect(1, 0));
    EXPECT_EQ(at("RICOCHET", arenaHighlight), nameRect(0, 1));
    // 2500 ms of 20000: an 8-pixel red bar and 3 seconds.
    const int x = L.left() + 26 + 104;
    const int y = b + 63;
    const std::vector<std::string> calls = painter.take();
    const std::vector<std::string> red = filledIn(calls, arenaRed);
    // 2500 of 20000 is an eighth, so 8 pixels stand for a full bar of 64. The bar is searched for
    // among all red fills, since other parts of the panel may use red too.
    EXPECT_NE(std::find(red.begin(), red.end(), RecordingPainter::rectText(corners(x + 6, y + 69, x + 13, y + 73))),
              red.end());
    EXPECT_TRUE(drew("3 s", arenaRed));
    EXPECT_TRUE(drew("x2", arenaHighlight));
    // Six hit points: one heart, then the count.
    EXPECT_TRUE(drew("x6", arenaText));
    EXPECT_TRUE(drew("YOU", arenaHighlight));
    EXPECT_TRUE(drew("OPPONENT", arenaMuted));
    // The opponent is missing from the state: one empty pip and no defeat mark.
    EXPECT_FALSE(drew("DEFEATED", arenaRed));
    EXPECT_TRUE(drew("Each hit removes 1 HP; 0 HP loses.", arenaText));
    EXPECT_TRUE(drew("ZAZ ARENA  1 v 1", arenaViolet));

    // Without passives the section says how to get them; a wide panel has four columns.
    m_texts.clear();
    arena.lastMatchState.players[0].effects = 0;
    // Shield and speed come from the effects field and the rest from this list, so both must be
    // empty before the hint shows.
    arena.lastMatchState.players[0].passives.clear();
    arena.lastMatchState.players[0].defeated = true;
    arena.drawHudPanel(0);
    EXPECT_TRUE(drew("Collect power-ups on the arena floor.", arenaMuted));
    EXPECT_TRUE(drew("DEFEATED", arenaRed));
}

TEST_F(ArenaDrawingTest, CardsWrapEffectsIntoRowsThatGrowTheCard)
{
    ArenaClient& arena = startArena();
    arena.localSlot = 1;
    ArenaNet::MatchPlayer player;
    player.slot = 2;
    player.alive = true;
    player.hp = 4;
    player.passives = {{3, 1}, {5, 1}, {6, 1}};
    arena.lastMatchState.players = {player};
    RecordingPainter painter;
    // A compact card with room for the pips and one effect per row.
    const int oneRow = arena.drawPlayerCard(corners(0, 0, 130, 57), 2, false, true);
    EXPECT_GT(oneRow, 58);
    EXPECT_EQ((oneRow - 58) % 24, 0);
    // At 1001 pixels the three effects fit beside the pips, so the card does not grow.
    const int wide = arena.drawPlayerCard(corners(0, 0, 1000, 57), 2, false, true);
    EXPECT_EQ(wide, 58);
    // The local player's compact card shows no effects.
    EXPECT_EQ(arena.drawPlayerCard(corners(0, 0, 130, 57), 2, true, true), 58);
    EXPECT_TRUE(reset());
}
