/*
 * Feeds hand-built records to ProtocolGame's parsers for talk, text messages, channels and edit
 * windows, and compares the Lua events they raise, joined into one string. The protocol version
 * decides how a mode byte is translated and the features decide which extra fields a record has,
 * so both are set before parsing. events() returns what was recorded since its last call, so a
 * bare call discards. Rising numbers land on the global map, which the fixture sets up and tears
 * down around each test.
 */
#include <sstream>

#include <client/map/map.h>
#include <client/objects/animatedtext.h>
#include <tests/game/protocolfixture.h>

namespace {

using namespace prototest;

class TalkMessagesTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        // Wire bytes 0 to 42 are the client modes of the same number.
        g_game.setProtocolVersion(1000);
        g_map.init();
    }
    void TearDown() override
    {
        g_map.terminate();
        ProtocolGameTest::TearDown();
    }

    // The rising numbers on the map: "text colour-code" for each, in the order they were added.
    static std::vector<std::string> risingNumbers()
    {
        std::vector<std::string> shown;
        for(const AnimatedTextPtr& text : g_map.getAnimatedTexts())
            shown.push_back(text->getCachedText().getText() + " " + show(text->getColor()));
        return shown;
    }
    static std::string show(const Color& color)
    {
        std::ostringstream out;
        out << color;
        return out.str();
    }
    // Runs the code through AnimatedText itself, so the expected colours follow its own mapping
    // and no colour values are written into the tests.
    static std::string colorOf(int code)
    {
        AnimatedText text;
        text.setColor(code);
        return show(text.getColor());
    }
};

struct TalkCase
{
    const char* name;
    int protocolVersion;
    Wire afterMode; // the mode byte and the fields up to the text
    // The event's arguments are name, level, client mode, text, channel and position; a mode
    // without channel or position gives 0 and nil there.
    const char* events;
};

TEST_F(TalkMessagesTest, SpeechReadsTheFieldsOfItsModeGroup)
{
    const std::vector<TalkCase> cases = {
        {"position group", 1000, Wire().u8(1).pos(100, 200, 7), "onTalk(Ann,0,1,hi,0,{x=100,y=200,z=7})"},
        {"channel group", 1000, Wire().u8(7).u16(9), "onTalk(Ann,0,7,hi,9,nil)"},
        {"plain group", 1000, Wire().u8(4), "onTalk(Ann,0,4,hi,0,nil)"},
        {"statement group", 760, Wire().u8(6).u32(77), "onTalk(Ann,0,47,hi,0,nil)"},
        {"position group beyond 42", 760, Wire().u8(17).pos(1, 2, 3), "onTalk(Ann,0,43,hi,0,{x=1,y=2,z=3})"},
    };
    for(const TalkCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Version 760 numbers the modes differently: byte 6 becomes mode 47 and byte 17 mode 43.
        // useVersion stays at 1000, so the rest of the record keeps one layout.
        g_game.setProtocolVersion(c.protocolVersion);
        useVersion(1000);
        Wire wire;
        wire.str("Ann");
        wire.bytes += c.afterMode.bytes;
        wire.str("hi");
        events();
        parse(&ProtocolGame::parseTalk, wire);
        EXPECT_EQ(events(), c.events);
    }
}

TEST_F(TalkMessagesTest, SpeechStatementIdLevelAndNames)
{
    // Statement id without level: four bytes before the name, level 0.
    useVersion(1000, {Qzc::TalkStatementId, Qzc::CapitalisedNames});
    parse(&ProtocolGame::parseTalk, Wire().u32(555).str("old ann").u8(4).str("hi"));
    EXPECT_EQ(events(), "onTalk(Old Ann,0,4,hi,0,nil)");

    // These features replace the former set, so no statement id is read. The 16-bit level stands
    // between name and mode.
    useVersion(1000, {Qzc::TalkSpeakerLevel});
    parse(&ProtocolGame::parseTalk, Wire().str("Ann").u16(321).u8(4).str("hi"));
    EXPECT_EQ(events(), "onTalk(Ann,321,4,hi,0,nil)");
}

TEST_F(TalkMessagesTest, SpeechOfAModeOutsideTheGroupsThrows)
{
    useVersion(1000);
    EXPECT_EQ(failure(&ProtocolGame::parseTalk, Wire().str("Ann").u8(5).str("hi")), "unknown message mode 5");
    EXPECT_EQ(failure(&ProtocolGame::parseTalk, Wire().str("Ann").u8(0).str("hi")), "unknown message mode 0");
    // A wire byte without a client mode translates to 255.
    EXPECT_EQ(failure(&ProtocolGame::parseTalk, Wire().str("Ann").u8(200).str("hi")), "unknown message mode 255");
    // The throw comes before the event, so none of the three records reaches a script.
    EXPECT_EQ(events(), "");
}

