#pragma once

// Stands in for the sound manager until sound is wired into the client. Audio stays off, as
// it does with the real manager.
class PlaceholderSoundManager
{
public:
    void init();
    void poll();
    void terminate();
};

extern PlaceholderSoundManager g_sounds;
