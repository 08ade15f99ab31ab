#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include <client/game/game.h>
#include <client/game/gameluafunctions.h>
#include <client/game/protocolgame.h>
#include <framework/core/crypt.h>
#include <framework/core/eventdispatcher.h>
#include <framework/lua/luainterface.h>
#include <framework/net/connection.h>
#include <framework/net/inputmessage.h>
#include <framework/net/netluafunctions.h>
#include <bench/net/tlsbenchworkdir.h>
#include <tests/net/nettestsupport.h>
#include <tests/net/rsatestkey.h>
#include <tools/net/fakegameserver/fakegameserver.h>
#include <tools/net/fakegameserver/loginrecords.h>

namespace {

constexpr int kRecords = 1000;
constexpr int kMessages = 10000;

// 1,000 records of three bytes (opcode 25 and two dropped bytes) in one message.
InputMessagePtr smallRecords()
{
    std::string body;
    for(int i = 0; i < kRecords; ++i)
        body += std::string("\x19\x01\x02", 3);
    const InputMessagePtr msg(new InputMessage);
    msg->setBuffer(body);
    return msg;
}

void BM_ParseMessageOfSmallRecords(benchmark::State& state)
{
    g_lua.init();
    registerNetLuaFunctions();
    registerGameLuaFunctions();
    const ProtocolGamePtr protocol(new ProtocolGame);
    const InputMessagePtr msg = smallRecords();
    for(auto _ : state) {
        msg->setReadPos(msg->getReadPos() - static_cast<uint32>(msg->getReadSize()));
        protocol->parseMessage(msg);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    g_lua.closeLuaState();
}
BENCHMARK(BM_ParseMessageOfSmallRecords)->Unit(benchmark::kMicrosecond);

// The floor for the same message: its bytes read one by one.
void BM_ReadTheSameBytesAlone(benchmark::State& state)
{
    const InputMessagePtr msg = smallRecords();
    for(auto _ : state) {
        msg->setReadPos(msg->getReadPos() - static_cast<uint32>(msg->getReadSize()));
        uint32 sum = 0;
        while(!msg->eof())
            sum += msg->getU8();
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_ReadTheSameBytesAlone)->Unit(benchmark::kMicrosecond);

// 10,000 walk messages through ProtocolGame::send, with checksum and XTEA, to the fake game
// server over TLS, until the server has decoded them all.
void BM_SendToTheFakeGameServer(benchmark::State& state)
{
    const TlsBenchWorkDir workDir;
    const nettest::RsaTestKey key = nettest::RsaTestKey::generate();
    if(!workDir.ok() || key.n.empty()) {
        state.SkipWithError("no test certificates");
        return;
    }
    g_lua.init();
    registerNetLuaFunctions();
    registerGameLuaFunctions();
    g_crypt.rsaSetPublicKey(key.n, key.e);

    for(auto _ : state) {
        state.PauseTiming();
        g_game.setProtocolVersion(1000);
        g_game.setClientVersion(1000);
        fgs::FakeGameServer::Options options;
        options.session.protocolVersion = options.session.clientVersion = 1000;
        options.session.features = {Qzc::MessageChecksum, Qzc::EncryptedLogin};
        for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
            g_game.setFeature(static_cast<Qzc::GameFeature>(feature), options.session.has(feature));
        options.session.rsaN = key.n;
        options.session.rsaD = key.d;
        options.certFile = workDir.certFile();
        options.keyFile = workDir.keyFile();
        fgs::FakeGameServer server(options);
        g_game.loginWorld("1", "secret", "World", "127.0.0.1", server.port(), "Hero", "", "");
        const ProtocolGamePtr protocol = g_game.getProtocolGame();
        if(!nettest::pumpUntil([&] { return server.log().size() == 1; })) {
            state.SkipWithError("login failed");
            break;
        }
        state.ResumeTiming();

        for(int i = 0; i < kMessages; ++i) {
            protocol->sendWalkNorth();
            if(i % 64 == 0)
                Connection::poll();
        }
        nettest::pumpUntil([&] { return server.log().size() == kMessages + 1; }, 60000);

        state.PauseTiming();
        protocol->disconnect();
        g_game.terminate();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    g_lua.closeLuaState();
}
BENCHMARK(BM_SendToTheFakeGameServer)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One turn of the frame loop's network part (network, events, network) after another until done;
// the longest time between two turns, in milliseconds.
double longestPauseMillis(const std::function<bool()>& done)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point last = Clock::now();
    double longest = 0;
    while(!done()) {
        Connection::poll();
        g_dispatcher.poll();
        Connection::poll();
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double, std::milli>(now - last).count());
        last = now;
    }
    return longest;
}

// The Lua state of the session's events.
void openSessionLua()
{
    g_lua.init();
    registerNetLuaFunctions();
    registerGameLuaFunctions();
}

// Version 1000 without any game feature, as the flood's servers speak it.
void speakVersion1000Plain()
{
    g_game.setProtocolVersion(1000);
    g_game.setClientVersion(1000);
    for(int feature = 0; feature < Qzc::kGameFeatureCount; ++feature)
        g_game.setFeature(static_cast<Qzc::GameFeature>(feature), false);
}

// The longest pause between frame-loop turns while the fake game server floods 20,000 server
// pings as fast as the client takes them, beside the same loop with the session idle for 200 ms.
void BM_FrameLoopPauseUnderAFlood(benchmark::State& state)
{
    constexpr int kFloodFrames = 20000;
    const TlsBenchWorkDir workDir;
    if(!workDir.ok()) {
        state.SkipWithError("no test certificates");
        return;
    }
    openSessionLua();
    double idle = 0, flood = 0;
    for(auto _ : state) {
        speakVersion1000Plain();
        fgs::FakeGameServer::Options options;
        options.session.protocolVersion = options.session.clientVersion = 1000;
        options.certFile = workDir.certFile();
        options.keyFile = workDir.keyFile();
        options.scenario.expect("10 login").wait(300).flood(fgs::records::keepAlive(30), kFloodFrames);
        fgs::FakeGameServer server(options);
        g_game.loginWorld("1", "secret", "World", "127.0.0.1", server.port(), "Hero", "", "");
        if(!nettest::pumpUntil([&] { return server.waitForLines(1, 0); })) {
            state.SkipWithError("login failed");
            break;
        }
        const auto idleEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        idle = std::max(idle, longestPauseMillis([&] { return std::chrono::steady_clock::now() >= idleEnd; }));
        const auto floodEnd = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        flood = std::max(flood, longestPauseMillis([&] {
                             return server.waitForLines(kFloodFrames + 1, 0) ||
                                    std::chrono::steady_clock::now() >= floodEnd;
                         }));
        g_game.terminate();
    }
    state.counters["idleLongestPauseMs"] = idle;
    state.counters["floodLongestPauseMs"] = flood;
    state.counters["floodOverIdle"] = idle > 0 ? flood / idle : 0;
    g_lua.closeLuaState();
}
BENCHMARK(BM_FrameLoopPauseUnderAFlood)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// A frame of 65,000 server pings, each asking for an answer.
std::string pingFrame()
{
    const std::string body(65000, static_cast<char>(30));
    const size_t size = body.size();
    return std::string{static_cast<char>(size & 0xFF), static_cast<char>(size >> 8)} + body;
}

// The longest pause between frame-loop turns while a server that never reads floods frames full
// of pings: the answers wait in the connection until they pass its bound and the session ends.
// Also the most the connection held unsent, in MiB, and how many of the sessions ended.
void BM_FrameLoopPauseUnderAFloodThatIsNeverRead(benchmark::State& state)
{
    const TlsBenchWorkDir workDir;
    if(!workDir.ok()) {
        state.SkipWithError("no test certificates");
        return;
    }
    openSessionLua();
    const std::string frame = pingFrame();
    double flood = 0, mostUnsent = 0, ended = 0;
    for(auto _ : state) {
        speakVersion1000Plain();
        nettest::LoopbackServer::Options options;
        options.certFile = workDir.certFile();
        options.keyFile = workDir.keyFile();
        // Far more answers than the socket buffers and the bound hold; it stops when the client goes.
        nettest::LoopbackServer server(options, [&](nettest::Peer& peer) {
            for(int i = 0; i < 2000 && peer.write(frame); ++i) {}
        });
        g_game.loginWorld("1", "secret", "World", "127.0.0.1", server.port(), "Hero", "", "");
        const auto floodEnd = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        flood = std::max(flood, longestPauseMillis([&] {
                             const ProtocolGamePtr protocol = g_game.getProtocolGame();
                             if(protocol && protocol->getConnection())
                                 mostUnsent = std::max(mostUnsent,
                                                       protocol->getConnection()->getUnsentBytes() / double(1 << 20));
                             return !protocol || std::chrono::steady_clock::now() >= floodEnd;
                         }));
        ended += g_game.getProtocolGame() == nullptr ? 1 : 0;
        g_game.terminate();
        server.join();
    }
    state.counters["floodLongestPauseMs"] = flood;
    state.counters["mostUnsentMiB"] = mostUnsent;
    state.counters["sessionsEnded"] = ended;
    g_lua.closeLuaState();
}
BENCHMARK(BM_FrameLoopPauseUnderAFloodThatIsNeverRead)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
