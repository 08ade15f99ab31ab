#pragma once

// Keysyms to the window's virtual keys, the way the system's keyboard driver reports them: the
// level-0 keysym gives the US key-cap, the dedicated navigation keys are extended, the keypad's
// are not, and keypad digits with Num Lock on are the numeric-pad keys.
struct X11VirtualKey
{
    int virtualKey = 0; // 0: no virtual key
    bool extended = false;
};

// level0 and level1 are the unshifted and shifted keysyms of the key code.
X11VirtualKey translateKeysym(unsigned long level0, unsigned long level1, bool numLockOn);
