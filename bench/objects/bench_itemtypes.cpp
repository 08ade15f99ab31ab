/*
 * Times the loading of a generated item-type file and of the XML that goes with it, using a plain
 * byte loop as the yardstick for the first. A fixture starts the global managers, writes both
 * files and keeps their sizes for the throughput figures. One benchmark alternates the real load
 * with a read and walk of the same file and reports the ratio; the other loads the item types
 * once, untimed, and then times the XML alone. The managers are shared globals, so two fixtures
 * must not be alive at once.
 */
#include <benchmark/benchmark.h>

#include <bench/baselinetime.h>
#include <client/game/game.h>
#include <client/objects/thingtypemanager.h>
#include <framework/core/resourcemanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/tempdir.h>
#include <tools/items/itemsgenerator.h>

#include <algorithm>
#include <chrono>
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
            // Ids run from 100 to 35,099, which fits in 16 bits; the XML entry below uses the same
            // number as the type's server and client ids.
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

// The baseline of a load: the same file read whole and walked by a plain loop over its bytes:
// each item node's escaped bytes gathered, then its attributes read, summing what it reads.
class PlainQzbWalk
{
public:
    explicit PlainQzbWalk(const std::string& bytes) : m_bytes(bytes) {}

    // The number of item nodes; 0 when the bytes do not hold a root with children.
    size_t walk()
    {
        size_t at = 4, items = 0;
        if(m_bytes.size() < 6 || static_cast<uint8_t>(m_bytes[at++]) != 0xFE)
            return 0;
        while(at < m_bytes.size()) {
            const auto byte = static_cast<uint8_t>(m_bytes[at++]);
            if(byte == 0xFE) {
                at = itemNode(at);
                ++items;
            } else if(byte == 0xFD) {
                // 0xFD escapes the byte after it; skipping that byte keeps an escaped 0xFE or 0xFF
                // in the root's own data from passing for a marker.
                ++at;
            } else if(byte == 0xFF) {
                break;
            }
        }
        // Making the result depend on the sum keeps the attribute reads from being optimised away.
        return m_sum > 0 ? items : 0;
    }

private:
    // Takes the position just after a node's start marker and returns the one after its end
    // marker. Children are not followed: a 0xFE met here is kept as data.
    size_t itemNode(size_t at)
    {
        std::string& data = m_node;
        data.clear();
        while(at < m_bytes.size()) {
            auto byte = static_cast<uint8_t>(m_bytes[at++]);
            if(byte == 0xFF)
                break;
            if(byte == 0xFD && at < m_bytes.size())
                byte = static_cast<uint8_t>(m_bytes[at++]);
            data.push_back(static_cast<char>(byte));
        }
        // Attributes start after five leading bytes, each as a code, a two-byte little-endian
        // length and a payload. With 18, 4, 0 at index 5, i moves to 8, the four-byte string adds
        // 4 to the sum, and i ends at 12. A length beyond the data is cut by the min and then ends
        // the loop.
        for(size_t i = 5; i + 3 <= data.size();) {
            const auto code = static_cast<uint8_t>(data[i]);
            const size_t length = static_cast<uint8_t>(data[i + 1]) | static_cast<uint8_t>(data[i + 2]) << 8;
            i += 3;
            if(code == 18)
                m_sum += std::string(data, i, std::min(length, data.size() - i)).size();
            else if(code == 16 || code == 17)
                m_sum += static_cast<uint8_t>(data[i]);
            i += length;
        }
        return at;
    }

    // Held by reference, so the bytes must outlive the walker.
    const std::string& m_bytes;
    std::string m_node;
    uint64_t m_sum = 0;
};

// The load and its baseline take turns, so that both see the same load of a shared machine.
void BM_LoadQzb(benchmark::State& state)
{
    using clock = std::chrono::steady_clock;
    ItemTypesFixture fixture;
    clock::duration load{}, plain{};
    // The library's own time covers both halves of a round, so t1 splits them: it ends the load
    // and starts the baseline, which includes reading the file.
    for(auto _ : state) {
        const auto t0 = clock::now();
        g_things.loadQzb("items.qzb");
        benchmark::DoNotOptimize(g_things.getItemTypes().size());
        const auto t1 = clock::now();
        const std::string read = g_resources.readFileContents("items.qzb");
        if(PlainQzbWalk(read).walk() != static_cast<size_t>(kItemTypes))
            state.SkipWithError("the plain walk did not find every item node");
        load += t1 - t0;
        plain += clock::now() - t1;
    }
    if(!g_things.isQzbLoaded())
        state.SkipWithError("the item-type file did not load");
    // The floor of one tick avoids a division by zero; 30 ms of loading against 10 ms of walking
    // gives 3.
    state.counters["vs_plain"] = double(load.count()) / double(std::max<clock::rep>(1, plain.count()));
    state.counters["plain_ms"] = perIteration(plain, 1e-3);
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
