/*
 * Pins down the integer rectangle, point and size types: inclusive corners, hit tests, overlap,
 * union, moves, defaults and the conversion to and from text. The expected numbers rest on one
 * convention: right is left + width - 1 and bottom is top + height - 1. Each test builds its own
 * values, so none depends on another having run.
 */
#include <gtest/gtest.h>

#include <framework/stdext/cast.h>
#include <framework/stdext/rect.h>

TEST(Rect, InclusiveCorners)
{
    const Rect rect(10, 20, 30, 40);
    EXPECT_EQ(rect.left(), 10);
    EXPECT_EQ(rect.top(), 20);
    // The last column inside, not one past it: 10 + 30 - 1 = 39, and likewise 20 + 40 - 1 = 59 for
    // the bottom.
    EXPECT_EQ(rect.right(), 39);
    EXPECT_EQ(rect.bottom(), 59);
    EXPECT_EQ(rect.size(), Size(30, 40));
    EXPECT_EQ(Rect(Point(10, 20), Size(30, 40)), rect);
    EXPECT_EQ(Rect(Point(10, 20), Point(39, 59)), rect);

    // A default rectangle ends one before it starts: a width of 0 with right at -1 puts left at 0.
    const Rect empty;
    EXPECT_EQ(empty.right(), -1);
    EXPECT_EQ(empty.bottom(), -1);
    EXPECT_EQ(empty.size(), Size(0, 0));
    EXPECT_FALSE(empty.isValid());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(Rect(5, 5, 1, 1).isValid());
}

TEST(Rect, ContainsAndIntersects)
{
    const Rect rect(0, 0, 10, 10); // 0..9
    const struct
    {
        Point point;
        bool inside;
    } points[] = {
        {{0, 0}, true}, {{9, 9}, true}, {{10, 9}, false}, {{-1, 0}, false}, {{5, 10}, false},
    };
    for(const auto& p : points)
        EXPECT_EQ(rect.contains(p.point), p.inside) << p.point.x << "," << p.point.y;
    // Bounds are taken in ascending order.
    EXPECT_TRUE(Rect(Point(9, 9), Point(0, 0)).contains(Point(5, 5)));

    EXPECT_TRUE(rect.intersects(Rect(9, 9, 5, 5)));   // one shared pixel
    EXPECT_FALSE(rect.intersects(Rect(10, 0, 5, 5))); // touching edge only
    EXPECT_FALSE(rect.intersects(Rect(2, 2, 0, 0)));  // empty
    // The shared part runs from 5 to 9 on both axes, so it measures 9 - 5 + 1 = 5.
    EXPECT_EQ(rect.intersection(Rect(5, 5, 10, 10)), Rect(5, 5, 5, 5));
    EXPECT_EQ(rect.intersection(Rect(20, 20, 1, 1)), Rect());
    // The union also covers the gap between the two, 0 to 20 on each axis, hence 21.
    EXPECT_EQ(rect.united(Rect(20, 20, 1, 1)), Rect(0, 0, 21, 21));
    EXPECT_EQ(rect.united(Rect()), rect);
}

TEST(Rect, MovesKeepTheSize)
{
    Rect rect(10, 20, 30, 40);
    rect.moveTo(Point(0, 0));
    EXPECT_EQ(rect, Rect(0, 0, 30, 40));
    rect.translate(Point(1, 2));
    EXPECT_EQ(rect, Rect(1, 2, 30, 40));
    EXPECT_EQ(rect.translated(Point(-1, -2)), Rect(0, 0, 30, 40));
    // Every side moves out by one, so the size grows by two. The result is a copy: rect keeps left
    // at 1, which gives 1 + 5 - 1 = 5 after setWidth.
    EXPECT_EQ(rect.expanded(1), Rect(0, 1, 32, 42));
    rect.setWidth(5);
    EXPECT_EQ(rect.right(), 5);
}

TEST(Geometry, TextForms)
{
    const struct
    {
        const char* text;
        bool ok;
        Rect rect;
    } rects[] = {
        {"10 20 30 40", true, Rect(10, 20, 30, 40)},
        {" 1  2 3 4", true, Rect(1, 2, 3, 4)},
        {"10 20 30", false, {}},
        {"1 2 3 4 ", false, {}},
        {"1 2 3 4 5", false, {}},
        {"2147483647 0 10 10", false, {}}, // the right corner would not fit an int
    };
    // The rectangle is compared only after a successful parse; its content after a failed one is
    // left open.
    for(const auto& c : rects) {
        Rect rect;
        EXPECT_EQ(stdext::try_string_cast(c.text, rect), c.ok) << c.text;
        if(c.ok) {
            EXPECT_EQ(rect, c.rect) << c.text;
        }
    }
    EXPECT_EQ(stdext::to_string(stdext::string_cast<Rect>("10 20 30 40")), "10 20 30 40");
    EXPECT_EQ(stdext::to_string(Point(-3, 4)), "-3 4");
    EXPECT_EQ(stdext::to_string(Size(640, 480)), "640 480");
    EXPECT_EQ(stdext::string_cast<Point>("-3 4"), Point(-3, 4));
    EXPECT_EQ(stdext::string_cast<Size>("640 480"), Size(640, 480));
    Size size;
    EXPECT_FALSE(stdext::try_string_cast("1 2 3", size));
}

TEST(Geometry, Defaults)
{
    EXPECT_TRUE(Point().isNull());
    // Unlike the 0 by 0 size of an empty Rect, a default Size is negative.
    EXPECT_EQ(Size(), Size(-1, -1));
    EXPECT_FALSE(Size().isValid());
    EXPECT_EQ(Point(1, 2) + Point(3, 4), Point(4, 6));
    EXPECT_EQ(PointF(Point(1, 2)), PointF(1.0f, 2.0f));
}
