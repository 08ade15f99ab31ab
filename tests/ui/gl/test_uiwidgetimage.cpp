/*
 * Checks how images and icons are cut, stretched, tiled, sized and placed. A test writes a small
 * picture of plain colours, names it without its extension as the source and draws the widget, so
 * that the colour at a pixel tells which part of the picture landed there. The alignment table
 * compares recorded destination rectangles instead. Rectangles include their right and bottom
 * edges, so 16 columns from 42 end at 57.
 */
#include "uigltest.h"

#include <tests/support/recordingpainter.h>

using UIWidgetImageTest = UIGlTest;

TEST_F(UIWidgetImageTest, NineSliceOfBorders4OnA6x6WidgetDrawsOnlyTheOverlappingCorners)
{
    // 12 x 12: the four 4 x 4 corners red, green, blue and yellow, the rest grey.
    write("frame.png", picture(12, 12, [](int x, int y) {
              if(x < 4 && y < 4)
                  return Color::red;
              if(x >= 8 && y < 4)
                  return Color::green;
              if(x < 4 && y >= 8)
                  return Color::blue;
              if(x >= 8 && y >= 8)
                  return Color::yellow;
              return Color::gray;
          }));
    const UIWidgetPtr w = make(Rect(10, 10, 6, 6));
    w->setImageSource("/frame");
    // Two borders of 4 need 8 pixels and the widget has 6, so no room is left for edges or centre,
    // and the right and bottom corners start at 16 - 4 = 12. Red is left with 10 to 11 both ways,
    // and only yellow, drawn last, keeps its whole 4 x 4.
    w->setImageBorder(4);
    drawAlone(w);
    // Each corner is 4 x 4 and the later ones cover the earlier: top-left, top-right, bottom-left,
    // bottom-right.
    EXPECT_THAT(pixel(10, 10), NearRgb(rgba(Color::red), 0));
    EXPECT_THAT(pixel(11, 11), NearRgb(rgba(Color::red), 0));
    EXPECT_THAT(pixel(12, 10), NearRgb(rgba(Color::green), 0));
    EXPECT_THAT(pixel(15, 11), NearRgb(rgba(Color::green), 0));
    EXPECT_THAT(pixel(10, 12), NearRgb(rgba(Color::blue), 0));
    EXPECT_THAT(pixel(11, 15), NearRgb(rgba(Color::blue), 0));
    EXPECT_THAT(pixel(12, 12), NearRgb(rgba(Color::yellow), 0));
    EXPECT_THAT(pixel(15, 15), NearRgb(rgba(Color::yellow), 0));
    // Nothing grey (no edge or centre piece) and nothing outside.
    EXPECT_THAT(pixel(16, 10), NearRgb(rgba(Color::black), 0));
    EXPECT_THAT(pixel(10, 16), NearRgb(rgba(Color::black), 0));
}

TEST_F(UIWidgetImageTest, FixedRatioShowsTheMiddleSquareOfAWidePicture)
{
    // 200 x 100: the outer quarters red, the middle square green on its left, blue on its right.
    write("wide.png", picture(200, 100, [](int x, int) {
              if(x < 50 || x >= 150)
                  return Color::red;
              return x < 100 ? Color::green : Color::blue;
          }));
    const UIWidgetPtr w = make(Rect(20, 20, 50, 50));
    w->setImageSource("/wide");
    // The widget is square, so the middle 100 x 100 of the picture is taken and halved: green
    // fills 20 to 44 and blue 45 to 69. The samples at 43 and 46 keep one pixel clear of the seam,
    // where scaling may mix the colours.
    w->setImageFixedRatio(true);
    drawAlone(w);
    for(const int y : {20, 44, 69}) {
        EXPECT_THAT(pixel(20, y), NearRgb(rgba(Color::green), 0));
        EXPECT_THAT(pixel(43, y), NearRgb(rgba(Color::green), 0));
        EXPECT_THAT(pixel(46, y), NearRgb(rgba(Color::blue), 0));
        EXPECT_THAT(pixel(69, y), NearRgb(rgba(Color::blue), 0));
    }
    // Stretched instead, the red quarters show at the sides.
    w->setImageFixedRatio(false);
    drawAlone(w);
    EXPECT_THAT(pixel(20, 30), NearRgb(rgba(Color::red), 0));
    EXPECT_THAT(pixel(69, 30), NearRgb(rgba(Color::red), 0));
}

TEST_F(UIWidgetImageTest, RepeatedAndBorderedZeroTileTheClip)
{
    // 4 x 4: the left half white, the right half red.
    write("stripes.png", picture(4, 4, [](int x, int) { return x < 2 ? Color::white : Color::red; }));
    for(const bool bordered : {false, true}) {
        SCOPED_TRACE(bordered);
        // Ten columns hold two whole tiles and half of a third, so the cut at the right edge is
        // checked too. A border of 0 must tile like the repeated flag and not stretch.
        const UIWidgetPtr w = make(Rect(0, 0, 10, 4));
        w->setImageSource("/stripes");
        if(bordered)
            w->setImageBorder(0);
        else
            w->setImageRepeated(true);
        drawAlone(w);
        for(int x = 0; x < 10; ++x)
            EXPECT_THAT(pixel(x, 1), NearRgb(rgba(x % 4 < 2 ? Color::white : Color::red), 0)) << x;
    }
}

