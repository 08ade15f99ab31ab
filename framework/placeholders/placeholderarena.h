#pragma once

#include <stdexcept>
#include <string>

#include <framework/core/framehooks.h>

// Stands in for the arena mode until it exists: no arena runs, so it never consumes input or a
// close and never owns a frame unless a test says so.
class PlaceholderArena : public FrameHooks
{
public:
    // Builds the arena and sets the global arena; throws when the start is made to fail.
    static void start();
    static void shutdown();
    static PlaceholderArena* instance() { return s_arena; }
    // Whether an arena match runs; game actions are refused meanwhile.
    static bool isInMatch() { return s_inMatch; }

    void onFocusChange(bool focused) override;
    bool onInputEvent(const InputEvent& event) override;
    bool onWindowClose() override;
    bool ownsFrame() override;
    void poll() override;
    void render() override;
    // The arena's overhead layer over a map view's floors (camera tile, tile-size offsets of
    // the camera's cell, zoom); recorded.
    void drawOverheadLayer(int cameraX, int cameraY, int offsetX, int offsetY, float scale);
    // One arena envelope's payload from the game connection; recorded, and throws when a test
    // says so.
    void onEnvelope(const std::string& payload);

    // Test controls.
    static void setStartFails(bool fails) { s_startFails = fails; }
    static void setInMatch(bool inMatch) { s_inMatch = inMatch; }
    void setOwnsFrame(bool owns) { m_ownsFrame = owns; }
    void setConsumesInput(bool consumes) { m_consumesInput = consumes; }
    void setEnvelopeThrows(bool throws) { m_envelopeThrows = throws; }

private:
    static PlaceholderArena* s_arena;
    static bool s_startFails;
    static bool s_inMatch;
    bool m_ownsFrame = false;
    bool m_consumesInput = false;
    bool m_envelopeThrows = false;
};
