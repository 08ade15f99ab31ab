/*
 * Draws small item pictures from balls, rectangles, lines and single pixels, each function filling
 * a fresh PixelCanvas and returning it. Shapes are laid back to front, and the outline call comes
 * last, once the whole shape is there.
 */
#include <tools/sample/thingart.h>

namespace sampleart {

PixelCanvas backpack()
{
    PixelCanvas canvas;
    const Rgba leather{140, 90, 50};
    canvas.fillBall(16, 19, 10, 10, leather, 0.45);
    // The flap, its buckle and the straps.
    canvas.fillBall(16, 13, 9, 5, shade(leather, 1.15), 0.4);
    // Drawn after the flap so that the buckle lies over its lower edge.
    canvas.fillRect(15, 16, 3, 3, Rgba{220, 190, 80});
    canvas.line(10, 9, 9, 26, shade(leather, 0.6));
    canvas.line(22, 9, 23, 26, shade(leather, 0.6));
    canvas.outline(Rgba{50, 30, 16});
    return canvas;
}

PixelCanvas coins(int pile)
{
    static const int counts[] = {1, 2, 3, 4, 6, 8, 11, 14};
    PixelCanvas canvas;
    const Rgba gold{236, 188, 52};
    // A pile outside 0 to 7 takes the nearest end: -1 gives 1 coin, 9 gives 14.
    const int n = counts[pile < 0 ? 0 : pile > 7 ? 7 : pile];
    for(int i = 0; i < n; ++i) {
        // A heap: rows of coins, each row higher and narrower.
        const int row = i < 5 ? 0 : i < 9 ? 1 : i < 12 ? 2 : 3;
        // Rows hold 5, 4, 3 and 2 coins, 14 in all, and inRow restarts at 0 in each. Coin 10 is in
        // row 2 with inRow 1, which puts it at x 17, y 18.
        const int inRow = i - (row == 0 ? 0 : row == 1 ? 5 : row == 2 ? 9 : 12);
        const double x = 9 + inRow * 4 + row * 2 + (i % 2), y = 25 - row * 3 - (i % 3);
        canvas.fillBall(x, y, 4, 2.5, gold, 0.5);
        canvas.set(static_cast<int>(x) - 1, static_cast<int>(y) - 1, Rgba{255, 246, 190});
    }
    canvas.outline(Rgba{110, 74, 10});
    return canvas;
}

PixelCanvas torch(int phase)
{
    PixelCanvas canvas;
    // A post with an iron basket, and a flame that leans a little each phase.
    const Rgba wood{110, 74, 40};
    for(int y = 14; y < 30; ++y) {
        canvas.set(15, y, shade(wood, 1.2));
        canvas.set(16, y, wood);
        canvas.set(17, y, shade(wood, 0.7));
    }
    canvas.fillRect(12, 13, 9, 3, Rgba{70, 70, 76});
    // Phases 0, 1 and 2 lean the flame by -1.2, 0 and 1.2 pixels. The outer flame follows by half,
    // and the middle one also rises a pixel in phase 1.
    const double lean = (phase - 1) * 1.2;
    canvas.fillBall(16.5 + lean * 0.5, 9, 4.5, 6, Rgba{230, 90, 20}, 0.2);
    canvas.fillBall(16.5 + lean, 8.5 - phase % 2, 3, 4.5, Rgba{250, 170, 40}, 0.2);
    canvas.fillBall(16.5 + lean, 10, 1.5, 2.5, Rgba{255, 240, 170}, 0.1);
    canvas.outline(Rgba{50, 30, 20});
    return canvas;
}

PixelCanvas sign()
{
    PixelCanvas canvas;
    const Rgba wood{170, 124, 70};
    canvas.fillRect(15, 14, 3, 16, shade(wood, 0.75));
    canvas.fillRect(5, 5, 22, 12, wood);
    // A lighter top edge and a darker bottom edge give the board thickness.
    canvas.fillRect(5, 5, 22, 1, shade(wood, 1.3));
    canvas.fillRect(5, 16, 22, 1, shade(wood, 0.6));
    // Lines of writing.
    for(int y : {8, 11, 14})
        for(int x = 8; x < 24; ++x)
            if(noise(x, y, 90) < 70)
                canvas.set(x, y, Rgba{60, 40, 20});
    canvas.outline(Rgba{50, 34, 18});
    return canvas;
}

} // namespace sampleart
