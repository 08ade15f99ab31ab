// The server messages that carry a login to the running game and keep the connection alive,
// and the few small records about the player's standing.
#include <client/game/protocolgame.h>

#include <client/game/game.h>
#include <client/objects/localplayer.h>

namespace {

// Takes a connection from the server's challenge to the started game. A challenge is answered with
// the login packet, parseLogin stores the player id and server beat before it tells g_game of the
// login, and parseEnterGame starts the game once per m_gameInitialized. Handlers read their fields
// in wire order and hand the result to g_game or the local player. Fields without a use are still
// read, since the next read continues where the last one stopped.
LocalPlayer* asLocalPlayer(const CreaturePtr& creature)
{
    return dynamic_cast<LocalPlayer*>(creature.get());
}

} // namespace

void ProtocolGame::registerLoginStageHandlers(HandlerTable& table)
{
    // Opcode 10 has two meanings, chosen by a feature when the message arrives; opcode 23 leads
    // straight to parseLogin.
    table[10] = &ProtocolGame::parseLoginOrPendingGame;
    table[15] = &ProtocolGame::parseEnterGame;
    table[17] = &ProtocolGame::parseUpdateNeeded;
    table[20] = &ProtocolGame::parseLoginError;
    table[21] = &ProtocolGame::parseLoginAdvice;
    table[22] = &ProtocolGame::parseLoginWait;
    table[23] = &ProtocolGame::parseLogin;
    table[24] = &ProtocolGame::parseLoginToken;
    table[29] = &ProtocolGame::parsePingOpcode29;
    table[30] = &ProtocolGame::parsePingOpcode30;
    table[31] = &ProtocolGame::parseChallenge;
    table[156] = &ProtocolGame::parsePlayerBlessings;
    table[183] = &ProtocolGame::parseUnjustifiedStats;
    table[184] = &ProtocolGame::parsePvpSituations;
    table[252] = &ProtocolGame::parseStoreOffers;
    // Dropped records need handlers as well: their bytes have to be consumed before the next
    // opcode in the message can be read.
    table[25] = &ProtocolGame::parseDroppedTwoBytes;
    table[157] = &ProtocolGame::parseDroppedU32;
    table[168] = &ProtocolGame::parseDroppedByte;
    table[223] = &ProtocolGame::parseDroppedFlaggedPair;
    table[225] = &ProtocolGame::parseDroppedU32AndByte;
    table[242] = &ProtocolGame::parseDroppedByte;
}

void ProtocolGame::parseLoginOrPendingGame(const InputMessagePtr& msg)
{
    // With the feature, opcode 10 carries no fields and only reports the pending state; the login
    // data is then parsed through opcode 23.
    if(g_game.getFeature(Qzc::PendingGameStep))
        parsePendingGame(msg);
    else
        parseLogin(msg);
}

void ProtocolGame::parseLogin(const InputMessagePtr& msg)
{
    const uint32 playerId = msg->getU32();
    const int serverBeat = msg->getU16();
    // The three doubles are read even without a local player, so that the fields after them stay
    // aligned.
    if(g_game.getFeature(Qzc::NewSpeedFormula)) {
        const double a = msg->getDouble();
        const double b = msg->getDouble();
        const double c = msg->getDouble();
        if(m_localPlayer)
            m_localPlayer->setSpeedFormula(a, b, c);
    }
    const bool canReportBugs = msg->getU8() != 0;
    // Version 1053 has neither of the next two bytes, 1054 to 1057 have the first, and 1058 and
    // later have both.
    if(g_game.getClientVersion() > 1053)
        msg->getU8();
    if(g_game.getClientVersion() > 1057)
        msg->getU8();
    if(g_game.getFeature(Qzc::LoginAnswerExtras)) {
        msg->getString();
        msg->getU16();
    }
    // The id, beat and bug-report right are stored first, so that they are in place when
    // processLogin runs.
    if(m_localPlayer)
        m_localPlayer->setId(playerId);
    g_game.setServerBeat(serverBeat);
    g_game.setCanReportBugs(canReportBugs);
    g_game.processLogin();
}

void ProtocolGame::parsePendingGame(const InputMessagePtr&)
{
    g_game.processPendingGame();
}

void ProtocolGame::parseEnterGame(const InputMessagePtr&)
{
    g_game.processEnterGame();
    // This message may come again on the same connection: processEnterGame runs each time,
    // processGameStart only while the flag is unset. The flag is set after the start has returned,
    // so a start that throws leaves it unset.
    if(!m_gameInitialized) {
        g_game.processGameStart();
        m_gameInitialized = true;
    }
}

void ProtocolGame::parseUpdateNeeded(const InputMessagePtr& msg)
{
    g_game.processUpdateNeeded(msg->getString());
}

void ProtocolGame::parseLoginError(const InputMessagePtr& msg)
{
    g_game.processLoginError(msg->getString());
}

void ProtocolGame::parseLoginAdvice(const InputMessagePtr& msg)
{
    g_game.processLoginAdvice(msg->getString());
}

