#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include <client/arena/arenanet.h>
#include <client/arena/arenawallgrid.h>

/// One history element: a player's state and the server time of the snapshot that carried it.
struct ArenaSnapshotEntry
{
    ArenaNet::SnapshotPlayer state;
    uint64_t serverTimeMs = 0;
};

/// Where a player is drawn at one render time.
struct ArenaActorSample
{
    ArenaNet::SnapshotPlayer state;
    double x = 0;
    double y = 0;
    uint64_t renderTick = 0;
    double renderTimeMs = 0;
    bool interpolated = false;
    bool blocked = false;
};

struct ArenaLatestState
{
    ArenaNet::SnapshotPlayer state;
    bool valid = false;
};

/// The authoritative player states of the snapshot stream: accepts snapshots, keeps a short
/// history per slot, estimates the jitter and interpolates positions a little behind the
/// server clock. Times are arguments: local milliseconds and the server's own.
class ArenaSnapshotBuffer
{
public:
    static constexpr size_t kHistoryLimit = 16;
    /// Server times may repeat, so the 2000 ms window alone would not bound the arrivals.
    static constexpr size_t kArrivalLimit = 512;
    static constexpr double kMinDelayMs = 30.0;
    static constexpr double kMaxDelayMs = 100.0;

    ArenaSnapshotBuffer() = default;

    void setGrid(const ArenaWallGrid& grid) { m_grid = grid; }
    const ArenaWallGrid& grid() const { return m_grid; }

    void clear();
    void reset(uint32_t slot, uint64_t streamId);
    bool push(const ArenaNet::Snapshot& snapshot, uint64_t arrivalMs);
    ArenaLatestState latestFor(uint32_t slot) const;
    size_t countFor(uint32_t slot) const;
    std::vector<ArenaActorSample> sample(double localMs);
    std::vector<ArenaActorSample> sample(uint64_t localMs) { return sample(static_cast<double>(localMs)); }
    bool takeFirstAccepted();

    double delayMs() const { return m_delayMs; }
    double offsetMs() const { return m_offsetMs; }
    double targetOffsetMs() const { return m_targetOffsetMs; }
    double renderTimeMs() const { return m_renderTimeMs; }
    /// The render time as the whole tick the track store is keyed by.
    uint64_t renderTick() const { return m_renderTick; }
    size_t arrivalCount() const { return m_arrivals.size(); }
    uint64_t lastServerTimeMs() const { return m_lastServerTimeMs; }
    /// The seq of the newest accepted snapshot.
    uint64_t lastSeq() const { return m_lastSeq; }
    bool hasData() const { return m_hasData; }

private:
    struct Arrival
    {
        uint64_t serverTimeMs;
        uint64_t arrivalMs;
    };

    bool acceptable(const ArenaNet::Snapshot& snapshot, uint64_t arrivalMs) const;
    bool storePlayers(const ArenaNet::Snapshot& snapshot);
    void recordArrival(uint64_t serverTimeMs, uint64_t arrivalMs, bool restart);
    void updateDelay(bool restart);
    void steer(double localMs);
    double renderTime(double localMs);
    ArenaActorSample sampleSlot(const std::deque<ArenaSnapshotEntry>& history, double t) const;
    bool segmentClear(double x0, double y0, double x1, double y1) const;

    ArenaWallGrid m_grid;
    std::map<uint32_t, std::deque<ArenaSnapshotEntry>> m_histories;
    std::deque<Arrival> m_arrivals;
    uint32_t m_streamSlot = 0;
    uint64_t m_streamId = 0;
    uint64_t m_lastSeq = 0;
    uint64_t m_lastServerTimeMs = 0;
    uint64_t m_lastArrivalMs = 0;
    uint64_t m_delayReviewAtMs = 0;
    double m_delayMs = kMinDelayMs;
    double m_targetOffsetMs = 0;
    double m_offsetMs = 0;
    double m_lastSampleMs = 0;
    bool m_offsetSteering = false;
    uint64_t m_renderTick = 0;
    double m_renderTimeMs = 0;
    bool m_hasData = false;
    bool m_restartPending = true;
};
