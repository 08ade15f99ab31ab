// Server message dispatch: one pass over the received records through an opcode-indexed table.
//
// Where handlers come from: handlers() builds the table once from the register function of
// every handler group (registerDispatchHandlers here, then one per group source:
// protocolgameloginstage.cpp, protocolgameextendedopcodes.cpp, protocolgameworld.cpp,
// protocolgameplayer.cpp, protocolgameability.cpp). A group adds its opcodes there, in its own
// file; this file does not change when a group grows.
#include <client/game/protocolgame.h>

#include <client/arena/arenaclient.h>
#include <client/game/game.h>
#include <client/map/map.h>
#include <client/objects/missile.h>
#include <framework/core/logger.h>
#include <framework/lua/luainterface.h>
#include <framework/stdext/exception.h>
#include <framework/stdext/format.h>

namespace {

constexpr int kLoginOpcode = 10;
constexpr int kPairingOpcode = 57;
constexpr int kArenaEnvelopeOpcode = 58;
constexpr int kMagicEffectOpcode = 131;
// Opcodes above this one belong to the running game.
constexpr int kLastLoginStageOpcode = 50;
constexpr uint8 kPairedItemizationProtocol = 2;
constexpr uint8 kArenaEnvelopeVersion = 1;
constexpr int kArenaPayloadMin = 4;
constexpr int kArenaPayloadMax = 2052;

} // namespace

const ProtocolGame::HandlerTable& ProtocolGame::handlers()
{
    static const HandlerTable table = [] {
        HandlerTable built{};
        registerDispatchHandlers(built);
        registerLoginStageHandlers(built);
        registerExtendedOpcodeHandlers(built);
        registerWorldHandlers(built);
        registerPlayerHandlers(built);
        registerAbilityHandlers(built);
        return built;
    }();
    return table;
}

void ProtocolGame::registerDispatchHandlers(HandlerTable& table)
{
    table[kArenaEnvelopeOpcode] = &ProtocolGame::parseArenaEnvelope;
}

void ProtocolGame::parseMessage(const InputMessagePtr& msg)
{
    // A handler may end the session, and the session may drop its reference to this protocol.
    const ProtocolGamePtr self(this);
    const MessageFaults::Scope faults(m_messageFaults);
    int opcode = -1;
    int prevOpcode = -1;
    try {
        while(!msg->eof()) {
            g_map.sweepWhenGrown();
            opcode = msg->getU8();
            if(opcode != kMagicEffectOpcode)
                m_pendingMissile = nullptr;
            if(opcode == kPairingOpcode) {
                parsePairing(msg);
                continue;
            }
            if(opcode == kLoginOpcode && !m_paired) {
                // The session ends as any fault before the game does: a new login is accepted.
                g_game.processLoginError("Paired itemization server required.");
                endSession();
                return;
            }
            if(!g_game.getFeature(Qzc::PendingGameStep) && !m_gameInitialized && opcode > kLastLoginStageOpcode) {
                g_game.processGameStart();
                m_gameInitialized = true;
            }
            if(scriptHandled(opcode, msg))
                continue;
            const Handler handler = handlers()[static_cast<size_t>(opcode)];
            if(!handler)
                stdext::throw_exception(stdext::format("unhandled opcode %d", opcode));
            (this->*handler)(msg);
            prevOpcode = opcode;
        }
        g_map.sweepWhenGrown();
    } catch(const std::exception& e) {
        disconnect();
        g_logger.error(stdext::format(
            "ProtocolGame parse message exception (%d bytes unread, last opcode is %d, prev opcode is %d): %s",
            msg->getUnreadSize(), opcode, prevOpcode, e.what()));
        endSession();
    }
}

void ProtocolGame::parsePairing(const InputMessagePtr& msg)
{
    if(m_paired || msg->getU8() != kPairedItemizationProtocol)
        stdext::throw_exception("Unsupported itemization protocol");
    m_paired = true;
}

// A true result from the "onOpcode" hook means the script read the record; otherwise the native
// handler reads it from its start. Only scripts set the hook: once found nil it stays nil until a
// script may have run, so a frame of small records does not pay one look-up each.
bool ProtocolGame::scriptHandled(int opcode, const InputMessagePtr& msg)
{
    if(m_opcodeHookMissing.holds())
        return false;
    const uint64 generation = g_lua.getGeneration();
    const uint32 readPos = msg->getReadPos();
    if(!pushLuaFieldCall("onOpcode")) {
        m_opcodeHookMissing.remember(generation);
        return false;
    }
    const int numArgs = g_lua.polymorphicPush(opcode, msg);
    const int results = g_lua.signalCall(1 + numArgs, -1);
    bool handled = false;
    if(results > 0)
        handled = g_lua.toBoolean(-1);
    g_lua.pop(results);
    if(!handled)
        msg->setReadPos(readPos);
    return handled;
}

void ProtocolGame::parseArenaEnvelope(const InputMessagePtr& msg)
{
    if(msg->getU8() != kArenaEnvelopeVersion)
        stdext::throw_exception("Arena envelope version");
    const int length = msg->getU16();
    if(length < kArenaPayloadMin || length > kArenaPayloadMax || length > msg->getUnreadSize())
        stdext::throw_exception("Arena envelope length");
    const uint8* payload = msg->getReadBuffer();
    msg->skipBytes(static_cast<uint16>(length));
    // The arena's faults are its own: the game connection stays up whatever it throws.
    try {
        if(g_arena)
            g_arena->onEnvelope(ArenaNet::Bytes(payload, payload + length));
    } catch(...) {
        g_logger.error("ZAZ Arena: arena frame ignored after an unexpected error.");
    }
}
