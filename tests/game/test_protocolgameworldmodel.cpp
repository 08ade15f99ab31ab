/*
 * Builds records from the fake server's world model, reads them with the client's handlers and
 * compares the client's map with that same model. The two sides take their version and features
 * separately, the builders from m_config and the readers from g_game, so a test that changes one
 * has to change the other. The builders are given the centre held before a step, which is why each
 * test moves its own centre after parsing. m_known is handed from record to record and must last
 * as long as the client's map does.
 */
#include <gtest/gtest.h>

#include "protocolreaderfixture.h"
#include "worldmodelcheck.h"

#include <tools/net/fakegameserver/loginrecords.h>
#include <tools/net/fakegameserver/worldrecords.h>

namespace {

using fgs::WorldPosition;

// The fake server's builders over its world model, read by the client's handlers: the client's
// map must come out as the model says.
class ProtocolGameWorldModelTest : public gametest::ProtocolReaderTest
{
protected:
    void SetUp() override
    {
        ProtocolReaderTest::SetUp();
        m_config.clientVersion = 1000;
        m_world = gametest::scatteredWorld();
    }

    // Feeds the joined records to the handlers as one message. A field that is written but not
    // read leaves bytes over and fails here, even where the map still looks right.
    void parse(const std::string& records)
    {
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(records);
        m_protocol->parseMessage(msg);
        EXPECT_EQ(unread(msg), 0);
    }

    int expectMapMatchesModel(const WorldPosition& centre) { return gametest::expectMapMatchesModel(m_world, centre); }

    fgs::SessionConfig m_config;
    fgs::WorldModel m_world;
    fgs::KnownCreatures m_known;
};

TEST_F(ProtocolGameWorldModelTest, DescriptionAndStepsLeaveTheMapAsTheModelSays)
{
    WorldPosition centre{1000, 1000, 7};
    parse(fgs::records::mapDescription(m_config, m_world, centre, {}, m_known));
    // 18 * 14 * 8 is 2016. Pinning the result keeps the comparison from passing over a smaller
    // area.
    EXPECT_EQ(expectMapMatchesModel(centre), 18 * 14 * 8);
    EXPECT_EQ(g_map.getCreatureById(0x40000001)->getOutfit().getId(), 20);

    // 101 is north, 102 east, 103 south and 104 west. From (1000, 1000) the seven steps end at
    // (1002, 999).
    for(uint8_t opcode : {101, 101, 102, 102, 102, 103, 104}) {
        parse(fgs::records::mapMove(m_config, m_world, opcode, centre, {}, m_known));
        centre.x += opcode == 102 ? 1 : opcode == 104 ? -1 : 0;
        centre.y += opcode == 103 ? 1 : opcode == 101 ? -1 : 0;
        EXPECT_EQ(g_map.getCentralPosition(), Position(centre.x, centre.y, 7));
        expectMapMatchesModel(centre);
    }
    EXPECT_TRUE(errors().empty());
}

TEST_F(ProtocolGameWorldModelTest, FloorChangesAcrossTheSurfaceMatchTheModel)
{
    WorldPosition centre{1000, 1000, 7};
    parse(fgs::records::mapDescription(m_config, m_world, centre, {}, m_known));
    // Down to 8, 9 and 10, then back up to 7.
    for(int step = 0; step < 3; ++step) {
        parse(fgs::records::floorChangeDown(m_config, m_world, centre, {}, m_known));
        // Each floor down takes one from x and y, so three lead from (1000, 1000, 7) to (997, 997,
        // 10). Going up adds the same back.
        centre = {centre.x - 1, centre.y - 1, centre.z + 1};
        EXPECT_EQ(g_map.getCentralPosition(), Position(centre.x, centre.y, static_cast<int16>(centre.z)));
    }
    expectMapMatchesModel(centre);
    for(int step = 0; step < 3; ++step) {
        parse(fgs::records::floorChangeUp(m_config, m_world, centre, {}, m_known));
        centre = {centre.x + 1, centre.y + 1, centre.z - 1};
    }
    expectMapMatchesModel(centre);
    EXPECT_TRUE(errors().empty());
}

TEST_F(ProtocolGameWorldModelTest, EveryOptionalFieldAgreesWithTheReaders)
{
    for(int version : {760, 910, 1000, 1098}) {
        // The client's names here and the server's numbers below have to select the same features.
        // A field only one side knows would shift everything read after it.
        useVersion(version, {Qzc::Mounts, Qzc::TileLeadingValue, Qzc::CreatureTypeByte, Qzc::AnimatedItemByte,
                             Qzc::WideEffectId, Qzc::ExplicitMovePosition, Qzc::MarkBytes, Qzc::WideLookType,
                             Qzc::OutfitAddons, Qzc::CreatureExtraByte});
        m_config.clientVersion = version;
        m_config.features = {12, 13, 14, 15, 16, 31, 41, 42, 44, 54};
        // Both sides forget together, so that the next description introduces its creatures afresh
        // to the emptied map.
        g_map.clean();
        m_known.clear();
        const WorldPosition centre{1010, 990, 8};
        parse(fgs::records::mapDescription(m_config, m_world, centre, {}, m_known));
        expectMapMatchesModel(centre);
        // Five records share one message, so a wrong length in one also upsets those behind it.
        // The step east moves the centre from x 1010 to 1011.
        parse(fgs::records::mapMove(m_config, m_world, 102, centre, {}, m_known) +
              fgs::records::updateTile(m_config, m_world, {1005, 990, 8}, m_known) +
              fgs::records::magicEffect(m_config, {1011, 990, 8}, 4) +
              fgs::records::creatureSpeed(m_config, 0x40000001, 100, 300) +
              fgs::records::creaturesMark(m_config, {{0x40000001, 1, 30}}));
        expectMapMatchesModel({1011, 990, 8});
        // Empties the log, so that lines from one version do not carry over into the next.
        errors();
    }
}

} // namespace
