/*
 * Paints 32 by 32 pixel pictures of walls, an open door and two kinds of stairs, each on a fresh
 * canvas that is returned by value. The pictures are built in layers, and later calls paint over
 * earlier ones, so the order of the calls decides what stays visible. Walls lay block texture
 * first through one helper and then put the beam, its dark edge and its highlight on top.
 */
#include <tools/sample/buildingart.h>

#include <tools/sample/sampleworld.h>

namespace sampleart {

namespace {

constexpr Rgba kBrick{178, 160, 136};
constexpr Rgba kMortar{92, 84, 76};
constexpr Rgba kTimber{110, 72, 40};

// Stone blocks in courses, offset every other course; `across` lays them east to west.
void masonry(PixelCanvas& canvas, int x0, int y0, int w, int h, bool across)
{
    for(int y = y0; y < y0 + h; ++y) {
        for(int x = x0; x < x0 + w; ++x) {
            // Swapping the axes lets one loop serve both directions: u runs along a course and v
            // across the courses.
            const int u = across ? x : y, v = across ? y : x;
            const int course = v / 8, inCourse = v % 8;
            // Blocks are 12 pixels long and odd courses shift by 6. In course 0 the joint falls at
            // u = 11, in course 1 at u = 5, since 5 + 6 = 11.
            const int along = (u + course % 2 * 6) % 12;
            const double tone = 0.88 + noise((u + course % 2 * 6) / 12, course, 80) / 450.0;
            Rgba p = shade(kBrick, tone + (noise(x, y, 81) - 50) / 800.0);
            // Mortar is tested first, so it wins where a joint crosses a block's lit first row or
            // column.
            if(inCourse == 7 || along == 11)
                p = kMortar;
            else if(inCourse == 0 || along == 0)
                p = shade(kBrick, tone * 1.2);
            canvas.set(x, y, p);
        }
    }
}

} // namespace

PixelCanvas wall(uint16_t id)
{
    using namespace sampleworld;
    PixelCanvas canvas;
    // An id that is neither of the two straight walls sets both flags and gets a piece with beams
    // along the north and west sides.
    const bool horizontal = id != kWallVerticalId, vertical = id != kWallHorizontalId;
    if(horizontal)
        masonry(canvas, 0, 6, 32, 26, true);
    if(vertical)
        masonry(canvas, 6, 0, 26, 32, false);
    // The wall's top, lit, with a timber beam along it.
    if(horizontal)
        canvas.fillRect(0, 0, 32, 6, shade(kTimber, 1.1));
    if(vertical)
        canvas.fillRect(0, 0, 6, 32, shade(kTimber, 0.95));
    if(horizontal)
        canvas.fillRect(0, 5, 32, 1, shade(kTimber, 0.6));
    if(vertical)
        canvas.fillRect(5, 0, 1, 32, shade(kTimber, 0.6));
    // Drawn last so that the highlight crosses the dark line at x 5. With both flags set, only the
    // north side gets one.
    if(horizontal)
        canvas.fillRect(0, 0, 32, 1, shade(kTimber, 1.4));
    else
        canvas.fillRect(0, 0, 1, 32, shade(kTimber, 1.3));
    return canvas;
}

PixelCanvas door()
{
    PixelCanvas canvas;
    // The frame, and the door swung open against its left post.
    canvas.fillRect(0, 0, 32, 6, shade(kTimber, 1.1));
    canvas.fillRect(0, 0, 4, 32, shade(kTimber, 0.9));
    canvas.fillRect(28, 0, 4, 32, shade(kTimber, 0.75));
    // The leaf fills x 4 to 9, between the left post and the opening; x 10 to 27 below the lintel
    // stays unpainted.
    for(int y = 6; y < 30; ++y) {
        for(int x = 4; x < 10; ++x) {
            Rgba p = shade(Rgba{146, 96, 52}, x < 6 ? 1.2 : 0.9);
            if(y == 10 || y == 24)
                p = Rgba{60, 60, 64}; // iron bands
            canvas.set(x, y, p);
        }
    }
    // Lies within the leaf, so it has to follow the loop.
    canvas.set(8, 17, Rgba{220, 190, 80});
    canvas.fillRect(0, 0, 32, 1, shade(kTimber, 1.4));
    return canvas;
}

PixelCanvas stairsDown()
{
    PixelCanvas canvas;
    // Steps going down northwards, each darker than the one before.
    canvas.fillRect(2, 2, 28, 28, Rgba{24, 20, 18});
    // Steps sit at y 24, 19, 14, 9 and 4 with tones from 1.0 down to 0.32. Each is 4 high at a
    // pitch of 5, which leaves one dark row between them.
    for(int step = 0; step < 5; ++step) {
        const int y = 24 - step * 5;
        const double tone = 1.0 - step * 0.17;
        canvas.fillRect(4, y, 24, 4, shade(Rgba{150, 140, 128}, tone));
        canvas.fillRect(4, y, 24, 1, shade(Rgba{150, 140, 128}, tone * 1.3));
    }
    canvas.outline(Rgba{60, 52, 44});
    return canvas;
}

PixelCanvas stairsUp()
{
    PixelCanvas canvas;
    // A wooden ladder leaning up to the north.
    const Rgba wood{160, 112, 62};
    for(int y = 0; y < 32; ++y) {
        canvas.set(8, y, shade(wood, 1.2));
        canvas.set(9, y, shade(wood, 0.8));
        canvas.set(22, y, shade(wood, 1.2));
        canvas.set(23, y, shade(wood, 0.8));
    }
    // Rungs start at y 3, 9, 15, 21 and 27 and span x 10 to 21, exactly the gap between the rails.
    for(int y = 3; y < 32; y += 6) {
        canvas.fillRect(10, y, 12, 2, wood);
        canvas.fillRect(10, y + 2, 12, 1, shade(wood, 0.55));
    }
    canvas.outline(Rgba{50, 34, 20});
    return canvas;
}

} // namespace sampleart
