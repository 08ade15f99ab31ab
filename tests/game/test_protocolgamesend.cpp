/*
 * Runs ProtocolGame's send functions against a test server and compares the lines that server
 * decodes with expected lines. A session pairs a version and a set of features with a function
 * that builds its writers. The main test logs in, discards what the login itself sent, then runs
 * the writers one after another on that connection and compares after each, so a surplus or
 * missing message shows at the writer that caused it. Two smaller tests check the log output of
 * refused sends and the messages a Lua script builds.
 */
#include <functional>

#include <client/game/messagemodes.h>
#include <tests/game/protocolgamefixture.h>

namespace {

// One or more sends checked together. The expected lines stand in sending order, so the group of
// nine walk and stop calls needs nine lines.
struct Writer
{
    std::function<void(ProtocolGame&)> call;
    std::vector<std::string> expected; // the decoded lines; empty when nothing may leave
};

// One login and the writers to run under it. Version and features are kept apart so that a session
// can show which of the two changes a message.
struct WriterSession
{
    int version;
    std::set<int> features;
    // Built once the session is set: the talk modes' bytes depend on the version.
    std::function<std::vector<Writer>()> writers;
};

// An outfit whose values tell the two wire forms apart. Look type 300 does not fit in a byte, so
// the narrow form carries 300 - 256 = 44 and the wide one 300. Addons 3 and mount 400 appear only
// in the feature session, and the four colours differ so that a swapped pair would show.
Outfit outfit()
{
    Outfit outfit;
    outfit.setId(300);
    outfit.setHead(1);
    outfit.setBody(2);
    outfit.setLegs(3);
    outfit.setFeet(4);
    outfit.setAddons(3);
    outfit.setMount(400);
    return outfit;
}

std::string talkLine(int mode, const std::string& rest)
{
    // The mode byte follows the protocol version, so it is looked up and not written as a literal.
    // A mode without a wire byte gives a negative number, and -1 stored in one byte reads back as
    // 255.
    const int wire = translateMessageModeToServer(mode);
    return "150 talk " + std::to_string(wire < 0 ? 255 : wire) + " " + rest;
}

const Position kPos(100, 200, 7);

// The writers whose shape does not depend on the session, at the lowest version.
std::vector<Writer> plainWriters()
{
    using P = ProtocolGame;
    // Some values test field widths. A coordinate has 16 bits, so 70000 arrives as 70000 - 65536 =
    // 4464. The third value of a sale has 8 bits in this session, so 300 arrives as 44. The last
    // value of the trade request is wider: 0x10000002 arrives whole as 268435458.
    return {
        {[](P& p) { p.sendEnterGame(); }, {"15 enterGame"}},
        {[](P& p) { p.sendLogout(); }, {"20 logout"}},
        {[](P& p) {
             // The first number is the count of steps, then one byte a step: north 3, east 1,
             // south-west 6. The unknown direction 9 is written as 0 and still counted, so the
             // count matches the bytes that follow.
             p.sendAutoWalk({Qzc::North, Qzc::East, Qzc::SouthWest, static_cast<Qzc::Direction>(9)});
         },
         {"100 autoWalk 4 3 1 6 0"}},
        {[](P& p) {
             p.sendWalkNorth();
             p.sendWalkEast();
             p.sendWalkSouth();
             p.sendWalkWest();
             p.sendStop();
             p.sendWalkNorthEast();
             p.sendWalkSouthEast();
             p.sendWalkSouthWest();
             p.sendWalkNorthWest();
         },
         {"101 walkNorth", "102 walkEast", "103 walkSouth", "104 walkWest", "105 stop", "106 walkNorthEast",
          "107 walkSouthEast", "108 walkSouthWest", "109 walkNorthWest"}},
        {[](P& p) {
             p.sendTurnNorth();
             p.sendTurnEast();
             p.sendTurnSouth();
             p.sendTurnWest();
         },
         {"111 turnNorth", "112 turnEast", "113 turnSouth", "114 turnWest"}},
        {[](P& p) { p.sendEquipItem(3031, 5); }, {"119 equipItem 3031 5"}},
        {[](P& p) { p.sendMove(Position(70000, 2, 7), 100, 1, kPos, 20); }, {"120 move 4464,2,7 100 1 100,200,7 20"}},
        {[](P& p) { p.sendInspectNpcTrade(3031, 7); }, {"121 inspectNpcTrade 3031 7"}},
        {[](P& p) { p.sendBuyItem(3031, 2, 10, true, false); }, {"122 buyItem 3031 2 10 1 0"}},
        {[](P& p) { p.sendSellItem(3031, 2, 300, true); }, {"123 sellItem 3031 2 44 1"}},
        {[](P& p) { p.sendCloseNpcTrade(); }, {"124 closeNpcTrade"}},
        {[](P& p) { p.sendRequestTrade(kPos, 99, 2, 0x10000002); }, {"125 requestTrade 100,200,7 99 2 268435458"}},
        {[](P& p) { p.sendInspectTrade(true, 3); }, {"126 inspectTrade 1 3"}},
        {[](P& p) {
             p.sendAcceptTrade();
             p.sendRejectTrade();
         },
         {"127 acceptTrade", "128 rejectTrade"}},
        {[](P& p) { p.sendUseItem(kPos, 99, 1, 4); }, {"130 useItem 100,200,7 99 1 4"}},
        {[](P& p) { p.sendUseItemWith(kPos, 99, 1, Position(1, 2, 3), 98, 0); },
         {"131 useItemWith 100,200,7 99 1 1,2,3 98 0"}},
        {[](P& p) { p.sendUseOnCreature(kPos, 99, 1, 55); }, {"132 useOnCreature 100,200,7 99 1 55"}},
        {[](P& p) { p.sendRotateItem(kPos, 99, 1); }, {"133 rotateItem 100,200,7 99 1"}},
        {[](P& p) {
             p.sendCloseContainer(3);
             p.sendUpContainer(4);
         },
         {"135 closeContainer 3", "136 upContainer 4"}},
        {[](P& p) { p.sendEditText(77, "text"); }, {"137 editText 77 \"text\""}},
        {[](P& p) { p.sendEditList(77, 5, "list"); }, {"138 editList 5 77 \"list\""}},
        {[](P& p) { p.sendLook(kPos, 99, 1); }, {"140 look 100,200,7 99 1"}},
        {[](P& p) { p.sendLookCreature(55); }, {"141 lookCreature 55"}},
        {[](P& p) {
             p.sendRequestChannels();
             p.sendJoinChannel(7);
             p.sendLeaveChannel(7);
             p.sendOpenPrivateChannel("Bob");
             p.sendOpenRuleViolation("Ann");
             p.sendCloseRuleViolation("Ann");
             p.sendCancelRuleViolation();
             p.sendCloseNpcChannel();
         },
         {"151 requestChannels", "152 joinChannel 7", "153 leaveChannel 7", "154 openPrivateChannel \"Bob\"",
          "155 openRuleViolation \"Ann\"", "156 closeRuleViolation \"Ann\"", "157 cancelRuleViolation",
          "158 closeNpcChannel"}},
        {[](P& p) { p.sendChangeFightModes(1, 1, false, 2); }, {"160 changeFightModes 1 1 0"}},
        {[](P& p) {
             // The second argument is dropped in this session; with the features it follows the
             // id. Id 0 is still sent.
             p.sendAttack(55, 9);
             p.sendFollow(0, 9);
         },
         {"161 attack 55", "162 follow 0"}},
        {[](P& p) {
             p.sendInviteToParty(1);
             p.sendJoinParty(2);
             p.sendRevokeInvitation(3);
             p.sendPassLeadership(4);
             p.sendLeaveParty();
         },
         {"163 inviteToParty 1", "164 joinParty 2", "165 revokeInvitation 3", "166 passLeadership 4",
          "167 leaveParty"}},
        {[](P& p) { p.sendShareExperience(true); }, {"168 shareExperience 1 0"}},
        {[](P& p) {
             p.sendOpenOwnChannel();
             p.sendInviteToOwnChannel("Bob");
             p.sendExcludeFromOwnChannel("Bob");
             p.sendCancelAttackAndFollow();
             p.sendRefreshContainer(2);
         },
         {"170 openOwnChannel", "171 inviteToOwnChannel \"Bob\"", "172 excludeFromOwnChannel \"Bob\"",
          "190 cancelAttackAndFollow", "202 refreshContainer 2"}},
        // Feature-gated writers stay silent without their features.
        {[](P& p) {
             // With the features these four leave as opcodes 51, 203, 204 and 212. Here not even
             // the opcode may leave.
             p.sendChangeMapAwareRange(9, 7);
             p.sendBrowseField(kPos);
             p.sendSeekInContainer(1, 2);
             p.sendMountStatus(true);
         },
         {}},
        {[](P& p) { p.sendRequestOutfit(); }, {"210 requestOutfit"}},
        {[](P& p) { p.sendChangeOutfit(outfit()); }, {"211 changeOutfit 44 1 2 3 4"}},
        {[](P& p) {
             p.sendAddVip("Bob");
             p.sendRemoveVip(9);
             p.sendEditVip(9, "pal", 2, true);
         },
         {"220 addVip \"Bob\"", "221 removeVip 9", "222 editVip 9 \"pal\" 2 1"}},
        {[](P& p) {
             p.sendBugReport("bug");
             p.sendRuleViolation("Bob", 1, 2, "c", "s", 300, true);
             p.sendDebugReport("a", "b", "c", "d");
             p.sendTransferCoins("Ann", 30);
         },
         {"230 bugReport \"bug\"", "231 ruleViolation \"Bob\" 1 2 \"c\" \"s\" 300 1",
          "232 debugReport \"a\" \"b\" \"c\" \"d\"", "239 transferCoins \"Ann\" 30"}},
        {[](P& p) {
             // The item request writes its second argument first, so 3031, 2, 1 arrives as 2 3031
             // 1.
             p.sendRequestQuestLog();
             p.sendRequestQuestLine(12);
             p.sendRequestItemInfo(3031, 2, 1);
             p.sendAnswerModalDialog(5, 1, 2);
         },
         {"240 requestQuestLog", "241 requestQuestLine 12", "243 requestItemInfo 2 3031 1",
          "249 answerModalDialog 5 1 2"}},
        {[](P& p) {
             // Without the features the first message is a bare opcode and the second carries only
             // the name. A purchase carries the new name for type 1 but not for type 0, so
             // "ignored" must not appear.
             p.sendOpenStore(1, "Home");
             p.sendRequestStoreOffers("Home", 1);
             p.sendBuyStoreOffer(7, 1, "New Name");
             p.sendBuyStoreOffer(7, 0, "ignored");
             p.sendOpenTransactionHistory(10);
             p.sendRequestTransactionHistory(2, 10);
         },
         {"250 openStore", "251 requestStoreOffers \"Home\"", "252 buyStoreOffer 7 1 \"New Name\"",
          "252 buyStoreOffer 7 0", "253 openTransactionHistory 10", "254 requestTransactionHistory 2 10"}},
        {[](P& p) {
             // The mode decides which arguments are written: mode 7 takes the channel, modes 5 and
             // 48 the receiver, modes 1 and 49 just the text, although 49 is handed both here. The
             // last text, of 255 characters, is the longest that still leaves.
             p.sendTalk(1, 0, "", "hello");
             p.sendTalk(7, 9, "Bob", "on channel");
             p.sendTalk(5, 9, "Bob", "private");
             p.sendTalk(48, 9, "Bob", "to npc");
             p.sendTalk(49, 9, "Bob", "neither");
             p.sendTalk(1, 0, "", std::string(255, 'x'));
         },
         {talkLine(1, "\"hello\""), talkLine(7, "channel 9 \"on channel\""), talkLine(5, "to \"Bob\" \"private\""),
          talkLine(48, "to \"Bob\" \"to npc\""), talkLine(49, "\"neither\""),
          talkLine(1, "\"" + std::string(255, 'x') + "\"")}},
        {[](P& p) {
             p.sendTalk(1, 0, "", "");
             p.sendTalk(1, 0, "", std::string(256, 'x'));
         },
         {}},
    };
}

// The same writers where features and versions change their shape.
std::vector<Writer> featureWriters()
{
    using P = ProtocolGame;
    // Calls repeated from plainWriters show what the session changes. The sale's 300 and look type
    // 300 arrive whole, fight modes gain their fourth value, and attack and follow their second
    // argument. The share message instead loses its trailing 0.
    return {
        {[](P& p) { p.sendChangeMapAwareRange(9, 7); }, {"51 changeMapAwareRange 9 7"}},
        {[](P& p) { p.sendSellItem(3031, 2, 300, false); }, {"123 sellItem 3031 2 300 0"}},
        {[](P& p) { p.sendChangeFightModes(1, 1, true, 2); }, {"160 changeFightModes 1 1 1 2"}},
        {[](P& p) { p.sendAttack(55, 9); }, {"161 attack 55 9"}},
        {[](P& p) { p.sendFollow(56, 10); }, {"162 follow 56 10"}},
        {[](P& p) { p.sendShareExperience(false); }, {"168 shareExperience 0"}},
        {[](P& p) { p.sendBrowseField(kPos); }, {"203 browseField 100,200,7"}},
        {[](P& p) { p.sendSeekInContainer(1, 300); }, {"204 seekInContainer 1 300"}},
        {[](P& p) { p.sendChangeOutfit(outfit()); }, {"211 changeOutfit 300 1 2 3 4 3 400"}},
        {[](P& p) { p.sendMountStatus(true); }, {"212 mountStatus 1"}},
        {[](P& p) { p.sendOpenStore(1, "Home"); }, {"250 openStore 1 \"Home\""}},
        {[](P& p) { p.sendRequestStoreOffers("Home", 2); }, {"251 requestStoreOffers 2 \"Home\""}},
        {[](P& p) { p.sendRequestTransactionHistory(2, 10); }, {"254 requestTransactionHistory 2 10"}},
    };
}

TEST_F(ProtocolGameTest, EveryWriterMatchesTheServersDecodingAcrossVersionsAndFeatures)
{
    const std::vector<WriterSession> sessions = {
        {760, {}, plainWriters},
        {1098, {12, 30, 32, 39, 40, 42, 44, 50, 58, 75}, featureWriters},
        {910,
         {},
         [] {
             // No features are set, yet the trailing 0 seen at 760 is gone, so here the version
             // decides.
             return std::vector<Writer>{
                 {[](ProtocolGame& p) { p.sendShareExperience(true); }, {"168 shareExperience 1"}}};
         }},
        {1097,
         {},
         [] {
             return std::vector<Writer>{{[](ProtocolGame& p) { p.sendRequestTransactionHistory(2, 10); },
                                         {"254 requestTransactionHistory 2 10"}}};
         }},
    };
    for(const WriterSession& s : sessions) {
        SCOPED_TRACE(s.version);
        loginTo(session(s.version, s.features));
        // Drops the login's own messages, which would otherwise count against the first writer.
        sent();
        for(const Writer& writer : s.writers()) {
            writer.call(*protocol());
            EXPECT_EQ(sent(), writer.expected);
        }
        EXPECT_TRUE(m_server->faults().empty());
        endSession();
    }
}

TEST_F(ProtocolGameTest, TooLongTalkAndMountsWithoutTheirFeatureLogTheirErrors)
{
    loginTo(session(760, {}));
    // Capture starts after the login, so the counts cover just the two calls below. Exactly 1 also
    // rules out a repeated message.
    StdoutCapture log;
    protocol()->sendTalk(1, 0, "", std::string(256, 'x'));
    protocol()->sendMountStatus(true);
    EXPECT_EQ(log.count("message too large"), 1u);
    EXPECT_EQ(log.count("ProtocolGame::sendMountStatus does not support the current protocol."), 1u);
}

TEST_F(ProtocolGameTest, ScriptsWritePositionsAndExtendedOpcodes)
{
    loginTo(session(1000, {}));
    sent();
    m_server->push(fgs::records::extendedOpcode(0, "ignored"));
    // The server's record turns extended opcodes on and arrives through the network, so the script
    // has to wait for the flag. If it does not come, ASSERT ends the test here.
    ASSERT_TRUE(nettest::pumpUntil([this] { return protocol()->extendedOpcodesEnabled(); }));
    test::runLua(R"(
        local protocol = g_game.getProtocolGame()
        local msg = OutputMessage.create()
        msg:addU8(140)
        protocol:addPosition(msg, {x = 70000, y = 2, z = 7})
        msg:addU16(99)
        msg:addU8(1)
        protocol:send(msg)
        protocol:sendExtendedOpcode(0, '')
        protocol:sendExtendedOpcode(9, 'data')
    )");
    // The look message built by hand has the layout sendLook writes, and addPosition cuts 70000 to
    // 4464 too. Unlike an empty talk, an extended opcode with empty text is sent.
    EXPECT_EQ(sent(), (std::vector<std::string>{"140 look 4464,2,7 99 1", "50 extendedOpcode 0 \"\"",
                                                "50 extendedOpcode 9 \"data\""}));
}

} // namespace
