/*
 * Checks the arithmetic that turns a DPI and a work area into a window's size, scale and place,
 * using fixed numbers and no real window. The cases cover fitting, scaling single boxes, reading a
 * preview size from text and placing the result. The smallest fitted size, 585 by 377 in a 600 by
 * 400 area, is placed again in the last test.
 */
#include <launcher/windowlayout.h>

#include <gtest/gtest.h>

namespace launcher {
namespace {

TEST(FitLayout, ScaleFollowsTheDpiWithinTheWorkArea)
{
    struct Case
    {
        int dpi, workWidth, workHeight;
        int width, height, effectiveDpi;
        double scale;
    };
    // At 120 DPI the scale would be 1.25 and the height 725, more than the 680 available. The
    // expected height is 648, so the scale is 648 / 580 and the width 900 * 648 / 580 = 1005.5,
    // rounded to 1006.
    const Case cases[] = {
        {144, 1920, 1040, 1350, 870, 144, 1.5},
        {96, 1366, 728, 900, 580, 96, 1.0},
        {120, 1280, 680, 1006, 648, 120, 648.0 / 580},
        // The smallest scale wins over a work area that cannot hold it.
        {96, 600, 400, 585, 377, 96, 0.65},
        // Below 96 the effective DPI is 96.
        {72, 1920, 1040, 900, 580, 96, 1.0},
    };
    for(const Case& c : cases) {
        WindowLayout layout = fitLayout(c.dpi, c.workWidth, c.workHeight);
        EXPECT_EQ(layout.width, c.width) << c.dpi << " " << c.workWidth;
        EXPECT_EQ(layout.height, c.height) << c.dpi << " " << c.workWidth;
        EXPECT_EQ(layout.dpi, c.effectiveDpi);
        EXPECT_NEAR(layout.scale, c.scale, 1e-9) << c.dpi << " " << c.workWidth;
    }
}

TEST(FitLayout, BoxesRoundHalvesAwayFromZero)
{
    EXPECT_EQ(box(1.5, 300, 352, 300, 64), (Rect{450, 528, 900, 624}));
    // The edges are rounded, not the size: the right edge is (1 + 1) * 1.25 = 2.5, so 3, where a
    // rounded left edge plus a rounded width would give 2.
    EXPECT_EQ(box(1.25, 1, 2, 1, 2), (Rect{1, 3, 3, 5}));
    EXPECT_EQ(box(0.5, 1, 3, 4, 2), (Rect{1, 2, 3, 3}));
}

TEST(FitLayout, PreviewWorkAreaNeedsTwoNumbersOfAtLeast800By600)
{
    const Rect area{10, 20, 1930, 1060};
    // The text replaces the size and keeps the origin: 10 + 1366 = 1376 and 20 + 728 = 748. Text
    // that is refused gives back the area unchanged.
    EXPECT_EQ(previewWorkArea(area, "1366x728"), (Rect{10, 20, 1376, 748}));
    EXPECT_EQ(previewWorkArea(area, "800x600"), (Rect{10, 20, 810, 620}));
    for(const char* ignored :
        {"", "600x400", "799x600", "1366", "1366x", "x728", "13a6x728", "-1366x728", "1366x728x2", "99999999x728"})
        EXPECT_EQ(previewWorkArea(area, ignored), area) << ignored;
}

TEST(FitLayout, WindowsAreCentredAndKeptInsideTheWorkArea)
{
    const Rect area{0, 0, 600, 400};
    // Odd leftovers round down: (600 - 585) / 2 = 7.5 gives 7, and (400 - 377) / 2 = 11.5 gives
    // 11.
    EXPECT_EQ(placeWindow(area, 585, 377, std::nullopt), (Rect{7, 11, 592, 388}));
    const Rect wide{100, 50, 2020, 1090};
    EXPECT_EQ(placeWindow(wide, 900, 580, std::nullopt), (Rect{610, 280, 1510, 860}));
    // A wanted position is moved back just far enough: 1500 + 900 passes the right edge 2020, so
    // the left edge becomes 2020 - 900 = 1120.
    EXPECT_EQ(placeWindow(wide, 900, 580, std::make_pair(1500, 900)), (Rect{1120, 510, 2020, 1090}));
    EXPECT_EQ(placeWindow(wide, 900, 580, std::make_pair(-40, 0)), (Rect{100, 50, 1000, 630}));
    // Larger than the area: the left and top edges win.
    EXPECT_EQ(placeWindow(wide, 3000, 2000, std::make_pair(500, 500)), (Rect{100, 50, 3100, 2050}));
}

} // namespace
} // namespace launcher
