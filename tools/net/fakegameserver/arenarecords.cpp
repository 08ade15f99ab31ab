#include <tools/net/fakegameserver/arenarecords.h>

#include <client/arena/arenacontent.h>
#include <tools/arena/twincodec.h>
#include <tools/net/fakegameserver/loginrecords.h>

namespace fgs::arena {

std::string frame(uint8_t type, const std::vector<uint8_t>& body)
{
    const arenatwin::Bytes payload = arenatwin::frame(type, body);
    return records::arenaEnvelope(std::string(payload.begin(), payload.end()));
}

std::string mapSelection(uint64_t matchId, size_t mapIndex, bool spoilDigest)
{
    const ArenaContentMap& map = kArenaContentMaps[mapIndex];
    std::string digest = map.digest;
    if(spoilDigest)
        digest[0] = digest[0] == '0' ? '1' : '0';
    return frame(44, arenatwin::mapBody(matchId, map.identifier, digest));
}

} // namespace fgs::arena
