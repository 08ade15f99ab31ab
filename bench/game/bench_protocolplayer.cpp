#include <benchmark/benchmark.h>

#include <bench/game/protocolbenchfixture.h>
#include <client/game/gameluafunctions.h>
#include <client/map/map.h>
#include <client/objects/containerluafunctions.h>
#include <client/objects/itemluafunctions.h>
#include <tools/net/fakegameserver/containerrecords.h>
#include <tools/net/fakegameserver/talkrecords.h>

namespace {

constexpr uint16_t kPlain = 100;
constexpr uint16_t kStackable = 101;
constexpr uint16_t kBag = 102;

// g_things with a plain item, a stackable one and a bag over a fresh directory, a Lua state for
// the objects' events, g_map for the rising numbers, a paired protocol and the local player.
class PlayerFixture : public ProtocolBenchFixture
{
public:
    PlayerFixture() : ProtocolBenchFixture(1000)
    {
        registerGameSingletonLuaFunctions();
        registerItemLuaFunctions();
        registerContainerLuaFunctions();
        datgen::DatFile file;
        file.counts[0] = 110;
        file.at(0, kStackable).flag(ThingAttrStackable);
        // Message modes 0 to 42 are their own wire bytes; no feature but the pending game step,
        // so that the first record above 50 starts no game.
        g_game.setProtocolVersion(1000);
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.setFeature(static_cast<Qzc::GameFeature>(feature), feature == Qzc::PendingGameStep);
        loadDat(file);
        g_map.init();
        openProtocol();
        config.clientVersion = config.protocolVersion = 1000;
        config.features = {35};
    }
    ~PlayerFixture()
    {
        closeProtocol();
        g_game.terminate();
        g_map.terminate();
        g_game.setProtocolVersion(0);
    }
};

// One message opening a container of 255 items, stackables and plain ones in turn; each
// opening replaces the container of the last.
void BM_OpenContainerOf255Items(benchmark::State& state)
{
    PlayerFixture fixture;
    fgs::records::OpenContainer container;
    container.item.id = kBag;
    container.capacity = 255;
    for(int i = 0; i < 255; ++i) {
        fgs::WorldItem item;
        item.id = i % 2 == 0 ? kStackable : kPlain;
        item.count = i % 2 == 0 ? 1 + i % 100 : -1;
        container.items.push_back(item);
    }
    const std::string message = fgs::records::openContainer(fixture.config, container);
    for(auto _ : state)
        fixture.parse(message);
    state.SetItemsProcessed(state.iterations() * 255);
}
BENCHMARK(BM_OpenContainerOf255Items)->Unit(benchmark::kMicrosecond);

// One message of 500 text messages of the two-value damage mode, each adding two rising
// numbers at one of ten positions; the map's texts are cleared between messages.
void BM_TextMessagesWithRisingNumbers(benchmark::State& state)
{
    PlayerFixture fixture;
    std::string message;
    for(int i = 0; i < 500; ++i) {
        fgs::records::TextMessage text;
        text.mode = 21;
        text.fields = fgs::records::TextMessage::TwoValues;
        text.position = {1000 + i % 10, 1000, 7};
        text.values[0] = static_cast<uint32_t>(10 + i);
        text.colors[0] = 180;
        text.values[1] = static_cast<uint32_t>(i % 3);
        text.colors[1] = 30;
        text.text = "You lose hitpoints.";
        message += fgs::records::textMessage(text);
    }
    for(auto _ : state) {
        fixture.parse(message);
        state.PauseTiming();
        g_map.cleanDynamicThings();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_TextMessagesWithRisingNumbers)->Unit(benchmark::kMillisecond);

} // namespace
