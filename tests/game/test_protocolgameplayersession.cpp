/*
 * Runs one client session against a fake game server over TLS and checks what reaches containers
 * and scripts. The fixture generates a small dat file, loads it, installs a local player and adds
 * Lua callbacks that write into the shared event list. The test then logs in, pushes encoded
 * records in batches and pumps until the expected container text or event appears. Login has to
 * finish before the other records are pushed, and later batches build on the state left by earlier
 * ones.
 */
#include <client/objects/container.h>
#include <client/objects/localplayer.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <tests/game/protocolgamefixture.h>
#include <tests/support/tempdir.h>
#include <tools/dat/datgenerator.h>
#include <tools/net/fakegameserver/containerrecords.h>
#include <tools/net/fakegameserver/playerrecords.h>
#include <tools/net/fakegameserver/talkrecords.h>
#include <tools/net/fakegameserver/windowrecords.h>

namespace {

namespace rec = fgs::records;

constexpr uint16_t kPlain = 100;
constexpr uint16_t kStackable = 101;
// Also written to counts[0] of the generated dat, so it has to stay the largest of the three ids.
constexpr uint16_t kBag = 2861;

// A count left at -1 still shows as 1 once the client has read the item, as in "100x1".
fgs::WorldItem item(uint16_t id, int count = -1)
{
    fgs::WorldItem described;
    described.id = id;
    described.count = count;
    return described;
}

// The session over TLS with a dat file of a plain item, a stackable one and a bag, and the
// local player the protocol takes at its connection.
class PlayerSessionTest : public ProtocolGameTest
{
protected:
    void SetUp() override
    {
        ProtocolGameTest::SetUp();
        datgen::DatFile dat;
        dat.counts[0] = kBag;
        dat.at(0, kStackable).flag(5);
        m_dir.write("things.dat", datgen::build(dat, datgen::Layout{}));
        session(1000, {});
        g_things.init();
        // The search path must be added before loadDat, which is given only the bare file name.
        ASSERT_TRUE(g_resources.addSearchPath(m_dir.dir()));
        ASSERT_TRUE(g_things.loadDat("things.dat"));
        g_game.setLocalPlayer(LocalPlayerPtr(new LocalPlayer));
        // An entry is either an item or a table with the item first; the other columns are
        // appended with slashes, giving for example "101x1/coin/10/1/0".
        test::runLua(R"(
            local function items(list)
                local shown = {}
                for _, entry in ipairs(list) do
                    local item = type(entry) == 'table' and entry[1] or entry
                    shown[#shown + 1] = item:getId() .. 'x' .. item:getCount()
                    if type(entry) == 'table' then
                        for i = 2, #entry do shown[#shown] = shown[#shown] .. '/' .. tostring(entry[i]) end
                    end
                end
                return table.concat(shown, ' ')
            end
            function g_game.onOpenNpcTrade(list) events[#events + 1] = 'npc ' .. items(list) end
            function g_game.onPlayerGoods(money, list) events[#events + 1] = 'goods ' .. money .. ' ' .. items(list) end
        )");
    }
    void TearDown() override
    {
        g_resources.removeSearchPath(m_dir.dir());
        ProtocolGameTest::TearDown();
        g_game.setLocalPlayer(nullptr);
        g_things.terminate();
    }

    // Puts the whole container into one string, so a pump can wait on a single comparison; "none"
    // covers the time before it opens.
    static std::string container(int id)
    {
        const ContainerPtr c = g_game.getContainer(id);
        if(!c)
            return "none";
        std::string shown = c->getName() + ":";
        for(const ItemPtr& item : c->getItems())
            shown += " " + std::to_string(item->getId()) + "x" + std::to_string(item->getCount());
        return shown;
    }

    test::TempDir m_dir;
};

TEST_F(PlayerSessionTest, ContainersTradesTalkAndVipsOverTls)
{
    // 35 off: the first record above 50 starts the game.
    const fgs::SessionConfig config = session(1000, {5, 22, 39, 40, 45, 46, 52});
    loginTo(config);
    m_server->push(rec::pairing() + rec::loginAnswer(config));
    ASSERT_TRUE(nettest::pumpUntil([] { return events() == "onLogin()"; }));

    rec::OpenContainer bag;
    bag.id = 1;
    bag.capacity = 4;
    bag.size = 2;
    bag.items = {item(kPlain), item(kStackable, 20)};
    // Traced from 100x1 101x20: the add puts 101x3 in front, the update turns slot 2 into 101x50,
    // and the removal of slot 0 brings in a plain item at the end. The result is 100x1 101x50
    // 100x1.
    m_server->push(rec::openContainer(config, bag) + rec::containerAddItem(config, 1, 0, item(kStackable, 3)) +
                   rec::containerUpdateItem(config, 1, 2, item(kStackable, 50)) +
                   rec::containerRemoveItem(config, 1, 0, item(kPlain)));
    ASSERT_TRUE(nettest::pumpUntil([] { return container(1) == "bag: 100x1 101x50 100x1"; })) << container(1);
    EXPECT_TRUE(g_game.isOnline());
    // Drops the events gathered so far, so that the next comparison starts empty.
    events();

    m_server->push(
        rec::openNpcTrade(config, "Seller", {{kStackable, 1, "coin", 10, 1, 0}, {kPlain, 1, "stone", 500, 20, 5}}) +
        rec::playerGoods(config, 1234, {{kStackable, 300}}) +
        rec::talk(config, {7, "ann", 12, 7, rec::Talk::Channel, {}, 9, "hello channel"}) +
        rec::talk(config, {8, "bob", 30, 4, rec::Talk::None, {}, 0, "psst"}) + rec::openPrivateChannel("bob") +
        rec::vipAdd(config, {77, "cid", "friend", 4, true, 1}));
    std::string seen;
    // Events may arrive over several pumps and events() hands over only the new ones, so they are
    // joined here. The wait ends on onAddVip because its record is pushed last.
    ASSERT_TRUE(nettest::pumpUntil([&] {
        const std::string more = events();
        if(!more.empty())
            seen += (seen.empty() ? "" : " ") + more;
        return seen.find("onAddVip") != std::string::npos;
    })) << seen;
    // Names sent in lower case arrive capitalised. The 300 goods show as 101x1/300 because the
    // amount is a column of its own, not the item's count.
    EXPECT_EQ(seen, "npc 101x1/coin/10/1/0 100x1/stone/500/20/5 goods 1234 101x1/300 "
                    "onTalk(Ann,12,7,hello channel,9,nil) onTalk(Bob,30,4,psst,0,nil) onOpenPrivateChannel(Bob) "
                    "onAddVip(77,Cid,1,friend,4,true)");

    EXPECT_TRUE(m_server->faults().empty());
}

} // namespace
