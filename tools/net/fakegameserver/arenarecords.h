#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The arena's server side: envelopes around one frame built by the arena twin, the built-in
// maps' selections from the shared content, and the line the decoder writes for each client
// frame (checked against every rule of the client frames).
namespace fgs::arena {

/// An opcode 58 record holding one frame of that type and body.
std::string frame(uint8_t type, const std::vector<uint8_t>& body);
/// A map selection of the built-in map with that index (0..2) for the match; a digest with one
/// character changed when spoilDigest.
std::string mapSelection(uint64_t matchId, size_t mapIndex, bool spoilDigest = false);

/// The payloads of one whole match as the server sends them: queue, ready check, map, countdown,
/// a stream with snapshots, match states and a shot, the fight and the result. With a violation
/// index above 0, that payload is replaced by a frame that breaks a rule.
std::vector<std::vector<uint8_t>> matchPayloads(int violation = 0);

/// A frame of the match that breaks one rule (violation 1 to 4, counted round); otherSeq is a
/// snapshot sequence other than the last one sent.
std::vector<uint8_t> brokenPayload(int violation, uint64_t matchId, uint64_t otherSeq);

} // namespace fgs::arena
