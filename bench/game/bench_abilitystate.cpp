#include <benchmark/benchmark.h>

#include <client/game/abilitymessage.h>
#include <client/game/abilitystate.h>
#include <framework/net/inputmessage.h>
#include <tools/net/fakegameserver/abilitywire.h>

namespace {

// One identity snapshot of 128 identities and 128 presentations, read and applied; the server
// sends 20 a second, so one must stay far below 50 ms.
void BM_IdentitySnapshot(benchmark::State& state)
{
    std::vector<fgs::AbilityIdentity> identities;
    std::vector<fgs::AbilityPresentationWire> presentations;
    for(uint32_t i = 1; i <= 128; ++i) {
        identities.push_back({i, i + 1000, 5000, 6000, true});
        presentations.push_back({i, 20, 0, i, i + 1000, 4000, 9000, 6, 3});
    }
    const std::string bytes = fgs::identitySnapshotMessage({17, 4, 1, 0, 0}, identities, presentations);
    AbilityState ability;
    ability.session = 1;
    InputMessage message;
    uint32_t sequence = 0;
    for(auto _ : state) {
        std::string numbered = bytes;
        ++sequence;
        for(int b = 0; b < 4; ++b)
            numbered[7 + b] = static_cast<char>(sequence >> (8 * b));
        message.setBuffer(numbered);
        message.getU8();
        AbilityMessage::read(message).apply(ability, 1000);
    }
    benchmark::DoNotOptimize(ability.identities.size());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IdentitySnapshot)->Unit(benchmark::kMicrosecond);

// 10,000 chain steps against a table of 512 live gates: repeats of known chains and new ids that
// find no room.
void BM_AdmitChainStepWithFullGates(benchmark::State& state)
{
    AbilityState ability;
    for(uint32_t id = 1; id <= 512; ++id)
        ability.admitChainStep(id, 0, 0, 1000, 5000, 1000);
    for(auto _ : state) {
        int admitted = 0;
        for(uint32_t i = 0; i < 10000; ++i)
            admitted += ability.admitChainStep(i % 1024 + 1, 0, 0, 1000, 5000, 1000);
        benchmark::DoNotOptimize(admitted);
    }
    state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_AdmitChainStepWithFullGates)->Unit(benchmark::kMicrosecond);

} // namespace