void ProtocolGame::parseLoginWait(const InputMessagePtr& msg)
{
    // Reading into locals fixes the order, text before seconds; as two call arguments the reads
    // could happen in either order. The wait is one byte, at most 255.
    const std::string message = msg->getString();
    const int seconds = msg->getU8();
    g_game.processLoginWait(message, seconds);
}

void ProtocolGame::parseLoginToken(const InputMessagePtr& msg)
{
    // The byte is inverted: 0 is passed on as true, any other value as false.
    g_game.processLoginToken(msg->getU8() == 0);
}

// With client-initiated pings the two keep-alive opcodes swap their meaning.
void ProtocolGame::parsePingOpcode29(const InputMessagePtr& msg)
{
    // With the feature 29 is the ping and 30 the answer; without it 29 is the answer and 30 the
    // ping. Both handlers must test the same feature, or one meaning would be handled twice and
    // the other not at all.
    if(g_game.getFeature(Qzc::ReversedPing))
        parsePing(msg);
    else
        parsePingBack(msg);
}

void ProtocolGame::parsePingOpcode30(const InputMessagePtr& msg)
{
    if(g_game.getFeature(Qzc::ReversedPing))
        parsePingBack(msg);
    else
        parsePing(msg);
}

void ProtocolGame::parsePing(const InputMessagePtr&)
{
    g_game.processPing();
}

void ProtocolGame::parsePingBack(const InputMessagePtr&)
{
    g_game.processPingBack();
}

void ProtocolGame::parseChallenge(const InputMessagePtr& msg)
{
    // The login packet is sent from here, as it needs both challenge values. The timestamp comes
    // first on the wire.
    const uint32 timestamp = msg->getU32();
    const uint8 random = msg->getU8();
    sendLoginPacket(timestamp, random);
}

void ProtocolGame::parsePlayerBlessings(const InputMessagePtr& msg)
{
    const int blessings = msg->getU16();
    // The cast gives null both for an empty pointer and for a creature of another class; the value
    // already read is then dropped.
    if(LocalPlayer* player = asLocalPlayer(m_localPlayer))
        player->setBlessings(blessings);
}

void ProtocolGame::parseUnjustifiedStats(const InputMessagePtr& msg)
{
    UnjustifiedPoints points;
    // Seven single bytes: a count and a remainder each for day, week and month, then the skull
    // time. The assignments follow the wire order and must not be rearranged.
    points.killsDay = msg->getU8();
    points.killsDayRemaining = msg->getU8();
    points.killsWeek = msg->getU8();
    points.killsWeekRemaining = msg->getU8();
    points.killsMonth = msg->getU8();
    points.killsMonthRemaining = msg->getU8();
    points.skullTime = msg->getU8();
    g_game.processUnjustifiedPointsChange(points);
}

void ProtocolGame::parsePvpSituations(const InputMessagePtr& msg)
{
    g_game.processOpenPvpSituations(msg->getU8());
}

// The store's offer list is read to its end and dropped.
void ProtocolGame::parseStoreOffers(const InputMessagePtr& msg)
{
    const bool storeExtras = g_game.getFeature(Qzc::StoreExtras);
    msg->getString();
    // No total size is read that would let the list be skipped, so every nested count has to be
    // followed. A count of 0 simply skips its loop.
    const int offers = msg->getU16();
    for(int offer = 0; offer < offers; ++offer) {
        msg->getU32();
        msg->getString();
        msg->getString();
        msg->getU32();
        const int state = msg->getU8();
        // These eight bytes are read only for state 2, with the feature, from version 1097 on.
        if(state == 2 && storeExtras && g_game.getClientVersion() > 1096) {
            msg->getU32();
            msg->getU32();
        }
        // The byte must be read with or without the feature, so getU8 stands left of the &&; with
        // the operands swapped, short-circuiting would leave it unread.
        if(msg->getU8() == 1 && storeExtras)
            msg->getString();
        const int icons = msg->getU8();
        for(int icon = 0; icon < icons; ++icon)
            msg->getString();
        const int subOffers = msg->getU16();
        // A sub-offer is two strings, a counted list of strings and one closing string.
        for(int sub = 0; sub < subOffers; ++sub) {
            msg->getString();
            msg->getString();
            const int subIcons = msg->getU8();
            for(int icon = 0; icon < subIcons; ++icon)
                msg->getString();
            msg->getString();
        }
    }
}

// Records whose fields the client does not use: read and dropped.
void ProtocolGame::parseDroppedByte(const InputMessagePtr& msg)
{
    msg->getU8();
}

void ProtocolGame::parseDroppedTwoBytes(const InputMessagePtr& msg)
{
    msg->getU8();
    msg->getU8();
}

void ProtocolGame::parseDroppedU32(const InputMessagePtr& msg)
{
    msg->getU32();
}

void ProtocolGame::parseDroppedU32AndByte(const InputMessagePtr& msg)
{
    msg->getU32();
    msg->getU8();
}

void ProtocolGame::parseDroppedFlaggedPair(const InputMessagePtr& msg)
{
    // The record is nine bytes long when the flag is 1, otherwise just the flag itself.
    if(msg->getU8() == 1) {
        msg->getU32();
        msg->getU32();
    }
}
