/*
 * Measures the network layer from its parts up to the whole: checksum and XTEA speed on plain
 * memory, then encrypted frames echoed over a loopback TLS connection, then the queuing of one
 * large block. The connection benchmarks start a server for each iteration, pump network events on
 * the main thread until connected, and stop the clock around setup and teardown. The frame
 * benchmark also tracks the main thread's own processor time, which leaves out the server's thread
 * and any waiting.
 */
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include <framework/net/connection.h>
#include <framework/net/inputmessage.h>
#include <framework/net/outputmessage.h>
#include <framework/net/protocol.h>
#include <framework/net/xtea.h>
#include <framework/stdext/math.h>
#include <bench/net/tlsbenchworkdir.h>
#include <tests/net/nettestsupport.h>

namespace {

constexpr int kFrames = 10000;
constexpr int kBodySize = 1024;

// Reads the processor time of the calling thread only, so both readings of an interval must be
// taken on the same thread. 2 s and 500,000,000 ns give 2.5.
double threadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

void BM_Adler32PerMB(benchmark::State& state)
{
    std::vector<uint8> data(1 << 20, 0x5A);
    for(auto _ : state)
        benchmark::DoNotOptimize(stdext::adler32(data.data(), data.size()));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_Adler32PerMB)->Unit(benchmark::kMicrosecond);

void BM_XteaEncryptPerMB(benchmark::State& state)
{
    std::vector<uint8> data(1 << 20, 0x5A);
    const xtea::Key key = {1, 2, 3, 4};
    for(auto _ : state) {
        // The buffer is encrypted in place, so each iteration works on the previous one's output.
        // The clobber keeps the compiler from dropping writes that nobody reads.
        xtea::encrypt(data.data(), data.size(), key);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
}
BENCHMARK(BM_XteaEncryptPerMB)->Unit(benchmark::kMicrosecond);

// Decrypting 1 MiB with the wide forms against the one-block-at-a-time loop in the same run:
// "vs_scalar" is how many times faster the wide forms are.
void BM_XteaDecryptVsScalar(benchmark::State& state)
{
    std::vector<uint8> data(1 << 20, 0x5A);
    const xtea::Key key = {1, 2, 3, 4};
    using clock = std::chrono::steady_clock;
    clock::duration wide{}, scalar{};
    for(auto _ : state) {
        const auto t0 = clock::now();
        xtea::decrypt(data.data(), data.size(), key);
        benchmark::ClobberMemory();
        // One reading ends the wide run and starts the scalar one. The pair is timed within the
        // same iteration, so slow changes in machine speed affect both sums alike.
        const auto t1 = clock::now();
        xtea::decryptScalar(data.data(), data.size(), key);
        benchmark::ClobberMemory();
        wide += t1 - t0;
        scalar += clock::now() - t1;
    }
    // The floor of 1 avoids a division by zero if no time was measured. Sums of 400 and 100 ticks
    // report 4.
    state.counters["vs_scalar"] =
        static_cast<double>(scalar.count()) / static_cast<double>(std::max<clock::rep>(1, wide.count()));
}
BENCHMARK(BM_XteaDecryptVsScalar)->Unit(benchmark::kMillisecond);

/// Counts the frames that come back.
class CountingProtocol : public Protocol
{
public:
    int received = 0;
    bool failed = false;

protected:
    void onConnect() override {}
    void onRecv(const InputMessagePtr&) override
    {
        ++received;
        // One recv() is asked for per frame. Without renewing it here the count would stop after
        // the first.
        recv();
    }
    void onError(const boost::system::error_code&) override
    {
        // The flag lets the waits in the benchmark end early instead of running to their time
        // limit.
        failed = true;
        disconnect();
    }
};

/// 10,000 frames of 1 KB with checksum and XTEA to a loopback TLS peer that echoes them back.
void BM_ProtocolFramesOverLoopbackTls(benchmark::State& state)
{
    const TlsBenchWorkDir workDir;
    if(!workDir.ok()) {
        state.SkipWithError("no test certificates");
        return;
    }
    nettest::LoopbackServer::Options options;
    options.certFile = workDir.certFile();
    options.keyFile = workDir.keyFile();

    double cpuSeconds = 0;
    for(auto _ : state) {
        state.PauseTiming();
        // The peer returns the bytes unread, still encrypted with XTEA, and the protocol can
        // decode them because the same key serves both directions. An empty chunk ends the loop.
        nettest::LoopbackServer echo(options, [](nettest::Peer& peer) {
            for(std::string chunk = peer.readOnce(); !chunk.empty(); chunk = peer.readOnce())
                peer.write(chunk);
        });
        stdext::shared_object_ptr<CountingProtocol> protocol(new CountingProtocol);
        protocol->generateXteaKey();
        protocol->enableChecksum();
        protocol->enableXteaEncryption();
        protocol->connect("127.0.0.1", echo.port());
        nettest::pumpUntil([&] { return protocol->isConnected() || protocol->failed; });
        if(!protocol->isConnected()) {
            state.SkipWithError("handshake failed");
            break;
        }
        OutputMessagePtr message(new OutputMessage);
        state.ResumeTiming();

        const double cpuStart = threadCpuSeconds();
        protocol->recv();
        for(int i = 0; i < kFrames; ++i) {
            message->addPaddingBytes(kBodySize, static_cast<uint8>(i));
            protocol->send(message);
            // Polling on every 64th frame, from i = 0 on, lets network events run while the
            // sending is still going on.
            if(i % 64 == 0)
                Connection::poll();
        }
        nettest::pumpUntil([&] { return protocol->received == kFrames || protocol->failed; }, 60000);
        cpuSeconds += threadCpuSeconds() - cpuStart;

        state.PauseTiming();
        protocol->disconnect();
        echo.join();
        state.ResumeTiming();
    }
    const double frames = static_cast<double>(state.iterations()) * kFrames;
    // The factor 2 counts both directions, bodies only: three iterations give 3 * 10,000 * 1024 *
    // 2 = 61,440,000 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(frames) * kBodySize * 2);
    // Processor time of 0.15 s over 30,000 frames reports 5 microseconds. With no frames the
    // counter is 0.
    state.counters["main_thread_us_per_frame"] = frames > 0 ? cpuSeconds * 1e6 / frames : 0;
}
BENCHMARK(BM_ProtocolFramesOverLoopbackTls)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

/// Queuing one 16 MB block on a connection whose peer reads nothing: the copy into the output
/// buffer alone, on the main thread.
void BM_ConnectionQueuesALargeBlock(benchmark::State& state)
{
    const std::vector<uint8> block(16 << 20, 'b');
    for(auto _ : state) {
        state.PauseTiming();
        std::atomic<bool> over{false};
        nettest::LoopbackServer idle({}, [&](nettest::Peer&) {
            // The peer keeps the connection open without reading until the flag is set, so the
            // flag must be raised before join() or that call would not return.
            while(!over)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        });
        ConnectionPtr connection(new Connection(false));
        connection->connect("127.0.0.1", idle.port(), nullptr);
        nettest::pumpUntil([&] { return connection->isConnected(); });
        state.ResumeTiming();
        connection->write(block.data(), block.size());
        state.PauseTiming();
        connection->close();
        over = true;
        idle.join();
        // Gives events left over from the close time to run before the clock resumes.
        nettest::pumpFor(10);
        state.ResumeTiming();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(block.size()));
}
BENCHMARK(BM_ConnectionQueuesALargeBlock)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
