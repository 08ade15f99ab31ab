/*
 * An arena that draws and handles nothing but writes its calls to PlaceholderLog, so the log shows
 * which hooks ran and in what order. Static flags and members decide what it answers or whether it
 * throws. start creates the one shared instance and shutdown deletes it.
 */
#include <framework/placeholders/placeholderarena.h>

#include <framework/placeholders/placeholderlog.h>
#include <framework/stdext/format.h>

PlaceholderArena* PlaceholderArena::s_arena = nullptr;
bool PlaceholderArena::s_startFails = false;
bool PlaceholderArena::s_inMatch = false;

void PlaceholderArena::start()
{
    PlaceholderLog::record("arena.start");
    // Thrown after the call is logged but before the instance is made, so a failed start leaves
    // s_arena unchanged.
    if(s_startFails)
        throw std::runtime_error("arena start failed");
    s_arena = new PlaceholderArena;
}

void PlaceholderArena::shutdown()
{
    PlaceholderLog::record("arena.shutdown");
    // Deleting null is harmless, so shutdown may follow a failed start.
    delete s_arena;
    s_arena = nullptr;
}

void PlaceholderArena::onFocusChange(bool focused)
{
    PlaceholderLog::record(std::string("arena.onFocusChange ") + (focused ? "1" : "0"));
}

bool PlaceholderArena::onInputEvent(const InputEvent& event)
{
    PlaceholderLog::record("arena.onInputEvent");
    return m_consumesInput;
}

bool PlaceholderArena::onWindowClose()
{
    PlaceholderLog::record("arena.onWindowClose");
    return false;
}

bool PlaceholderArena::ownsFrame()
{
    // The one hook here that leaves no line in the log.
    return m_ownsFrame;
}

void PlaceholderArena::poll()
{
    PlaceholderLog::record("arena.poll");
}

void PlaceholderArena::render()
{
    PlaceholderLog::record("arena.render");
}

void PlaceholderArena::drawOverheadLayer(int cameraX, int cameraY, int offsetX, int offsetY, float scale)
{
    // %g drops trailing zeros, so a scale of 1.0 is logged as 1 and 1.5 as 1.5.
    PlaceholderLog::record(
        stdext::format("arena.drawOverheadLayer %d %d %d %d %g", cameraX, cameraY, offsetX, offsetY, scale));
}

void PlaceholderArena::onEnvelope(const std::string& payload)
{
    // Logs the payload's length, not its content, and does so before the throw, so a refused
    // envelope still appears.
    PlaceholderLog::record("arena.onEnvelope " + std::to_string(payload.size()));
    if(m_envelopeThrows)
        throw std::runtime_error("arena envelope refused");
}
