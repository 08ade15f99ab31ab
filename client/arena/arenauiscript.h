#pragma once

#include <string>

/// The scripts' side of the arena view: the global table ArenaUi may hold setArena(bool),
/// restorePresentation() and showError(text). Each field is looked up at the call; a missing
/// table or field calls nothing, and results are dropped.
namespace ArenaUiScript {

void setArena(bool on);
void restorePresentation();
void showError(const std::string& text);

} // namespace ArenaUiScript
