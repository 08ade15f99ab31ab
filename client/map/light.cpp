/*
 * Decodes a light's colour index into red, green and blue.
 */
#include <client/map/light.h>

Color lightCubeColor(uint8 index)
{
    if(index == 0 || index > 215)
        return Color(0, 0, 0);
    // Index 200 is 5, 3, 2 in base 6, giving (255, 153, 102).
    return Color(index / 36 * 51, index / 6 % 6 * 51, index % 6 * 51);
}
