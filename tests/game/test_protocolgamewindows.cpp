/*
 * Feeds hand-built records for outfit, dialog, VIP, quest, item and store messages to
 * ProtocolGame's parsers and compares the Lua events or log lines that result. useVersion has to
 * come before a record is parsed, since version and features settle its layout. Some tests first
 * replace an event's Lua handler to record it in a shorter form. The last class sends whole
 * records, opcode included, through the dispatcher to check that a parser takes exactly the bytes
 * its version and features call for.
 */
#include <client/map/map.h>
#include <tests/game/protocolfixture.h>
#include <tests/support/stdoutcapture.h>

namespace {

using namespace prototest;

class WindowMessagesTest : public HandlerTest
{
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        // The outfit window's event without the current outfit.
        test::runLua(R"(
            function g_game.onOpenOutfitWindow(creature, outfits, mountCreature, mounts)
                local shown = {}
                for _, o in ipairs(outfits) do shown[#shown + 1] = o[1] .. ':' .. o[2] .. ':' .. o[3] end
                for _, m in ipairs(mounts) do shown[#shown + 1] = 'mount ' .. m[1] .. ':' .. m[2] end
                events[#events + 1] = 'outfits ' .. creature:getOutfit().type .. ' [' .. table.concat(shown, ' ') .. ']'
            end
        )");
    }

    // The current outfit of look type 130 in the narrow form.
    static Wire outfitWindow() { return Wire().u8(130).u8(1).u8(2).u8(3).u8(4); }
};

// Here the window sends a first and a last look type and the client lists those between, both ends
// included: 128 to 134 gives seven. A reversed range, 10 to 9, gives an empty list and still opens
// the window.
TEST_F(WindowMessagesTest, OutfitRangesAreHeldToTheCreatureAppearances)
{
    useVersion(1000);
    parse(&ProtocolGame::parseOpenOutfitWindow, outfitWindow().u8(128).u8(134));
    parse(&ProtocolGame::parseOpenOutfitWindow, outfitWindow().u8(10).u8(9));
    EXPECT_EQ(events(), "outfits 130 [128::0 129::0 130::0 131::0 132::0 133::0 134::0] outfits 130 []");

    // A wide range past the appearances stops at the last look type there is.
    useVersion(1000, {Qzc::WideLookType});
    // Taken literally, 138 to 65535 would be 65398 outfits. The appearances end at 140, so three
    // are listed.
    parse(&ProtocolGame::parseOpenOutfitWindow, Wire().u16(130).u8(0).u8(0).u8(0).u8(0).u16(138).u16(65535));
    EXPECT_EQ(events(), "outfits 130 [138::0 139::0 140::0]");
}

TEST_F(WindowMessagesTest, OutfitListAndMounts)
{
    useVersion(1000, {Qzc::NewOutfitList, Qzc::Mounts, Qzc::OutfitAddons});
    // Addons 3 and mount 0 complete the current outfit, then come the counted outfits and the
    // counted mounts. Look type 400 is listed although the range above stopped at 140, so this
    // list is passed on as sent.
    parse(
        &ProtocolGame::parseOpenOutfitWindow,
        outfitWindow().u8(3).u16(0).u8(2).u16(128).str("Citizen").u8(3).u16(400).str("Knight").u8(0).u8(1).u16(12).str(
            "Horse"));
    EXPECT_EQ(events(), "outfits 130 [128:Citizen:3 400:Knight:0 mount 12:Horse]");
}

TEST_F(WindowMessagesTest, ModalDialogDefaultButtonsByVersion)
{
    // The handler shows the number of buttons, the first button's id and text, the number of
    // choices, both default buttons and the priority. A button is text then id on the wire, but id
    // then text in the event.
    test::runLua("function g_game.onModalDialog(id, title, message, buttons, first, second, choices, priority) "
                 "events[#events + 1] = table.concat({id, title, message, #buttons, buttons[1][1], "
                 "buttons[1][2], #choices, first, second, tostring(priority)}, ' ') end");
    const auto dialog = [](int priority) {
        return Wire()
            .u32(77)
            .str("Title")
            .str("Pick")
            .u8(2)
            .str("Ok")
            .u8(2)
            .str("Cancel")
            .u8(5)
            .u8(1)
            .str("Red")
            .u8(1)
            .u8(2)
            .u8(5)
            .u8(priority);
    };
    // The default button bytes are 2 then 5. At 971 the event gets them swapped, as 5 and 2; at
    // 970 it gets them in wire order. Priority is true for 1 and false for 2, so it is more than a
    // test for non-zero.
    useVersion(971);
    parse(&ProtocolGame::parseModalDialog, dialog(1));
    useVersion(970);
    parse(&ProtocolGame::parseModalDialog, dialog(2));
    EXPECT_EQ(events(), "77 Title Pick 2 2 Ok 1 5 2 true 77 Title Pick 2 2 Ok 1 2 5 false");
}

TEST_F(WindowMessagesTest, VipMessages)
{
    useVersion(1000, {Qzc::CapitalisedNames});
    parse(&ProtocolGame::parseVipAdd, Wire().u32(9).str("old ann").u8(1));
    // With no state byte in the record, this message itself means state 1 and the logout below
    // means 0.
    parse(&ProtocolGame::parseVipState, Wire().u32(9));
    parse(&ProtocolGame::parseVipLogout, Wire().u32(9));
    useVersion(1000, {Qzc::VipDetails, Qzc::PendingGameStep});
    // On the wire the state, 2, comes last, after description, icon and notify flag; in the event
    // it is the third argument.
    parse(&ProtocolGame::parseVipAdd, Wire().u32(10).str("Bob").str("friend").u32(3).u8(1).u8(2));
    parse(&ProtocolGame::parseVipState, Wire().u32(10).u8(2));
    EXPECT_EQ(events(), "onAddVip(9,Old Ann,1,,0,false) onVipStateChange(9,1) onVipStateChange(9,0) "
                        "onAddVip(10,Bob,2,friend,3,true) onVipStateChange(10,2)");
}

TEST_F(WindowMessagesTest, TheVipListHasRoomFor1024EntriesWithNamesOf255Bytes)
{
    useVersion(1000);
    // Fills the list with ids from 1 up, so that 7 and 8 are known below while 5000 and 5001 are
    // not.
    for(uint32_t id = 1; id <= Game::kMaxVips; ++id)
        parse(&ProtocolGame::parseVipAdd, Wire().u32(id).str("Pal").u8(0));
    events();
    // A new id is ignored once the list is full, a known one is still told.
    parse(&ProtocolGame::parseVipAdd, Wire().u32(5000).str("Late").u8(1));
    parse(&ProtocolGame::parseVipState, Wire().u32(5001));
    parse(&ProtocolGame::parseVipLogout, Wire().u32(7));
    // Id 8 is known, so its entry is replaced although the list is full. The name of 300 bytes is
    // cut to 255 in both the event and the stored entry.
    parse(&ProtocolGame::parseVipAdd, Wire().u32(8).str(std::string(300, 'n')).u8(1));
    EXPECT_EQ(events(), "onVipStateChange(7,0) onAddVip(8," + std::string(255, 'n') + ",1,,0,false)");
    EXPECT_EQ(g_game.getVips().size(), Game::kMaxVips);
    EXPECT_EQ(g_game.getVips().count(5000) + g_game.getVips().count(5001), 0u);
    EXPECT_EQ(std::get<0>(g_game.getVips().at(8)), std::string(255, 'n'));
}

TEST_F(WindowMessagesTest, HintsFlagsAndQuests)
{
    useVersion(1000);
    parse(&ProtocolGame::parseTutorialHint, Wire().u8(6));
    parse(&ProtocolGame::parseAutomapFlag, Wire().pos({100, 200, 7}).u8(3).str("cave"));
    useVersion(1000, {Qzc::AutomapFlagRemove});
    // With the feature a byte follows the text: 1 raises the remove event, 0 the add event.
    // Without it that byte is absent and the flag is added.
    parse(&ProtocolGame::parseAutomapFlag, Wire().pos({100, 200, 7}).u8(3).str("cave").u8(1));
    parse(&ProtocolGame::parseAutomapFlag, Wire().pos({1, 2, 3}).u8(4).str("x").u8(0));
    parse(&ProtocolGame::parseQuestLog, Wire().u16(2).u16(5).str("Rats").u8(1).u16(6).str("Bats").u8(0));
    parse(&ProtocolGame::parseQuestLine, Wire().u16(5).u8(1).str("First").str("Kill rats"));
    EXPECT_EQ(events(), "onTutorialHint(6) onAddAutomapFlag({x=100,y=200,z=7},3,cave) "
                        "onRemoveAutomapFlag({x=100,y=200,z=7},3,cave) onAddAutomapFlag({x=1,y=2,z=3},4,x) "
                        "onQuestLog({{5,Rats,true},{6,Bats,false}}) onQuestLine(5,{{First,Kill rats}})");
}

TEST_F(WindowMessagesTest, ItemInfoIsOneTableOfItemAndDescription)
{
    useVersion(1000);
    // Without a field nothing is called.
    parse(&ProtocolGame::parseItemInfo, Wire().u8(1).u16(kPlain).u8(1).str("a plain thing"));
    // The field may hold a list of functions; both get the one table, in order. The record above
    // was parsed with the field unset, so it leaves no event.
    test::runLua(R"(
        g_game.onItemInfo = {
            function(list)
                local shown = {}
                for _, e in ipairs(list) do shown[#shown + 1] = e[1]:getId() .. 'x' .. e[1]:getCount() .. ' ' .. e[2] end
                events[#events + 1] = table.concat(shown, ', ')
            end,
            function(list) events[#events + 1] = 'second ' .. #list end,
        }
    )");
    parse(&ProtocolGame::parseItemInfo,
          Wire().u8(2).u16(kPlain).u8(1).str("a plain thing").u16(kStackable).u8(20).str("coins"));
    EXPECT_EQ(events(), "100x1 a plain thing, 101x20 coins second 2");
}

TEST_F(WindowMessagesTest, StoreMessagesOnlyLog)
{
    test::StdoutCapture out;
    useVersion(1000);
    parse(&ProtocolGame::parseStoreError, Wire().u8(3).str("no coins"));
    // After the page fields and the count 3, an entry is time, type, change and name. The change
    // is signed: 4294967196 is 2^32 - 100 and is logged as -100.
    parse(&ProtocolGame::parseStoreTransactionHistory, Wire()
                                                           .u16(1)
                                                           .u8(0)
                                                           .u8(3)
                                                           .u16(10)
                                                           .u8(1)
                                                           .u32(250)
                                                           .str("Horse")
                                                           .u16(11)
                                                           .u8(0)
                                                           .u32(4294967196u)
                                                           .str("Coins")
                                                           .u16(12)
                                                           .u8(2)
                                                           .u32(5)
                                                           .str("Hat"));
    parse(&ProtocolGame::parseStorePurchase, Wire().u8(0).str("You bought a hat.").u32(1).u32(2));
    EXPECT_EQ(out.text(), "ERROR: Store Error: no coins [3]\n"
                          "ERROR: Time 10, type 1, change 250, product name Horse\n"
                          "ERROR: Time 11, type 0, change -100, product name Coins\n"
                          "ERROR: Time 12, type 2, change 5, product name Hat\n"
                          "Purchase Complete: You bought a hat.\n");

    // Pages above 1096 are two uint32.
    useVersion(1097);
    parse(&ProtocolGame::parseStoreTransactionHistory, Wire().u32(1).u32(4).u8(0));
    // The store with and without balance and highlight bytes.
    parse(&ProtocolGame::parseStore, Wire().u8(0).u16(1).str("Mounts").str("Ride").u8(1).str("icon").str(""));
    useVersion(1097, {Qzc::StoreExtras});
    // The leading 1 is followed by two balances, 50 and 60, where the store record before had 0
    // and none. With the extras a category has one more byte ahead of its icon count: 1, then 0
    // icons for A; 0, then 2 icons for B.
    parse(&ProtocolGame::parseStore, Wire()
                                         .u8(1)
                                         .u32(50)
                                         .u32(60)
                                         .u16(2)
                                         .str("A")
                                         .str("a")
                                         .u8(1)
                                         .u8(0)
                                         .str("")
                                         .str("B")
                                         .str("b")
                                         .u8(0)
                                         .u8(2)
                                         .str("x")
                                         .str("y")
                                         .str("A"));
    EXPECT_EQ(events(), "");
}

TEST_F(WindowMessagesTest, IgnoredListsStayInStep)
{
    useVersion(1096);
    // At 1096 one more byte, the 9, follows the two counted ones; at 1097 it is gone.
    parse(&ProtocolGame::parseIgnoredByteList, Wire().u8(2).u8(1).u8(2).u8(9));
    useVersion(1097);
    parse(&ProtocolGame::parseIgnoredByteList, Wire().u8(2).u8(1).u8(2));
    parse(&ProtocolGame::parseIgnoredEntryList, Wire().u16(2).u16(1).u8(2).u16(3).u16(4).u8(5).u16(6));
    // The lists raise no event, so a cut record is what shows that the entries are read: it claims
    // three of 2 + 1 + 2 = 5 bytes and holds one.
    EXPECT_EQ(failure(&ProtocolGame::parseIgnoredEntryList, Wire().u16(3).u16(1).u8(2).u16(3)),
              "InputMessage eof reached");
    EXPECT_EQ(events(), "");
}

} // namespace

namespace {

using namespace prototest;

// A login answer's unused bytes after the bug-report flag, and a store offer's two values of
// state 2, through the dispatcher: a wrong count runs past the record, or leaves bytes that
// are read as the next opcode; either way the dispatcher logs a parse failure.
class LoginStageBytesTest : public WindowMessagesTest
{
protected:
    // Runs the records through parseMessage, which reports a failed parse in the log, so the
    // capture has to start before the call and its text is searched afterwards.
    bool dispatchedWhole(const Wire& records)
    {
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(records.bytes());
        test::StdoutCapture out;
        m_protocol->parseMessage(msg);
        return msg->getUnreadSize() == 0 && out.text().find("parse message exception") == std::string::npos;
    }
};

TEST_F(LoginStageBytesTest, LoginAnswerAndStoreOfferBytesFollowTheVersion)
{
    struct LoginCase
    {
        int version;
        int extraBytes;
    };
    // The versions sit on both sides of each limit: the first extra byte appears at 1054, the
    // second at 1058.
    for(const LoginCase& c : std::vector<LoginCase>{{1053, 0}, {1054, 1}, {1057, 1}, {1058, 2}}) {
        SCOPED_TRACE(c.version);
        useVersion(c.version, {Qzc::LoginAnswerExtras});
        // The version doubles as the server beat, so a beat left over from the round before cannot
        // pass the check below.
        Wire answer = Wire().u8(23).u32(0x10000005).u16(c.version).u8(1);
        for(int i = 0; i < c.extraBytes; ++i)
            answer.u8(9);
        EXPECT_TRUE(dispatchedWhole(answer.str("store").u16(25)));
        EXPECT_EQ(g_game.getServerBeat(), c.version);
        EXPECT_EQ(events(), "onLogin()");
    }

    struct OfferCase
    {
        int version;
        bool storeExtras;
        int state;
        bool twoValues;
    };
    // The two values need version 1097, the store extras and state 2 together. Each row after the
    // first breaks exactly one of these conditions.
    const std::vector<OfferCase> offers = {
        {1097, true, 2, true},  {1096, true, 2, false}, {1097, false, 2, false},
        {1097, true, 1, false}, {1097, true, 0, false},
    };
    for(const OfferCase& c : offers) {
        SCOPED_TRACE(testing::Message() << c.version << " extras " << c.storeExtras << " state " << c.state);
        // With the pending-game step no record starts the game.
        std::vector<Qzc::GameFeature> features = {Qzc::PendingGameStep};
        if(c.storeExtras)
            features.push_back(Qzc::StoreExtras);
        useVersion(c.version, features);
        Wire list = Wire().u8(252).str("Home").u16(2);
        // With two offers, a wrong count in the first shifts the start of the second, not just the
        // end of the record.
        for(int offer = 0; offer < 2; ++offer) {
            list.u32(7).str("Hat").str("A fine hat").u32(250).u8(static_cast<uint8_t>(c.state));
            if(c.twoValues)
                list.u32(1).u32(2);
            // The byte 1 brings a text only with the store extras.
            list.u8(1);
            if(c.storeExtras)
                list.str("disabled");
            // Counts lead here too: one picture, then one nested offer that has 0 pictures of its
            // own.
            list.u8(1).str("hat.png").u16(1).str("Red").str("red hat").u8(0).str("sub");
        }
        EXPECT_TRUE(dispatchedWhole(list));
    }
}

} // namespace
