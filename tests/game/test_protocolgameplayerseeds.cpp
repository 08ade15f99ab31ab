#include <client/map/map.h>
#include <framework/core/eventdispatcher.h>
#include <tests/game/protocolfixture.h>
#include <tests/support/stdoutcapture.h>
#include <tools/net/fakegameserver/playercorpus.h>

namespace {

using namespace prototest;

class PlayerSeedsTest : public HandlerTest
{
protected:
    void SetUp() override
    {
        HandlerTest::SetUp();
        g_map.init();
    }
    void TearDown() override
    {
        g_map.terminate();
        HandlerTest::TearDown();
    }
};

// The fake server's builders and the client's handlers are written apart: every seed message
// must be read to its end without a parse failure.
TEST_F(PlayerSeedsTest, EverySeedMessageParsesWhole)
{
    for(const auto& [name, seed] : fgs::playerCorpusSeeds()) {
        SCOPED_TRACE(name);
        std::vector<Qzc::GameFeature> features;
        for(int feature : seed.features)
            features.push_back(static_cast<Qzc::GameFeature>(feature));
        g_game.setProtocolVersion(seed.version);
        useVersion(seed.version, features);
        const ProtocolGamePtr protocol(new ProtocolGame);
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(seed.message);
        test::StdoutCapture out;
        protocol->parseMessage(msg);
        EXPECT_EQ(out.text().find("parse message exception"), std::string::npos) << out.text();
        EXPECT_EQ(msg->getUnreadSize(), 0);
        g_map.cleanDynamicThings();
        // A creature taken off its tile hands its disappearance to the dispatcher, and that event
        // holds it: run it, as the frame loop would.
        g_dispatcher.poll();
        // Without the pending step the first record above 50 started the game.
        if(g_game.isOnline())
            g_game.processGameEnd();
    }
}

} // namespace
