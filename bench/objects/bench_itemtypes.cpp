#include <benchmark/benchmark.h>

#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/tempdir.h>
#include <tools/items/itemsgenerator.h>

#include <string>

namespace {

constexpr int kItemTypes = 35000;

// g_things over a fresh mounted directory holding an item-type file of 35,000 types and an
// items.xml naming each of them.
class ItemTypesFixture
{
public:
    ItemTypesFixture()
    {
        g_resources.init(nullptr);
        g_resources.setWriteDir(m_dir.dir());
        g_resources.addSearchPath(m_dir.dir());
        g_lua.init();
        g_things.init();
        g_game.setClientVersion(1094);

        itemsgen::QzbFile file;
        std::vector<itemsgen::XmlItem> xml;
        for(int i = 0; i < kItemTypes; ++i) {
            const uint16_t id = static_cast<uint16_t>(100 + i);
            file.items.push_back(itemsgen::ItemTypeNode().serverId(id).clientId(id).name("item"));
            xml.push_back({{{"id", std::to_string(id)}, {"name", "item " + std::to_string(id)}},
                           {{"description", "a thing"}, {"weapontype", "sword"}}});
        }
        m_qzbBytes = write("items.qzb", itemsgen::buildQzb(file));
        m_xmlBytes = write("items.xml", itemsgen::buildItemsXml(xml));
    }
    ~ItemTypesFixture()
    {
        g_things.terminate();
        g_game.setClientVersion(0);
        g_lua.closeLuaState();
        g_resources.removeSearchPath(m_dir.dir());
        g_resources.terminate();
    }

    size_t qzbBytes() const { return m_qzbBytes; }
    size_t xmlBytes() const { return m_xmlBytes; }

private:
    size_t write(const std::string& name, const std::string& bytes)
    {
        m_dir.write(name, bytes);
        return bytes.size();
    }

    test::TempDir m_dir;
    size_t m_qzbBytes = 0;
    size_t m_xmlBytes = 0;
};

void BM_LoadQzb(benchmark::State& state)
{
    ItemTypesFixture fixture;
    for(auto _ : state) {
        g_things.loadQzb("items.qzb");
        benchmark::DoNotOptimize(g_things.getItemTypes().size());
    }
    if(!g_things.isQzbLoaded())
        state.SkipWithError("the item-type file did not load");
    state.SetItemsProcessed(state.iterations() * kItemTypes);
    state.SetBytesProcessed(state.iterations() * fixture.qzbBytes());
}
BENCHMARK(BM_LoadQzb)->Unit(benchmark::kMillisecond);

void BM_LoadXml(benchmark::State& state)
{
    ItemTypesFixture fixture;
    g_things.loadQzb("items.qzb");
    for(auto _ : state)
        g_things.loadXml("items.xml");
    if(!g_things.isXmlLoaded())
        state.SkipWithError("items.xml did not load");
    state.SetItemsProcessed(state.iterations() * kItemTypes);
    state.SetBytesProcessed(state.iterations() * fixture.xmlBytes());
}
BENCHMARK(BM_LoadXml)->Unit(benchmark::kMillisecond);

} // namespace
