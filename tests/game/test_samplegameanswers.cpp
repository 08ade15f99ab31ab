/*
 * Drives the sample game with decoded client lines and a hand-set clock, then compares the record
 * bytes and log lines it hands back with ones the record builders make. In the fixture's tests a
 * line goes in through onLine, time passes through tick, and the output is drained after each
 * step, so a check sees just what came since the last drain. Order matters in the arena tests,
 * where each tick starts from the state the earlier ones left. The login, daylight and monster
 * tests stand apart and use the sample's classes directly, without a running game.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <tools/arena/twincodec.h>
#include <tools/net/fakegameserver/arenarecords.h>
#include <tools/net/fakegameserver/containerrecords.h>
#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/sample/samplegame.h>
#include <tools/sample/samplegameserver.h>
#include <tools/sample/sampleworld.h>

namespace rec = fgs::records;

namespace {

// The sample server's answers to the client's decoded lines, as the fake game server's record
// builders write them, and the log lines that go with them.
class SampleGameAnswersTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_config.protocolVersion = m_config.clientVersion = SampleGame::kVersion;
        m_config.features = {35};
        m_game = std::make_unique<SampleGame>(m_config);
        m_game->start(0);
        // The start's own messages and log are thrown away here; left in place, they would show up
        // in the first answer of every test and break the exact comparisons.
        m_game->takeMessages();
        m_game->takeLog();
    }

    // The messages are joined into one string, so tests pin the bytes and their order but not how
    // the game splits them into messages.
    struct Answer
    {
        std::string records;
        std::vector<std::string> log;
    };
    // Hands over whatever is pending, including output of earlier ticks not yet taken. A call
    // whose result is ignored therefore also clears the queue. The arena tests leave nowMs at 0
    // while their ticks move on, so the times they expect are counted from ticks, not from the
    // line.
    Answer answer(const std::string& line, uint64_t nowMs = 0)
    {
        m_game->onLine(line, nowMs);
        return taken();
    }
    Answer taken()
    {
        Answer result;
        for(const std::string& message : m_game->takeMessages())
            result.records += message;
        result.log = m_game->takeLog();
        return result;
    }
    // The position is read from the game when this is called, so the expected record must be built
    // while the player stands where he will speak.
    rec::Talk heroSays(uint8_t mode, const std::string& text) const
    {
        rec::Talk talk;
        talk.name = "Hero";
        talk.mode = mode;
        talk.fields = rec::Talk::Speaker;
        const fgs::WorldPosition& at = m_game->player().position();
        talk.position = at;
        talk.text = text;
        return talk;
    }
    // A plain byte search, for steps whose output holds other records around the wanted one. An
    // empty record would be found in any output.
    static bool contains(const std::string& records, const std::string& record)
    {
        return records.find(record) != std::string::npos;
    }

    // The game and the record builders get the same config, so both write for one version and
    // feature set. Declared before m_game, it also outlives the game on destruction.
    fgs::SessionConfig m_config;
    std::unique_ptr<SampleGame> m_game;
};

TEST_F(SampleGameAnswersTest, TalkIsEchoedAnsweredOrRunAsACommand)
{
    rec::Talk onChannel;
    onChannel.name = "Hero";
    onChannel.mode = 7;
    onChannel.fields = rec::Talk::Channel;
    onChannel.channelId = 1;
    onChannel.text = "anyone?";
    // The private message's reply is the whole expected output: it comes under the addressee's
    // name, and no echo of the player's own text goes with it.
    rec::Talk answered;
    answered.name = "Elda";
    answered.mode = 6;
    answered.fields = rec::Talk::None;
    answered.text = "You wrote: hi \"there\"";
    // One game serves the whole table, whose expected records are built before the first line is
    // sent; a case that moved the player would make the later positions wrong. In the quoting case
    // the text runs to the line's last quote: the record keeps the tab between the inner quote and
    // the c, while the log shows a question mark there.
    const struct
    {
        std::string line;
        std::string records;
        std::vector<std::string> log;
    } cases[] = {
        {"150 talk 1 \"hello\"", rec::talk(m_config, heroSays(1, "hello")), {"echo say \"hello\""}},
        {"150 talk 2 \"psst\"", rec::talk(m_config, heroSays(2, "psst")), {"echo whisper \"psst\""}},
        {"150 talk 3 \"HEY\"", rec::talk(m_config, heroSays(3, "HEY")), {"echo yell \"HEY\""}},
        // Quotes inside stay the text's; control characters are not logged as they are.
        {"150 talk 1 \"a \"b\"\tc\"", rec::talk(m_config, heroSays(1, "a \"b\"\tc")), {"echo say \"a \"b\"?c\""}},
        {"150 talk 7 channel 1 \"anyone?\"", rec::talk(m_config, onChannel), {"echo channel 1 \"anyone?\""}},
        {"150 talk 6 to \"Elda\" \"hi \"there\"\"",
         rec::talk(m_config, answered),
         {"private to \"Elda\": \"hi \"there\"\""}},
        {"150 talk 1 \"!arena\"", "", {}},
        // Not the sample's channels, modes or shapes: nothing.
        {"150 talk 7 channel 9 \"x\"", "", {}},
        {"150 talk 9 \"x\"", "", {}},
        {"150 talk 6 to \"\" \"x\"", "", {}},
        {"150 talk 1 cut short", "", {}},
        {"150 talk 1 \"x", "", {}},
    };
    for(const auto& c : cases) {
        // Records and log are both compared, so a refused line must leave no trace in either.
        const Answer got = answer(c.line);
        EXPECT_EQ(got.records, c.records) << c.line;
        EXPECT_EQ(got.log, c.log) << c.line;
    }
}

TEST_F(SampleGameAnswersTest, ChannelsAreListedAndOpened)
{
    EXPECT_EQ(answer("151 requestChannels").records, rec::channelList(SampleChat::channels()));
    const Answer joined = answer("152 joinChannel 2");
    EXPECT_EQ(joined.records, rec::openChannel(m_config, 2, "Help"));
    EXPECT_EQ(joined.log, std::vector<std::string>{"channel 2 opened"});
    // A channel the sample does not have gets no record at all, not an error message.
    EXPECT_EQ(answer("152 joinChannel 7").records, "");
    EXPECT_EQ(answer("154 openPrivateChannel \"Elda\"").records, rec::openPrivateChannel("Elda"));
}

TEST_F(SampleGameAnswersTest, TheBackpackInItsSlotOpensWithItsItemsAndCloses)
{
    rec::OpenContainer expected;
    expected.id = 2;
    expected.item = fgs::WorldItem(sampleworld::kBackpackId);
    expected.name = "backpack";
    expected.capacity = SampleBackpack::kCapacity;
    // Just the coins carry their count; the other items are given -1 in its place.
    for(const sampleworld::BackpackItem& item : sampleworld::backpackContents())
        expected.items.emplace_back(item.id, item.id == sampleworld::kCoinId ? item.count : -1);
    // The last number of the line is the container number the client asks for, and the answer must
    // use it: 2 here gives container 2 in the record, in the log and in the close that follows.
    const std::string use = "130 useItem 65535,3,0 " + std::to_string(sampleworld::kBackpackId) + " 0 2";
    const Answer opened = answer(use);
    EXPECT_EQ(opened.records, rec::openContainer(m_config, expected));
    EXPECT_EQ(opened.log, std::vector<std::string>{"backpack opened as container 2 with 3 items"});

    const Answer closed = answer("135 closeContainer 2");
    EXPECT_EQ(closed.records, rec::closeContainer(2));
    EXPECT_EQ(closed.log, std::vector<std::string>{"container 2 closed"});
    // The first line repeats the close, so it has to come after the container was closed above.
    // The others change the slot, the place, the item id or the container number. They write 140
    // and 141 out instead of using kBackpackId, so each tests its own difference only while 140 is
    // the backpack's id.
    for(const std::string line :
        {"135 closeContainer 2", "130 useItem 65535,4,0 140 0 0", "130 useItem 272,272,7 140 0 0",
         "130 useItem 65535,3,0 141 0 0", "130 useItem 65535,3,0 140 0 99"})
        EXPECT_EQ(answer(line).records, "") << line;
}

// The whole match runs on one timeline of ticks: queued at 20, ready check at 3020, countdown at
// 3030, fight at 6030, shot at 6100, hit at 7100, over at 7900, queued again at 8000. Moving one
// tick shifts the ones counted from it.
TEST_F(SampleGameAnswersTest, TheArenaAnswersOnceHelloAndTheQueueRequestHaveCome)
{
    const std::string hello = "58 arena 1 6 020001200100 hello";
    EXPECT_EQ(answer(hello).records, "");
    m_game->tick(10);
    EXPECT_TRUE(taken().records.empty()) << "the Hello alone queues nothing";

    answer("150 talk 1 \"!arena\"");
    // The request takes effect on the tick: what the line itself returned was dropped above, and
    // the log entry is still expected here.
    m_game->tick(20);
    const Answer queued = taken();
    EXPECT_TRUE(
        contains(queued.records, fgs::arena::frame(40, arenatwin::queueBody(1, 1, "You joined the arena queue."))));
    EXPECT_EQ(queued.log, std::vector<std::string>{"arena queued"});

    // The opponent is found a few seconds later; an answer before the ready check is none.
    const std::string accept = "58 arena 1 13 09000121030000000000000001 readyResponse 3 1";
    // Sent at a time when no offer is open, this must neither start a match nor be remembered; the
    // same line has to be sent again after the ready check.
    answer(accept);
    m_game->tick(30);
    EXPECT_TRUE(taken().log.empty());
    m_game->tick(20 + 3000);
    EXPECT_FALSE(taken().records.empty()) << "the ready check";
    answer(accept);
    m_game->tick(3030);
    const Answer countdown = taken();
    EXPECT_EQ(countdown.log, std::vector<std::string>{"arena countdown"});
    EXPECT_TRUE(contains(countdown.records, SamplePlayer::kName)) << "the match under the player's name";
    // A countdown from 3, during which the opponent's figure takes a look of its own once the
    // client has drawn the figures: its second input of the countdown comes after that.
    fgs::WorldCreature opponent;
    opponent.lookType = sampleworld::kOpponentLookType;
    const std::string dressed = rec::creatureOutfit(m_config, 2113929218, opponent);
    EXPECT_FALSE(contains(countdown.records, dressed));
    // The outfit record may leave with the input's own answer or with the next tick, so both
    // outputs are joined before the search. The same holds for the second input.
    const Answer firstInput = answer("58 arena 1 20 00 move 3 1 0 1000");
    m_game->tick(3040);
    EXPECT_FALSE(contains(firstInput.records + taken().records, dressed)) << "before the client has its figures";
    const Answer secondInput = answer("58 arena 1 20 00 move 3 2 0 1080");
    m_game->tick(3120);
    EXPECT_TRUE(contains(secondInput.records + taken().records, dressed));
    // Then the fight, where the figure keeps that look.
    m_game->tick(3030 + 2900);
    // At 5930 the countdown still has 100 ms to go; the fight begins at 6030, three seconds after
    // the tick that took the acceptance.
    EXPECT_TRUE(taken().log.empty());
    m_game->tick(3030 + 3000);
    const Answer fight = taken();
    EXPECT_EQ(fight.log, std::vector<std::string>{"arena fight"});
    EXPECT_FALSE(contains(fight.records, dressed));

    // The first fire flies for a second and hits; the result follows, and a second fire is
    // none.
    answer("58 arena 1 20 00 fire 3 4 100 100");
    m_game->tick(6100);
    EXPECT_EQ(taken().log, std::vector<std::string>{"arena shot"});
    answer("58 arena 1 20 00 fire 3 5 100 100");
    // The flight is counted from the tick at 6100 that logged the shot, so 7050 is still too early
    // and 7100 brings the hit. The silence here also shows that the second fire was not taken as
    // another shot.
    m_game->tick(7050);
    EXPECT_TRUE(taken().log.empty());
    m_game->tick(7100);
    EXPECT_EQ(taken().log, std::vector<std::string>{"arena hit"});
    // The result comes 800 ms after the hit: nothing at 7850, over at 7900.
    m_game->tick(7850);
    EXPECT_TRUE(taken().log.empty());
    m_game->tick(7900);
    EXPECT_EQ(taken().log, std::vector<std::string>{"arena over"});

    // Asked again, the arena queues the player for another match.
    answer("150 talk 1 \"!arena\"");
    m_game->tick(8000);
    EXPECT_EQ(taken().log, std::vector<std::string>{"arena queued"});
}

// A ready check declined or left to run out is told in a text and does not hold the player in
// the queue: asked again, the arena searches anew and plays the next offer. Asked while the
// ready check is open, it keeps that one.
TEST_F(SampleGameAnswersTest, TheArenaSearchesAgainAfterAReadyCheckWentUnanswered)
{
    for(const std::string firstAnswer : {"", "58 arena 1 13 00 readyResponse 3 0"}) {
        SCOPED_TRACE(firstAnswer.empty() ? "run out" : "declined");
        // The second pass needs a new game, since it ticks from 10 again and expects the first
        // offer to be number 3 once more.
        SetUp(); // a session of its own
        answer("58 arena 1 6 020001200100 hello");
        answer("150 talk 1 \"!arena\"");
        m_game->tick(10);
        m_game->tick(10 + 3000);
        ASSERT_FALSE(taken().records.empty()) << "the first ready check";
        answer("150 talk 1 \"!arena\"");
        // The ready check opened at 3010. Were the repeated request taken as a new search, it
        // would log a second queueing on this tick.
        m_game->tick(3020);
        EXPECT_TRUE(taken().log.empty()) << "no new search while the ready check is open";
        if(firstAnswer.empty()) {
            // 32000 is 28990 ms after the ready check opened, still inside its time; 40000 below
            // is 36990 ms after, well past it.
            m_game->tick(32000);
            EXPECT_TRUE(taken().log.empty()) << "the ready check stays open for 30 s";
        } else {
            // The answer's own output is dropped, so the decline's note and log line have to come
            // from the tick that follows.
            answer(firstAnswer);
        }
        m_game->tick(40000);
        // The console is told why the ready check closed.
        const Answer closed = taken();
        rec::TextMessage note;
        note.mode = SampleArena::kNoteMode;
        note.text = firstAnswer.empty() ? SampleArena::kRanOut : SampleArena::kDeclined;
        // Exactly one log line is allowed, so closing the ready check must not put the player back
        // in the queue by itself.
        EXPECT_EQ(closed.log,
                  std::vector<std::string>{firstAnswer.empty() ? "arena ready check ran out" : "arena declined"});
        EXPECT_TRUE(contains(closed.records, rec::textMessage(note)));

        answer("150 talk 1 \"!arena\"");
        m_game->tick(40010);
        EXPECT_EQ(taken().log, std::vector<std::string>{"arena queued"});
        m_game->tick(43010);
        EXPECT_FALSE(taken().records.empty()) << "the next ready check";
        // The new offer has a number of its own, 4 after 3, and the response has to name it.
        answer("58 arena 1 13 00 readyResponse 4 1");
        m_game->tick(43020);
        EXPECT_EQ(taken().log, std::vector<std::string>{"arena countdown"});
    }
}

TEST_F(SampleGameAnswersTest, LinesOfAnyShapeAreAnsweredWithNothingOrTheirOwnAnswer)
{
    // Missing fields, empty names, wrong kinds and numbers too large for 32 bits, such as
    // 4294967296, which is one above the largest unsigned value. They run through one game in
    // turn, so a line must not upset the ones after it either.
    for(const std::string line : {"",
                                  "101",
                                  "x walkNorth",
                                  "999 walkNorth",
                                  "100 autoWalk",
                                  "100 autoWalk 3 0 9 1",
                                  "100 autoWalk 300 200 7",
                                  "130 useItem",
                                  "130 useItem 65535,3 140 0 0",
                                  "130 useItem 65535,3,0 140 0 4294967296",
                                  "135 closeContainer",
                                  "135 closeContainer -1",
                                  "152 joinChannel 99999999999",
                                  "154 openPrivateChannel",
                                  "154 openPrivateChannel \"\"",
                                  "58 arena",
                                  "58 arena 1 2 zz invalid",
                                  "111 turnNorth +3 unread",
                                  "255 unknown ffff",
                                  "150 talk",
                                  "150 talk 7 channel",
                                  "150 talk 6 to \"a\""}) {
        m_game->onLine(line, 0);
        // The tick lets work that the line merely queued run as well, so trouble that shows up
        // later is caught under the same line.
        m_game->tick(0);
        const Answer got = taken();
        // Records are not checked here. A few of the lines may still move the player, which is why
        // the two walking entries are accepted in the log.
        for(const std::string& logged : got.log)
            EXPECT_TRUE(logged.starts_with("player at") || logged.starts_with("step refused"))
                << line << ": " << logged;
    }
}

TEST(SampleGameServerLogin, OnlyTheSamplesAccountPasswordAndCharacterGetIn)
{
    const std::string head = "10 login os=2 protocol=860 block=128 first=0 ";
    // The fill field may be absent but not malformed, and the password is compared with its case.
    // In the later cases the right password is followed by further text; a reader content with the
    // first closing quote could find it and miss the rest.
    const struct
    {
        std::string fields;
        bool accepted;
    } cases[] = {
        {"account=1 character=\"Hero\" password=\"sample\" fill=97", true},
        {"account=1 character=\"Hero\" password=\"sample\"", true},
        {"account=2 character=\"Hero\" password=\"sample\" fill=97", false},
        {"account=1 character=\"Hera\" password=\"sample\" fill=97", false},
        {"account=1 character=\"Hero\" password=\"Sample\" fill=97", false},
        {"account=1 character=\"Hero\" password=\"sample\" fill=bad", false},
        // Texts that carry the other fields' forms inside them.
        {"account=1 character=\"Hero\" password=\"sample\" fill=1 x\" fill=97", false},
        {"account=1 character=\"Hero\" password=\"sample\" password=\"sample\" fill=97", false},
        {"account=1 character=\"Hero\" password=\"sample\" cut short", false},
    };
    for(const auto& c : cases)
        EXPECT_EQ(SampleGameServer::acceptsLogin(head + c.fields), c.accepted) << c.fields;
}

TEST(SampleDaylight, TheLightRisesToNoonFallsToNightAndIsSentWhenItChanges)
{
    // The day starts halfway between night and noon, peaks after a quarter, is darkest after three
    // quarters and repeats after a full day.
    EXPECT_EQ(SampleDaylight::intensity(0), (SampleDaylight::kNoon + SampleDaylight::kNight) / 2);
    EXPECT_EQ(SampleDaylight::intensity(SampleDaylight::kDayMs / 4), SampleDaylight::kNoon);
    EXPECT_EQ(SampleDaylight::intensity(SampleDaylight::kDayMs * 3 / 4), SampleDaylight::kNight);
    EXPECT_EQ(SampleDaylight::intensity(SampleDaylight::kDayMs), SampleDaylight::intensity(0));

    fgs::SessionConfig config;
    SampleMap map;
    SampleStage stage(config, map);
    SampleDaylight daylight(stage);
    // The day is counted from the first tick, not from the clock's zero: at 1000 the light sent is
    // that of time 0, and the update due at 1000 + kUpdateMs is that of kUpdateMs.
    daylight.tick(1000);
    EXPECT_EQ(stage.takeMessages(), std::vector<std::string>{rec::worldLight(SampleDaylight::intensity(0), 215)});
    daylight.tick(1000 + SampleDaylight::kUpdateMs - 1);
    EXPECT_TRUE(stage.takeMessages().empty());
    daylight.tick(1000 + SampleDaylight::kUpdateMs);
    EXPECT_EQ(stage.takeMessages(),
              std::vector<std::string>{rec::worldLight(SampleDaylight::intensity(SampleDaylight::kUpdateMs), 215)});
}

TEST(SampleMonster, WandersItsAreaOverFreeTilesOnly)
{
    fgs::SessionConfig config;
    SampleMap map;
    SampleStage stage(config, map);
    // Both corners belong to the area, as the inclusive checks below have it.
    const fgs::WorldPosition low{sampleworld::kMonsterAreaMin.x, sampleworld::kMonsterAreaMin.y, 7};
    const fgs::WorldPosition high{sampleworld::kMonsterAreaMax.x, sampleworld::kMonsterAreaMax.y, 7};
    SampleMonster monster(stage, {sampleworld::kMonsterStart.x, sampleworld::kMonsterStart.y, 7}, low, high);
    std::set<std::pair<int, int>> visited;
    // Time advances by exactly one step length, which gives the monster 400 chances to move. The
    // assertions stop the test at the first bad tile, and its position is printed.
    for(uint64_t now = 0; now < 400 * SampleMonster::kStepMs; now += SampleMonster::kStepMs) {
        monster.tick(now);
        const fgs::WorldPosition& at = monster.position();
        ASSERT_TRUE(at.x >= low.x && at.x <= high.x && at.y >= low.y && at.y <= high.y) << at.x << " " << at.y;
        ASSERT_TRUE(sampleworld::walkable({at.x, at.y, 7})) << at.x << " " << at.y;
        visited.insert({at.x, at.y});
    }
    // The set counts each tile once, so a monster that stands still or paces between a few tiles
    // fails here although it stayed within its area.
    EXPECT_GT(visited.size(), 10u);
}

} // namespace
