#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <vector>

#include <client/arena/arenanet.h>

/// One accepted sample of a track with its time in server milliseconds.
struct ArenaTrackSegment
{
    double timeMs = 0;
    ArenaNet::TrackSample sample;
};

struct ArenaTrack
{
    ArenaNet::TrackSample opening;
    std::vector<ArenaTrackSegment> segments;
    bool finished = false;
    ArenaNet::TrackSample closing;
};

/// The server's timelines: per slot the timed pose records, per key the tracks of moving
/// objects as chains of linear segments. Every inconsistency throws ArenaNet::ProtocolError.
class ArenaTrackStore
{
public:
    static constexpr size_t kPoseLimit = 64;
    static constexpr size_t kPruneThreshold = 600;
    static constexpr size_t kTrackLimit = 2048;
    static constexpr size_t kSegmentLimit = 4096;
    static constexpr double kListTolerance = 1e-6;

    void onOpen(const ArenaNet::TrackOpen& record);
    void onSample(const ArenaNet::TrackSample& sample);
    void onList(const ArenaNet::TrackList& list) const;
    void reset();

    const std::deque<ArenaNet::TrackOpen>& poses(uint32_t slot) const;
    const std::map<uint64_t, ArenaTrack>& tracks() const { return m_tracks; }
    std::map<uint64_t, ArenaTrack>& tracks() { return m_tracks; }

    /// The newest pose record of the slot for this identity whose key is at or before the render
    /// time; null when none applies.
    const ArenaNet::TrackOpen* poseAt(uint32_t slot, uint64_t streamId, uint64_t revision, uint64_t renderTick) const;

private:
    void continueTrack(ArenaTrack& track, const ArenaNet::TrackSample& sample);
    void openTrack(const ArenaNet::TrackSample& sample);
    void pruneFinished(uint64_t startMs);

    std::array<std::deque<ArenaNet::TrackOpen>, 3> m_poses;
    std::map<uint64_t, ArenaTrack> m_tracks;
};
