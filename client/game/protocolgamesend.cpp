// The client messages: one writer per action the player can take.
#include <client/game/protocolgame.h>

void ProtocolGame::sendAutoWalk(const std::vector<Qzc::Direction>& path)
{
    std::string directions;
    for(Qzc::Direction direction : path)
        directions += std::to_string(static_cast<int>(direction));
    record("sendAutoWalk", directions);
}

void ProtocolGame::addPosition(const OutputMessagePtr& msg, const Position& position)
{
    msg->addU16(static_cast<uint16>(position.x));
    msg->addU16(static_cast<uint16>(position.y));
    msg->addU8(static_cast<uint8>(position.z));
}
