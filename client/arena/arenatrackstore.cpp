/*
 * Keeps a bounded pose queue per slot and a map of tracks by key, each track running from an
 * opening sample through its segments to a closing one. onOpen() and onSample() fill them,
 * onList() checks listed points against the stored tracks, and poseAt() looks up the pose for a
 * render tick. Input that breaks a rule throws ProtocolError.
 */
#include <client/arena/arenatrackstore.h>

#include <cmath>

namespace {

void require(bool condition)
{
    if(!condition)
        throw ArenaNet::ProtocolError();
}

double sampleTimeMs(const ArenaNet::TrackSample& sample)
{
    return double(sample.timeUs) / 1000.0;
}

} // namespace

void ArenaTrackStore::onOpen(const ArenaNet::TrackOpen& record)
{
    require(record.slot < m_poses.size());
    std::deque<ArenaNet::TrackOpen>& queue = m_poses[record.slot];
    // A queue holds poses of a single stream and revision, so a change of either empties it.
    if(!queue.empty() && (queue.back().streamId != record.streamId || queue.back().revision != record.revision))
        queue.clear();
    if(!queue.empty()) {
        require(record.key >= queue.back().key);
        // A repeat of the newest kind and count is not stored; the entry with the earlier key
        // already covers it.
        if(record.kind == queue.back().kind && record.count == queue.back().count)
            return;
    }
    queue.push_back(record);
    while(queue.size() > kPoseLimit)
        queue.pop_front();
}

void ArenaTrackStore::onSample(const ArenaNet::TrackSample& sample)
{
    auto it = m_tracks.find(sample.key);
    if(it != m_tracks.end()) {
        ArenaTrack& track = it->second;
        // Repeated openings and samples after the closing are dropped before the checks below, so
        // they do not throw.
        if(sample.event == 0 || track.finished)
            return;
        const ArenaNet::TrackSample& opening = track.opening;
        require(sample.streamId == opening.streamId && sample.revision == opening.revision &&
                sample.slot == opening.slot && sample.endMs == opening.endMs);
        if(sample.event == 5) {
            continueTrack(track, sample);
        } else {
            track.closing = sample;
            track.finished = true;
        }
        return;
    }
    if(sample.event == 0)
        openTrack(sample);
}

void ArenaTrackStore::continueTrack(ArenaTrack& track, const ArenaNet::TrackSample& sample)
{
    // Always present, because openTrack() adds the first segment along with the track.
    const ArenaTrackSegment& newest = track.segments.back();
    require(sampleTimeMs(sample) >= newest.timeMs);
    require(track.segments.size() < kSegmentLimit);
    // Widened to 64 bits so that the + 1 cannot wrap a narrower sequence back to 0.
    require(uint64_t(sample.sequence) == uint64_t(newest.sample.sequence) + 1);
    track.segments.push_back({sampleTimeMs(sample), sample});
}

void ArenaTrackStore::pruneFinished(uint64_t startMs)
{
    // "closing + 2000 < start" written so that no server time wraps around.
    for(auto it = m_tracks.begin(); it != m_tracks.end();) {
        // A track that closed at 5000 ms goes once a new one starts after 7000; unfinished tracks
        // stay.
        const bool stale = it->second.finished && sampleTimeMs(it->second.closing) + 2000.0 < double(startMs);
        it = stale ? m_tracks.erase(it) : std::next(it);
    }
}

void ArenaTrackStore::openTrack(const ArenaNet::TrackSample& sample)
{
    if(m_tracks.size() >= kPruneThreshold)
        pruneFinished(sample.startMs);
    // Checked after pruning and before operator[] inserts, so a refused track leaves no empty
    // entry behind.
    require(m_tracks.size() < kTrackLimit);
    ArenaTrack& track = m_tracks[sample.key];
    track.opening = sample;
    track.segments.push_back({sampleTimeMs(sample), sample});
}

void ArenaTrackStore::onList(const ArenaNet::TrackList& list) const
{
    const double t = double(list.timeMs);
    for(const ArenaNet::TrackPoint& point : list.points) {
        auto it = m_tracks.find(point.key);
        require(it != m_tracks.end());
        const ArenaTrack& track = it->second;
        const ArenaNet::TrackSample& first = track.segments.front().sample;
        require(list.timeMs >= first.startMs && list.timeMs <= first.endMs);
        const ArenaTrackSegment* used = &track.segments.front();
        // Segment times do not decrease, so the last match is the segment in force at t; if none
        // has begun, the first one stands.
        for(const ArenaTrackSegment& segment : track.segments)
            if(segment.timeMs <= t)
                used = &segment;
        const ArenaNet::TrackSample& s = used->sample;
        // Seconds since the sample's startMs, not since the segment's time. With x 100, vx 50,
        // startMs 1000 and t 1500, f is 0.5 and the expected x is 125.
        const double f = (t - double(s.startMs)) / 1000.0;
        const double distance = std::hypot(s.x + s.vx * f - point.x, s.y + s.vy * f - point.y);
        require(distance <= kListTolerance);
    }
}

void ArenaTrackStore::reset()
{
    for(auto& queue : m_poses)
        queue.clear();
    m_tracks.clear();
}

const std::deque<ArenaNet::TrackOpen>& ArenaTrackStore::poses(uint32_t slot) const
{
    // Static, so the reference returned for an out-of-range slot stays valid.
    static const std::deque<ArenaNet::TrackOpen> none;
    return slot < m_poses.size() ? m_poses[slot] : none;
}

const ArenaNet::TrackOpen* ArenaTrackStore::poseAt(uint32_t slot, uint64_t streamId, uint64_t revision,
                                                   uint64_t renderTick) const
{
    const std::deque<ArenaNet::TrackOpen>& queue = poses(slot);
    // Keys do not decrease along the queue, so the first match from the back is the latest pose
    // not after the tick: keys 10, 20, 30 and tick 25 give 20. The pointer refers into the queue
    // and is lost when that entry is trimmed or cleared.
    for(auto it = queue.rbegin(); it != queue.rend(); ++it)
        if(it->streamId == streamId && it->revision == revision && it->key <= renderTick)
            return &*it;
    return nullptr;
}
