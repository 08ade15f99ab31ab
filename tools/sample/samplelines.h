#pragma once

#include <optional>
#include <string>
#include <vector>

#include <tools/net/fakegameserver/worldmodel.h>

// Reading the fake game server's decoded client lines ("<opcode> <name> <fields>"): numbers in
// decimal, texts in double quotes, positions as x,y,z. The client may send anything, so every
// reader answers nothing rather than guess.
namespace samplelines {

// The space-separated words of the line.
std::vector<std::string> words(const std::string& line);
// The opcode the line starts with; -1 when it starts with none.
int opcode(const std::string& line);
// A whole decimal number that fits 32 bits.
std::optional<uint32_t> number(const std::string& word);
// "x,y,z".
std::optional<fgs::WorldPosition> position(const std::string& word);
// The rest of the line after the prefix when it is one text in quotes: `"text"`.
std::optional<std::string> quoted(const std::string& line, size_t from);
// The text with its control characters as '?', for a log line of its own.
std::string printable(const std::string& text);

} // namespace samplelines