// A record holds mode, position, pairs of value and colour code, then the text: two pairs for
// modes 21 and 22, one for 23.
TEST_F(TalkMessagesTest, TextMessagesAddRisingNumbersBeforeTheText)
{
    useVersion(1000);
    // The numbers are on the map when the text's event runs.
    g_lua.bindGlobalFunction("risingCount", [] { return static_cast<int>(g_map.getAnimatedTexts().size()); });
    test::runLua("function g_game.onTextMessage(mode, text) "
                 "events[#events + 1] = mode .. ' ' .. text .. ' ' .. risingCount() end");

    // Two values: only those other than 0 rise, value 1 before value 2.
    parse(&ProtocolGame::parseTextMessage, Wire().u8(21).pos(100, 100, 7).u32(0).u8(5).u32(120).u8(2).str("hit"));
    EXPECT_EQ(risingNumbers(), (std::vector<std::string>{"120 " + colorOf(2)}));
    parse(&ProtocolGame::parseTextMessage, Wire().u8(22).pos(101, 100, 7).u32(7).u8(3).u32(9).u8(4).str("two"));
    // One value: 0 rises too.
    parse(&ProtocolGame::parseTextMessage, Wire().u8(23).pos(102, 100, 7).u32(0).u8(6).str("zero"));
    EXPECT_EQ(risingNumbers(),
              (std::vector<std::string>{"120 " + colorOf(2), "7 " + colorOf(3), "9 " + colorOf(4), "0 " + colorOf(6)}));
    // The last figure of each entry is the map's count when the event ran: 1, then 1 + 2 = 3, then
    // 3 + 1 = 4.
    EXPECT_EQ(events(), "21 hit 1 22 two 3 23 zero 4");
}

TEST_F(TalkMessagesTest, TextMessageModeGroups)
{
    useVersion(1000);
    // The channel number 44 has to be read to reach the text, but the event does not carry it.
    parse(&ProtocolGame::parseTextMessage, Wire().u8(6).u16(44).str("channel"));
    parse(&ProtocolGame::parseTextMessage, Wire().u8(19).str("plain"));
    EXPECT_EQ(events(), "onTextMessage(6,channel) onTextMessage(19,plain)");
    EXPECT_EQ(failure(&ProtocolGame::parseTextMessage, Wire().u8(200).str("x")), "unknown message mode 255");
    // A cut record adds no number.
    EXPECT_EQ(failure(&ProtocolGame::parseTextMessage, Wire().u8(23).pos(1, 1, 7).u32(5).u8(1).u16(9)),
              "InputMessage eof reached");
    // The 9 announces a text that does not follow, so parsing fails after value 5 was read. A
    // number may go on the map only once the whole record is read.
    EXPECT_TRUE(risingNumbers().empty());
    EXPECT_EQ(events(), "");
}

TEST_F(TalkMessagesTest, ChannelMessagesReachTheirEvents)
{
    useVersion(1000, {Qzc::ChannelMemberLists, Qzc::CapitalisedNames});
    const std::vector<std::pair<Handler, Wire>> records = {
        {&ProtocolGame::parseChannelList, Wire().u8(2).u16(1).str("Trade").u16(7).str("Help")},
        {&ProtocolGame::parseOpenChannel, Wire().u16(3).str("Guild").u16(2).str("ann").str("bob").u16(1).str("cid")},
        {&ProtocolGame::parseOpenPrivateChannel, Wire().str("old bob")},
        {&ProtocolGame::parseRuleViolationChannel, Wire().u16(12)},
        {&ProtocolGame::parseRuleViolationRemove, Wire().str("x")},
        {&ProtocolGame::parseRuleViolationCancel, Wire().str("y")},
        {&ProtocolGame::parseRuleViolationLock, Wire()},
        {&ProtocolGame::parseOpenOwnPrivateChannel, Wire().u16(9).str("Mine")},
        {&ProtocolGame::parseCloseChannel, Wire().u16(3)},
        {&ProtocolGame::parseChannelEvent, Wire().u16(3).str("ann").u8(1)},
        {&ProtocolGame::parseEditList, Wire().u8(4).u32(70000).str("ann\nbob")},
    };
    for(const auto& [handler, wire] : records)
        parse(handler, wire);
    // parseChannelEvent leaves no trace here, as its record is read without an event. The member
    // names of the opened channel are read and dropped too. The edit list's fields change places:
    // 4 then 70000 on the wire, 70000 then 4 in the event.
    EXPECT_EQ(events(), "onChannelList({{1,Trade},{7,Help}}) onOpenChannel(3,Guild) onOpenPrivateChannel(Old Bob) "
                        "onRuleViolationChannel(12) onRuleViolationRemove(x) onRuleViolationCancel(y) "
                        "onRuleViolationLock() onOpenOwnPrivateChannel(9,Mine) onCloseChannel(3) "
                        "onEditList(70000,4,ann\nbob)");

    // Without feature 11 the channel ends after its name.
    useVersion(1000);
    parse(&ProtocolGame::parseOpenChannel, Wire().u16(3).str("Guild"));
    EXPECT_EQ(events(), "onOpenChannel(3,Guild)");
}

// At 1009 the record names the item by its id alone, 100; at 1010 it holds a whole item, of which
// the event tells the id, 101. Without WriterAndDate no date is read and the last argument stays
// empty.
TEST_F(TalkMessagesTest, EditTextCarriesAnIdOrAWholeItem)
{
    useVersion(1009);
    parse(&ProtocolGame::parseEditText, Wire().u32(5).u16(kPlain).u16(100).str("text").str("ann"));
    useVersion(1010, {Qzc::WriterAndDate});
    parse(&ProtocolGame::parseEditText, Wire().u32(6).item(kStackable, 3).u16(200).str("t").str("bob").str("today"));
    EXPECT_EQ(events(), "onEditText(5,100,100,text,ann,) onEditText(6,101,200,t,bob,today)");
}

} // namespace
