/*
 * Turns a stream of server snapshots into drawable player positions slightly behind the server
 * clock. push() validates a snapshot, files its players by slot, records its arrival and
 * re-estimates the delay and clock offset. sample() steers the offset towards its target, derives
 * one render time from it and places each player at that time. reset() has to name a non-zero slot
 * before a push can be accepted, and a rejected push leaves the state untouched.
 */
#include <client/arena/arenasnapshotbuffer.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double kTwoToThe64 = 18446744073709551616.0;

// States may share a history only while this holds, so interpolation does not cross a change of
// stream, revision, alive or z.
bool sameStretch(const ArenaNet::SnapshotPlayer& a, const ArenaNet::SnapshotPlayer& b)
{
    return a.streamId == b.streamId && a.revision == b.revision && a.alive == b.alive && a.z == b.z;
}

double tileCentre(uint32_t v)
{
    // Integer division drops the position within the tile, so every v in one tile gives the same
    // centre.
    return double((v / kArenaTileUnits) * kArenaTileUnits + kArenaTileUnits / 2);
}

} // namespace

void ArenaSnapshotBuffer::clear()
{
    // The assignment below replaces every member, so the grid is carried across it by hand.
    const ArenaWallGrid grid = m_grid;
    *this = ArenaSnapshotBuffer();
    m_grid = grid;
}

void ArenaSnapshotBuffer::reset(uint32_t slot, uint64_t streamId)
{
    // Has to come first, since clear() would wipe the slot and stream id set below.
    clear();
    m_streamSlot = slot;
    m_streamId = streamId;
}

bool ArenaSnapshotBuffer::acceptable(const ArenaNet::Snapshot& snapshot, uint64_t arrivalMs) const
{
    if(m_streamSlot == 0 || snapshot.players.size() > 2 || snapshot.seq == 0)
        return false;
    // Only seq must strictly rise; server and arrival times may repeat.
    if(m_hasData &&
       !(snapshot.seq > m_lastSeq && snapshot.serverTimeMs >= m_lastServerTimeMs && arrivalMs >= m_lastArrivalMs))
        return false;
    uint32_t seen = 0;
    for(const ArenaNet::SnapshotPlayer& p : snapshot.players) {
        if((p.slot != 1 && p.slot != 2) || p.streamId == 0 || p.revision == 0 || p.alive > 1 || p.z > 15)
            return false;
        // One bit per slot: slot 1 sets binary 10, so a second entry for slot 1 finds its bit
        // taken.
        if(seen & (1u << p.slot))
            return false;
        seen |= 1u << p.slot;
        if(p.slot == m_streamSlot && p.streamId != m_streamId)
            return false;
        auto it = m_histories.find(p.slot);
        if(it != m_histories.end() && !it->second.empty()) {
            const ArenaNet::SnapshotPlayer& newest = it->second.back().state;
            // Revisions may not go back within one stream; another streamId may bring a lower one.
            if(newest.streamId == p.streamId && newest.revision > p.revision)
                return false;
        }
    }
    return true;
}

bool ArenaSnapshotBuffer::storePlayers(const ArenaNet::Snapshot& snapshot)
{
    // A slot the snapshot leaves out loses its history, so a returning player starts afresh
    // instead of sliding across the gap.
    for(auto it = m_histories.begin(); it != m_histories.end();) {
        const bool mentioned = std::any_of(snapshot.players.begin(), snapshot.players.end(),
                                           [&](const ArenaNet::SnapshotPlayer& p) { return p.slot == it->first; });
        if(mentioned) {
            ++it;
            continue;
        }
        if(it->first == m_streamSlot)
            m_restartPending = true;
        it = m_histories.erase(it);
    }

    // The clock estimate restarts on the first snapshot and when the stream slot's history begins
    // anew; a fresh history in the other slot leaves it alone.
    bool restart = !m_hasData;
    for(const ArenaNet::SnapshotPlayer& p : snapshot.players) {
        std::deque<ArenaSnapshotEntry>& history = m_histories[p.slot];
        if(history.empty() || !sameStretch(history.back().state, p)) {
            history.clear();
            if(p.slot == m_streamSlot) {
                m_restartPending = true;
                restart = true;
            }
        }
        // A repeated server time overwrites the last entry, which keeps the times in a history
        // strictly increasing.
        if(!history.empty() && history.back().serverTimeMs == snapshot.serverTimeMs)
            history.back() = {p, snapshot.serverTimeMs};
        else
            history.push_back({p, snapshot.serverTimeMs});
        while(history.size() > kHistoryLimit)
            history.pop_front();
    }
    return restart;
}