TEST_F(UIWidgetImageTest, ImageSourceAdoptsThePictureSizeWhereTheWidgetHasNone)
{
    write("pic.png", solidPng(32, 16, Color::green));
    // The second corner is one less than the first, which makes the size 0 x 0. Taking 32 x 16
    // then puts the far corner at 10 + 32 - 1 = 41 and 10 + 16 - 1 = 25.
    const UIWidgetPtr unsized = make(Rect(Point(10, 10), Point(9, 9)));
    unsized->setImageSource("/pic");
    EXPECT_EQ(unsized->getRect(), Rect(Point(10, 10), Point(41, 25)));

    const UIWidgetPtr sized = make(Rect(0, 0, 100, 100));
    sized->setImageSource("/pic");
    EXPECT_EQ(sized->getSize(), Size(100, 100));
    sized->setImageAutoResize(true);
    sized->setImageSource("/pic");
    EXPECT_EQ(sized->getSize(), Size(32, 16));

    sized->setImageSource("");
    EXPECT_EQ(sized->getImageTextureWidth(), 0);
}

TEST_F(UIWidgetImageTest, IconIsCentredByDefaultAndPlacedByItsRectOrAlignment)
{
    write("icon.png", solidPng(16, 16, Color::blue));
    const UIWidgetPtr w = make(Rect(0, 0, 100, 20));
    w->setIcon("/icon");
    EXPECT_EQ(w->getIconClip(), Rect(0, 0, 16, 16));
    // (100 - 16) / 2 = 42 and (20 - 16) / 2 = 2, so the icon covers 42 to 57 by 2 to 17; the black
    // samples lie one pixel outside.
    drawAlone(w);
    EXPECT_THAT(pixel(42, 2), NearRgb(rgba(Color::blue), 0));
    EXPECT_THAT(pixel(57, 17), NearRgb(rgba(Color::blue), 0));
    EXPECT_THAT(pixel(41, 2), NearRgb(rgba(Color::black), 0));
    EXPECT_THAT(pixel(58, 17), NearRgb(rgba(Color::black), 0));
    EXPECT_THAT(pixel(42, 1), NearRgb(rgba(Color::black), 0));
    EXPECT_THAT(pixel(57, 18), NearRgb(rgba(Color::black), 0));

    w->setIconAlign(Fw::AlignBottomRight);
    w->setIconOffset(Point(-1, 0));
    drawAlone(w);
    EXPECT_THAT(pixel(83, 4), NearRgb(rgba(Color::blue), 0));
    EXPECT_THAT(pixel(98, 19), NearRgb(rgba(Color::blue), 0));
    EXPECT_THAT(pixel(99, 19), NearRgb(rgba(Color::black), 0));

    // A clip set before the icon stays.
    const UIWidgetPtr clipped = make(Rect(0, 0, 10, 10));
    clipped->setIconClip(Rect(0, 0, 4, 4));
    clipped->setIcon("/icon");
    EXPECT_EQ(clipped->getIconClip(), Rect(0, 0, 4, 4));
}

TEST_F(UIWidgetImageTest, IconAlignmentTable)
{
    write("icon.png", solidPng(16, 16, Color::blue));
    // The odd size leaves 101 - 16 = 85 and 21 - 16 = 5 to share, and the extra pixel goes to the
    // left and top: 43 puts the icon at 53, and 3 puts it at 23. Horizontal centring alone,
    // without a vertical part, leaves the icon at 0,0 and not at the widget.
    const UIWidgetPtr w = make(Rect(10, 20, 101, 21)); // L 10, T 20, R 110, B 40
    w->setIcon("/icon");
    const std::vector<std::pair<Fw::AlignmentFlag, std::string>> cases = {
        {Fw::AlignNone, "53,23,68,38"},           {Fw::AlignCenter, "53,23,68,38"},
        {Fw::AlignTopLeft, "10,20,25,35"},        {Fw::AlignTopRight, "95,20,110,35"},
        {Fw::AlignBottomLeft, "10,25,25,40"},     {Fw::AlignBottomRight, "95,25,110,40"},
        {Fw::AlignTopCenter, "53,20,68,35"},      {Fw::AlignBottomCenter, "53,25,68,40"},
        {Fw::AlignLeftCenter, "10,23,25,38"},     {Fw::AlignRightCenter, "95,23,110,38"},
        {Fw::AlignHorizontalCenter, "0,0,15,15"},
    };
    RecordingPainter recording;
    for(const auto& [align, rect] : cases) {
        SCOPED_TRACE(align);
        w->setIconAlign(align);
        w->drawIcon(w->getRect());
        EXPECT_EQ(recording.take(), (std::vector<std::string>{"setColor " + stdext::to_string(Color::white),
                                                              "drawTexturedRect " + rect}));
    }
    // A valid icon rect places it from the widget's corner, and the offset moves it.
    w->setIconRect(Rect(2, 3, 8, 8));
    // The rect takes over from the alignment left by the loop: 10 + 2 + 1 = 13 and 20 + 3 - 1 =
    // 22, and a side of 8 ends at 20 and 29.
    w->setIconOffset(Point(1, -1));
    w->drawIcon(w->getRect());
    EXPECT_EQ(recording.take().back(), "drawTexturedRect 13,22,20,29");
}
