// Extended opcodes: script-defined messages inside the game protocol, opcode 50 both ways.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <framework/core/logger.h>
#include <framework/stdext/format.h>

namespace {

// Splits incoming messages by their inner opcode: 0 sets the m_extendedOpcodes flag that
// sendExtendedOpcode checks, 2 is handed to the game as a ping answer, and the rest go to the Lua
// field onExtendedOpcode.
constexpr uint8 kExtendedOpcode = 50;
constexpr int kEnableExtendedOpcodes = 0;
constexpr int kPingBackExtendedOpcode = 2;

} // namespace

void ProtocolGame::registerExtendedOpcodeHandlers(HandlerTable& table)
{
    table[kExtendedOpcode] = &ProtocolGame::parseExtendedOpcode;
}

void ProtocolGame::parseExtendedOpcode(const InputMessagePtr& msg)
{
    const int opcode = msg->getU8();
    // Read before the branch, because opcodes 0 and 2 carry the string too and its bytes must be
    // consumed.
    const std::string buffer = msg->getString();
    if(opcode == kEnableExtendedOpcodes)
        m_extendedOpcodes = true;
    else if(opcode == kPingBackExtendedOpcode)
        g_game.processPingBack();
    else
        callLuaField("onExtendedOpcode", opcode, buffer);
}

void ProtocolGame::sendExtendedOpcode(uint8 opcode, const std::string& buffer)
{
    // While the flag is unset a message is logged and dropped, not queued for later.
    if(!m_extendedOpcodes) {
        g_logger.error(stdext::format("Unable to send extended opcode %d, extended opcodes are not enabled",
                                      static_cast<int>(opcode)));
        return;
    }
    const OutputMessagePtr msg(new OutputMessage);
    msg->addU8(kExtendedOpcode);
    msg->addU8(opcode);
    msg->addString(buffer);
    send(msg);
}
