#pragma once

// Stands in for the game session's state that the server sends at login until the session
// lands: the server beat (ms) that step durations are rounded to.
namespace PlaceholderGameSession {

int getServerBeat();
void setServerBeat(int beat);

} // namespace PlaceholderGameSession
