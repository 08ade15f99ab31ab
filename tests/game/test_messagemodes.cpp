#include <gtest/gtest.h>

#include <client/game/messagemodes.h>
#include <tests/game/gamefixture.h>

namespace {

struct Translation
{
    int version;
    int clientMode;
    int wire; // what the client mode is sent as
};

// Each row: the client mode is sent as the wire byte (-1: no entry).
const Translation kToServer[] = {
    {0, 0, -1},     {759, 1, -1},   {760, 5, 4},    {760, 6, -1},   {760, 47, 6},   {840, 51, 5},   {840, 8, 15},
    {861, 10, 5},   {861, 47, -1},  {900, 42, 42},  {900, 43, -1},  {1036, 10, 10}, {1036, 11, 12}, {1036, 42, 43},
    {1055, 9, 9},   {1055, 10, 11}, {1055, 18, 19}, {1055, 19, 21}, {1055, 40, 42}, {1055, 50, 20}, {1055, 51, 10},
    {1093, 41, -1}, {1094, 41, 43}, {1099, 52, -1}, {1099, -1, -1},
};

struct Reverse
{
    int version;
    int wire;
    int clientMode; // the client mode a wire byte gives (255: none)
};

const Reverse kFromServer[] = {
    {0, 0, 255},    {759, 4, 255},  {760, 4, 4},    {760, 11, 14},  {840, 14, 14},  {840, 6, 4},    {861, 5, 10},
    {900, 43, 255}, {1055, 10, 51}, {1055, 11, 10}, {1055, 20, 50}, {1055, 21, 19}, {1094, 43, 41},
};

// The table is the process's: each test leaves it built for g_game's version again.
class MessageModeTable : public testing::Test
{
protected:
    void TearDown() override { gametest::rebuildMessageModes(); }
};

TEST_F(MessageModeTable, ClientModesAreSentAsTheBytesOfTheirGeneration)
{
    for(const Translation& row : kToServer) {
        buildMessageModesMap(row.version);
        EXPECT_EQ(translateMessageModeToServer(row.clientMode), row.wire)
            << "version " << row.version << " mode " << row.clientMode;
    }
}

TEST_F(MessageModeTable, WireBytesGiveTheLowestClientModeSentAsThem)
{
    for(const Reverse& row : kFromServer) {
        buildMessageModesMap(row.version);
        EXPECT_EQ(translateMessageModeFromServer(static_cast<uint8_t>(row.wire)), row.clientMode)
            << "version " << row.version << " wire " << row.wire;
    }
}

TEST_F(MessageModeTable, EveryTranslationFailsBeforeVersion760AndAfterARebuild)
{
    buildMessageModesMap(1099);
    buildMessageModesMap(759);
    for(int wire = 0; wire < 256; ++wire)
        EXPECT_EQ(translateMessageModeFromServer(static_cast<uint8_t>(wire)), 255);
    for(int mode = 0; mode < 60; ++mode)
        EXPECT_EQ(translateMessageModeToServer(mode), -1);
}

} // namespace
