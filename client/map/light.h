#pragma once

#include <framework/stdext/color.h>
#include <framework/stdext/types.h>

// A light: an intensity and a colour index into a 6 x 6 x 6 colour cube.
struct Light
{
    uint8 intensity = 0;
    uint8 color = 0;
};

// The cube colour of an index: 1..215 give red (c / 36) * 51, green (c / 6 % 6) * 51 and blue
// (c % 6) * 51; 0 and every index above 215 give black.
Color lightCubeColor(uint8 index);
