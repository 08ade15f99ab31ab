#pragma once

#include <string>

#include <client/game/protocolgame.h>
#include <client/objects/localplayer.h>
#include <framework/core/resourcemanager.h>
#include <framework/net/inputmessage.h>
#include <tests/game/gamefixture.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>

namespace prototest {

// Item appearances of the handler tests' dat file.
enum Look : uint16 {
    kPlain = 100,
    kStackable = 101,
    kRunePouch = 2860,
    kBag = 2861,
};
// Creature look types 1 to 140.
constexpr int kCreatureCount = 141;

// Little-endian wire fields, written as the server writes them.
struct Wire
{
    std::string bytes;

    Wire& u8(int v)
    {
        bytes.push_back(static_cast<char>(v));
        return *this;
    }
    Wire& u16(int v) { return u8(v & 0xFF).u8((v >> 8) & 0xFF); }
    Wire& u32(uint32 v) { return u16(static_cast<int>(v & 0xFFFF)).u16(static_cast<int>(v >> 16)); }
    Wire& u64(uint64 v) { return u32(static_cast<uint32>(v)).u32(static_cast<uint32>(v >> 32)); }
    Wire& str(const std::string& s)
    {
        u16(static_cast<int>(s.size()));
        bytes += s;
        return *this;
    }
    Wire& pos(int x, int y, int z) { return u16(x).u16(y).u8(z); }
    // An item description without feature-dependent bytes: id, [count], no itemization.
    Wire& item(int id, int count = -1)
    {
        u16(id);
        if(count >= 0)
            u8(count);
        return u8(255).str("");
    }
};

using Handler = void (ProtocolGame::*)(const InputMessagePtr&);

// The handlers over a loaded dat file, a local player and the Lua event recorder of g_game.
class ProtocolGameTest : public gametest::GameLuaTest
{
protected:
    void SetUp() override
    {
        GameLuaTest::SetUp();
        g_resources.init(nullptr);
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
        datgen::DatFile dat;
        dat.counts[0] = kBag;
        dat.counts[1] = kCreatureCount - 1;
        dat.at(0, kStackable).flag(5);
        m_dir.write("things.dat", datgen::build(dat, datgen::Layout{}));
        useVersion(1000);
        ASSERT_TRUE(g_things.loadDat("things.dat"));
        m_player = LocalPlayerPtr(new LocalPlayer);
        g_game.setLocalPlayer(m_player);
        m_protocol = ProtocolGamePtr(new ProtocolGame);
        // Items are read only after the pairing record.
        const InputMessagePtr pairing(new InputMessage);
        pairing->setBuffer(Wire().u8(57).u8(2).bytes);
        m_protocol->parseMessage(pairing);
        ASSERT_TRUE(m_protocol->isPaired());
    }
    void TearDown() override
    {
        g_game.setLocalPlayer(nullptr);
        m_player = nullptr;
        m_protocol = nullptr;
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
        GameLuaTest::TearDown();
    }

    // A client version with exactly the features named, none of the version's own.
    static void useVersion(int version, const std::vector<Qzc::GameFeature>& features = {})
    {
        g_game.setClientVersion(version);
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.disableFeature(static_cast<Qzc::GameFeature>(feature));
        for(Qzc::GameFeature feature : features)
            g_game.enableFeature(feature);
    }

    // Runs one handler over the bytes; the record must be read to its end.
    void parse(Handler handler, const Wire& wire)
    {
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(wire.bytes);
        (m_protocol.get()->*handler)(msg);
        EXPECT_EQ(msg->getUnreadSize(), 0);
    }
    // The handler's failure text, or an empty text when it did not throw.
    std::string failure(Handler handler, const Wire& wire)
    {
        const InputMessagePtr msg(new InputMessage);
        msg->setBuffer(wire.bytes);
        try {
            (m_protocol.get()->*handler)(msg);
        } catch(const std::exception& e) {
            return e.what();
        }
        return std::string();
    }

    test::TempDir m_dir;
    LocalPlayerPtr m_player;
    ProtocolGamePtr m_protocol;
};

} // namespace prototest