void ArenaSnapshotBuffer::recordArrival(uint64_t serverTimeMs, uint64_t arrivalMs, bool restart)
{
    if(restart)
        m_arrivals.clear();
    m_arrivals.push_back({serverTimeMs, arrivalMs});
    // Compared as "oldest + 2000 < newest" without adding to a value that may sit near the top.
    while(m_arrivals.size() >= 2 && m_arrivals.front().serverTimeMs < serverTimeMs &&
          serverTimeMs - m_arrivals.front().serverTimeMs > 2000)
        m_arrivals.pop_front();
    while(m_arrivals.size() > kArrivalLimit)
        m_arrivals.pop_front();
}

bool ArenaSnapshotBuffer::push(const ArenaNet::Snapshot& snapshot, uint64_t arrivalMs)
{
    if(!acceptable(snapshot, arrivalMs))
        return false;
    // The order counts: storePlayers() reads m_hasData to recognise the first snapshot, and
    // updateDelay() needs the new arrival already in m_arrivals.
    const bool restart = storePlayers(snapshot);
    recordArrival(snapshot.serverTimeMs, arrivalMs, restart);
    updateDelay(restart);
    m_hasData = true;
    m_lastArrivalMs = arrivalMs;
    m_lastSeq = snapshot.seq;
    m_lastServerTimeMs = snapshot.serverTimeMs;
    return true;
}

void ArenaSnapshotBuffer::updateDelay(bool restart)
{
    // The largest server-minus-arrival difference marks the quickest delivery in the window.
    // Server times 1000 and 1050 arriving at 5000 and 5070 give -4000 and -4020, so best is -4000.
    double best = -std::numeric_limits<double>::infinity();
    for(const Arrival& a : m_arrivals)
        best = std::max(best, double(a.serverTimeMs) - double(a.arrivalMs));

    double needed = kMinDelayMs;
    if(m_arrivals.size() >= 2) {
        double jitter = 0;
        for(size_t i = 1; i < m_arrivals.size(); ++i) {
            const Arrival& older = m_arrivals[i - 1];
            const Arrival& newer = m_arrivals[i];
            const double spacing = double(newer.serverTimeMs) - double(older.serverTimeMs);
            // The gap between two snapshots plus how late the newer one came against best. With
            // the numbers above: 50 + (-4000) - (-4020) = 70, so needed becomes 72.
            jitter = std::max(jitter, spacing + best - (double(newer.serverTimeMs) - double(newer.arrivalMs)));
        }
        if(jitter + 2 > kMinDelayMs)
            needed = std::min(jitter + 2, kMaxDelayMs);
    }
    const uint64_t newest = m_arrivals.empty() ? 0 : m_arrivals.back().serverTimeMs;
    // Saturates at the top of the range instead of wrapping to a small time.
    const uint64_t reviewAt =
        newest > std::numeric_limits<uint64_t>::max() - 8000 ? std::numeric_limits<uint64_t>::max() : newest + 8000;

    // A restart jumps straight to the new offset; with steering off, the next steer() only notes
    // the local time.
    if(restart) {
        m_offsetSteering = false;
        m_delayReviewAtMs = reviewAt;
        m_offsetMs = m_targetOffsetMs = best - needed;
        m_delayMs = needed;
        return;
    }
    const double current = m_delayMs;
    // The delay rises at once but falls only when more than 4 ms too large and the review time has
    // come. At a delay of 72, a need of 60 waits, while a need of 70 keeps 72 and pushes the
    // review back.
    if(needed > current || (needed < current - 4 && newest >= m_delayReviewAtMs)) {
        m_delayMs = needed;
        m_targetOffsetMs = best - needed;
        m_delayReviewAtMs = reviewAt;
    } else if(needed >= current - 4) {
        m_targetOffsetMs = best - current;
        m_delayReviewAtMs = reviewAt;
    } else {
        // The review time stays as it is, so the wait for a lower delay keeps running.
        m_targetOffsetMs = best - current;
    }
}

void ArenaSnapshotBuffer::steer(double localMs)
{
    if(m_offsetSteering && localMs > m_lastSampleMs) {
        const double dt = localMs - m_lastSampleMs;
        const double diff = m_targetOffsetMs - m_offsetMs;
        // The offset falls by at most 0.2 and rises by at most 0.05 per local millisecond, so
        // drawn time bends rather than jumps. Over 16 ms that is 3.2 down or 0.8 up, and diff
        // bounds the step so it cannot overshoot.
        m_offsetMs += diff < 0 ? std::max(-0.2 * dt, diff) : std::min(0.05 * dt, diff);
    }
    if(!m_offsetSteering || localMs > m_lastSampleMs)
        m_lastSampleMs = localMs;
    m_offsetSteering = true;
}

double ArenaSnapshotBuffer::renderTime(double localMs)
{
    steer(localMs);
    const double lastServer = double(m_lastServerTimeMs);
    double t = std::max(m_offsetMs + localMs, 0.0);
    if(t > lastServer) {
        // Past the newest snapshot, the offset drops until the time rests on it, but not below
        // best - kMaxDelayMs, and the outer min keeps it from rising. With best -4000, offset
        // -4030, local time 5100 and last server time 1050, 1070 is too far, so the offset becomes
        // -4050.
        m_offsetMs = std::min(std::max(m_targetOffsetMs + m_delayMs - kMaxDelayMs, lastServer - localMs), m_offsetMs);
        t = std::max(localMs + m_offsetMs, 0.0);
    }
    // Drawn time neither runs backwards nor passes the newest snapshot.
    t = std::min(std::max(m_renderTimeMs, t), lastServer);
    m_renderTimeMs = t;
    // A server time within 1024 of the top of its range is 2^64 as a double, which no uint64_t holds.
    m_renderTick = t >= kTwoToThe64 ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(t);
    return t;
}

bool ArenaSnapshotBuffer::segmentClear(double x0, double y0, double x1, double y1) const
{
    return m_grid.cells ? arenaSegmentClear(x0, y0, x1, y1, m_grid) : arenaLineClear(x0, y0, x1, y1);
}

// The history must not be empty; sample() skips those that are. The returned state is the newest
// one even when x and y come from older entries.
ArenaActorSample ArenaSnapshotBuffer::sampleSlot(const std::deque<ArenaSnapshotEntry>& history, double t) const
{
    const ArenaSnapshotEntry& newest = history.back();
    const ArenaSnapshotEntry& oldest = history.front();
    ArenaActorSample out;
    out.state = newest.state;
    auto place = [&](const ArenaSnapshotEntry& e) {
        out.x = e.state.x;
        out.y = e.state.y;
    };
    // A player who is not alive is put on the tile centre of the newest state, whatever t is.
    if(!newest.state.alive) {
        out.x = tileCentre(newest.state.x);
        out.y = tileCentre(newest.state.y);
    } else if(double(oldest.serverTimeMs) >= t) {
        place(oldest);
    } else if(double(newest.serverTimeMs) <= t || history.size() == 1) {
        place(newest);
    } else {
        size_t i = 1;
        // Needs no bounds check: the branch above has ruled out a newest time at or before t.
        while(double(history[i].serverTimeMs) < t)
            ++i;
        const ArenaSnapshotEntry& a = history[i - 1];
        const ArenaSnapshotEntry& b = history[i];
        if(double(b.serverTimeMs) == t) {
            place(b);
        } else if(segmentClear(a.state.x, a.state.y, b.state.x, b.state.y)) {
            // From x 200 at 1000 to x 300 at 1050, t = 1020 gives f = 0.4 and x = 240.
            const double f = (t - double(a.serverTimeMs)) / (double(b.serverTimeMs) - double(a.serverTimeMs));
            out.x = a.state.x + (double(b.state.x) - a.state.x) * f;
            out.y = a.state.y + (double(b.state.y) - a.state.y) * f;
            out.interpolated = true;
        } else {
            // With the straight line obstructed, the player waits at the earlier position until t
            // reaches b.
            place(a);
            out.blocked = true;
        }
    }
    return out;
}

std::vector<ArenaActorSample> ArenaSnapshotBuffer::sample(double localMs)
{
    std::vector<ArenaActorSample> result;
    if(!m_hasData)
        return result;
    // Called once per sample because it moves the offset and render time; all slots then share the
    // same t.
    const double t = renderTime(localMs);
    result.reserve(m_histories.size());
    for(const auto& [slot, history] : m_histories) {
        if(history.empty())
            continue;
        ArenaActorSample s = sampleSlot(history, t);
        s.renderTick = m_renderTick;
        s.renderTimeMs = m_renderTimeMs;
        result.push_back(s);
    }
    return result;
}

ArenaLatestState ArenaSnapshotBuffer::latestFor(uint32_t slot) const
{
    auto it = m_histories.find(slot);
    if(it == m_histories.end() || it->second.empty())
        return {};
    return {it->second.back().state, true};
}

size_t ArenaSnapshotBuffer::countFor(uint32_t slot) const
{
    auto it = m_histories.find(slot);
    return it == m_histories.end() ? 0 : it->second.size();
}

bool ArenaSnapshotBuffer::takeFirstAccepted()
{
    // Reading the flag also lowers it, so a restart is reported once.
    const bool pending = m_restartPending;
    m_restartPending = false;
    return pending;
}
