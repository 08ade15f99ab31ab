// Everything inside the arena map view that is neither creature nor floor: pick-ups, the marks
// over the players, missiles with their bounce flashes and impacts. Tracks whose time is over
// leave the store here.
#include <client/arena/arenaclient.h>

#include <algorithm>
#include <cmath>

#include <client/arena/arenadraw.h>
#include <client/arena/arenalayout.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Length of a bounce flash, used both to fade it and to find the segments that still show one.
constexpr double kFlashMs = 200.0;


// Rounds to the nearest integer with halves going down: 2.5 gives 2 and 2.6 gives 3.
float snap(double v)
{
    return static_cast<float>(std::ceil(v - 0.5));
}

// Truncates toward zero, so negative offsets round up: -4.5 gives -4.
int whole(double v)
{
    return static_cast<int>(v);
}

// Map units to the view's frame buffer.
struct ViewTransform
{
    int tileX, tileY, offX, offY;
    float s;

    // Subtracts the view's first tile, scales, then adds the offset inside the frame buffer. With
    // tileX 10, s 2 and offX 5, map x 336 becomes (336 - 320) * 2 + 5 = 37.
    double sx(double px) const { return (px - tileX * 32.0) * s + offX; }
    double sy(double py) const { return (py - tileY * 32.0) * s + offY; }
};

// The missile is drawn before time, the impact effect from time to removeAt if impact is set, and
// the track is erased from removeAt on.
struct TrackEnd
{
    double time = 0;
    double removeAt = 0;
    bool impact = false;
};

// Works out when a track stops. Without a closing sample it is the end announced at opening;
// otherwise the closing event decides.
TrackEnd trackEnd(const ArenaTrack& track, double effectMs)
{
    TrackEnd end;
    if(!track.finished) {
        end.time = end.removeAt = static_cast<double>(track.opening.endMs);
        return end;
    }
    const double closingTime = static_cast<double>(track.closing.timeUs) / 1000.0;
    end.time = closingTime;
    if(track.closing.event == 1 || track.closing.event == 2) {
        end.impact = true;
        // Without a usable effect effectMs is 0, so the track goes as soon as it closes.
        end.removeAt = closingTime + effectMs;
        return end;
    }
    if(track.closing.event == 4 && !track.segments.empty()) {
        const ArenaTrackSegment& newest = track.segments.back();
        const double vx = newest.sample.vx;
        const double vy = newest.sample.vy;
        const double v2 = vx * vx + vy * vy;
        // A segment that stands still cannot reach a point and would divide by zero; the closing
        // time then stays.
        if(v2 != 0) {
            const double along =
                (track.closing.pointX - newest.sample.x) * vx + (track.closing.pointY - newest.sample.y) * vy;
            // Projects the closing point onto the newest segment's path to find when the missile
            // gets there. Starting at 1000 ms with velocity (200, 0) and a point 100 units ahead,
            // along is 20000 and v2 is 40000, so it arrives at 1500 ms.
            const double reached = static_cast<double>(newest.sample.startMs) + 1000.0 * along / v2;
            if(std::isfinite(reached)) {
                // The end may not precede the newest segment's own time, as far as closingTime
                // allows. An arrival later than the closing time is ignored, so this can only
                // bring the end forward.
                const double t4 = std::max(std::min(closingTime, newest.timeMs), reached);
                if(t4 <= closingTime)
                    end.time = t4;
            }
        }
    }
    end.removeAt = end.time;
    return end;
}

// Moves the origin to the snapped point and draws from half a tile up and left, which centres a 32
// unit tile on it. The matrix is popped again so later drawing is unaffected.
void drawThingAt(const ThingTypePtr& type, double sx, double sy, float s, int xPattern, int yPattern, int phase)
{
    g_painter->pushTransformMatrix();
    g_painter->translate(snap(sx), snap(sy));
    g_painter->setColor(Color::white);
    type->draw(Point(whole(-16 * s), whole(-16 * s)), s, 0, xPattern, yPattern, 0, phase, nullptr);
    g_painter->popTransformMatrix();
}

// Draws a bounce as a growing glow, eight rays of dots and a short central spark. The caller
// passes a t less than 200 ms after the segment's time, which keeps u in 0 to 1 and the alpha
// values in range. At 100 ms u and k are both 0.5, giving a glow radius of 19 * s.
void drawFlash(const ArenaTrackSegment& segment, double t, const ViewTransform& view)
{
    const float s = view.s;
    const double fx = view.sx(segment.sample.pointX);
    const double fy = view.sy(segment.sample.pointY);
    const int ix = whole(fx);
    const int iy = whole(fy);
    const double u = (t - segment.timeMs) / kFlashMs;
    const double k = 1.0 - u;
    const int radius = whole((u * 10 + 14) * s);
    arenaDrawTexture("glow-white.png", Rect(ix - radius, iy - radius, 2 * radius, 2 * radius),
                     static_cast<float>(0.55 * k * k), true);
    // Dots are at least one pixel wide however small the scale, and h shifts them so that they
    // centre on their point.
    const int n = std::max(1, static_cast<int>(std::lroundf(s)));
    const int h = -(n / 2);
    for(int j = 0; j < 8; ++j) {
        const double angle = j * kPi / 4 + 0.39;
        // Even rays start with 6 dots and odd ones with 4, losing up to 40 percent with age: at u
        // 0.5 that is 4.8 and 3.2, drawn as 4 and 3.
        const double rayCount = (1 - u * 0.4) * (j % 2 == 0 ? 6 : 4);
        const int count = whole(rayCount);
        for(int m = 0; m < count; ++m) {
            // The dots are one scaled unit apart, and the whole ray travels from 3 to 15 units
            // out.
            const double reach = s * m + (u * 12 + 3) * s;
            const int x = static_cast<int>(std::lround(fx + reach * std::cos(angle))) + h;
            const int y = static_cast<int>(std::lround(fy + reach * std::sin(angle))) + h;
            if(m == 0)
                g_painter->setColor(Color(255, 250, 226, whole(k * 255)));
            else
                g_painter->setColor(Color(240, 196, 110, whole((1 - m / rayCount) * k * 220)));
            // The alpha above divides by the uncut rayCount, so it falls along the ray without
            // going below zero.
            g_painter->drawFilledRect(Rect(x, y, n, n));
        }
    }
    // The spark lasts only the first 70 ms.
    if(u < 0.35) {
        g_painter->setColor(Color(255, 244, 210, whole((1 - u / 0.35) * 255)));
        g_painter->drawFilledRect(Rect(ix - n, iy - n, 2 * n, 2 * n));
    }
    g_painter->setColor(Color::white);
}

} // namespace

// Pick-ups and shield marks are timed by the local clock, tracks by server time. Erasing ended
// tracks happens in this drawing pass, so the early return leaves the track store as it is.
void ArenaClient::drawOverhead(int tileX, int tileY, int offX, int offY, float s)
{
    if(!inMatch || failedUntilLogout)
        return;
    const ViewTransform view{tileX, tileY, offX, offY, s};
    const uint64_t now = elapsedMs();

    // Pick-ups, while the local player is alive.
    const ArenaLatestState local = snapshots.latestFor(localSlot);
    if(local.valid && local.state.alive) {
        for(const ArenaNet::Pickup& pickup : lastMatchState.pickups) {
            if(pickup.kind < 1 || pickup.kind > 7)
                continue;
            const std::string word = arenaKindWord(pickup.kind);
            const double sx = snap(view.sx(pickup.x));
            const double sy = snap(view.sy(pickup.y));
            // An unavailable pick-up with no respawn time matches neither branch and is not drawn.
            if(!pickup.available && pickup.respawnMs != 0) {
                arenaDrawTexture("icon-" + word + ".png",
                                 Rect(whole(sx - 12 * s), whole(sy - 18 * s), whole(24 * s), whole(24 * s)), 0.25f);
                g_painter->setOpacity(0.7f);
                arenaDrawOutlinedTextAt(arenaSecondsText(pickup.respawnMs),
                                        Rect(whole(sx - 30 * s), whole(sy + 6 * s), whole(60 * s), whole(12 * s)),
                                        arenaMuted, arenaFont("verdana-11px-rounded"), s);
                // Restored at once, because the opacity set for the countdown would otherwise
                // carry over to what follows.
                g_painter->setOpacity(1.0f);
            } else if(pickup.available) {
                // The id shifts the phase so that neighbouring pick-ups do not pulse together. One
                // pulse takes about 1.1 seconds, and glow runs between 0.55 and 0.95.
                const double pulse = std::sin((pickup.id * 137.0 + now) * 0.001 * 0.9 * 2 * kPi);
                const float glow = static_cast<float>((pulse + 1) * 0.2 + 0.55);
                const int g = whole(52 * s);
                arenaDrawTexture("glow-" + word + ".png", Rect(whole(sx - g / 2), whole(sy - g / 2), g, g), glow, true);
                arenaDrawTexture("ring.png", Rect(whole(sx - 17 * s), whole(sy - 7 * s), whole(34 * s), whole(14 * s)),
                                 glow * 0.45f, true);
                arenaDrawTexture("shadow.png", Rect(whole(sx - 13 * s), whole(sy + s), whole(26 * s), whole(10 * s)),
                                 0.8f, true);
                // A slower swing of up to 2 units, with its own id offset; a positive bob lifts
                // the icon, while the shadow stays put.
                const int bob = static_cast<int>(
                    std::lroundf(static_cast<float>(2 * std::sin((pickup.id * 211.0 + now) * 0.0042))));
                arenaDrawTexture("icon-" + word + ".png",
                                 Rect(whole(sx - 16 * s), whole(sy - (bob + 26) * s), whole(32 * s), whole(32 * s)),
                                 1.0f);
            }
        }
    }

    // The marks over the players.
    for(const ArenaNet::MatchPlayer& player : lastMatchState.players) {
        // A player in the match state may have no placed actor yet; there is no position for the
        // marks then.
        auto found = actors.find(player.slot);
        if(found == actors.end() || !found->second.placed)
            continue;
        // 256 world units make one map pixel, so a tile of 8192 is 32 pixels.
        const double sx = snap(view.sx(found->second.lastX / 256.0));
        const double sy = snap(view.sy(found->second.lastY / 256.0));
        if(player.effects & 2)
            arenaDrawTexture("overhead-haste.png", arenaIconRect(sx - 18 * s, sy - 36 * s, s), 1.0f);
        const Rect r = arenaIconRect(sx + 16 * s, sy - 37 * s, s);
        if(player.effects & 1)
            arenaDrawTexture("overhead-shield.png", r, 1.0f);
        // The slot indexes the array, so slots from 3 up are treated as not blocking.
        const uint64_t blockUntil = player.slot < 3 ? shieldBlockUntilMs[player.slot] : 0;
        if(now < blockUntil) {
            // Falls to 0 over the last 450 ms while the ring widens from 10 to 24 units; with 225
            // ms left the radius is 17 * s.
            const double f = static_cast<double>(blockUntil - now) / 450.0;
            const int radius = whole((14 * (1 - f) + 10) * s);
            const int cx = whole(sx + 16 * s);
            const int cy = whole(sy - 37 * s);
            arenaDrawTexture("ring.png", Rect(cx - radius, cy - radius, 2 * radius, 2 * radius), static_cast<float>(f),
                             true);
            g_painter->setColor(Color(90, 175, 255, 255));
            g_painter->drawBoundingRect(r, 1);
            g_painter->setColor(Color::white);
            arenaDrawOutlinedTextAt("BLOCKED!",
                                    Rect(whole(sx - 30 * s), whole(sy - 64 * s), whole(80 * s), whole(14 * s)),
                                    Color(140, 200, 255, 255), g_fonts.getDefaultFont(), s);
        }
    }

    // Missiles, bounces and impacts; tracks past their end leave the store.
    const double t = std::min(static_cast<double>(snapshots.lastServerTimeMs()), sampledTime);
    const ThingTypePtr& missile = g_things.getThingType(4, ThingCategoryMissile);
    const ThingTypePtr& effect = g_things.getThingType(6, ThingCategoryEffect);
    const bool hasEffect = effect && !effect->isNull();
    // Each effect phase shows for 75 ms, so 8 phases keep an impact for 600 ms.
    const double effectMs = hasEffect ? effect->getAnimationPhases() * 75.0 : 0.0;
    auto& all = tracks.tracks();
    for(auto it = all.begin(); it != all.end();) {
        const ArenaTrack& track = it->second;
        const TrackEnd end = trackEnd(track, effectMs);
        if(t >= end.removeAt) {
            // The track reference dies with the entry; erase hands back the next iterator, so the
            // loop continues without advancing.
            it = all.erase(it);
            continue;
        }
        if(static_cast<double>(track.opening.startMs) > t) {
            ++it;
            continue;
        }
        const auto& segments = track.segments;
        // Segments are in time order: the flashes are those of the last 200 ms.
        const auto byTime = [](const ArenaTrackSegment& segment, double time) { return segment.timeMs < time; };
        auto flash = std::lower_bound(segments.begin(), segments.end(), t - kFlashMs, byTime);
        // The first segment is the start of the flight and gets no flash. For a later one at 800
        // ms and t 1000, the search finds it but the check in the loop rejects it, as it is
        // exactly 200 ms old.
        if(flash == segments.begin() && flash != segments.end())
            ++flash;
        for(; flash != segments.end() && flash->timeMs <= t; ++flash) {
            if(flash->timeMs + kFlashMs > t)
                drawFlash(*flash, t, view);
        }
        if(t < end.time) {
            // Finds the first segment later than t; the one before it governs the flight now. If
            // none has begun, there is nothing to draw.
            auto inForce =
                std::upper_bound(segments.begin(), segments.end(), t,
                                 [](double time, const ArenaTrackSegment& segment) { return time < segment.timeMs; });
            if(inForce != segments.begin() && missile && !missile->isNull()) {
                const ArenaNet::TrackSample& segment = std::prev(inForce)->sample;
                // The position is extrapolated from the sample's startMs, not from the segment's
                // timeMs used for the search.
                const double f = (t - static_cast<double>(segment.startMs)) / 1000.0;
                const uint8_t variant = segment.kind;
                // The kind selects a cell in rows of three: 5 is column 2, row 1.
                drawThingAt(missile, view.sx(segment.x + segment.vx * f), view.sy(segment.y + segment.vy * f), s,
                            variant % 3, variant / 3, 0);
            }
        } else if(end.impact && hasEffect) {
            // The time since impact picks the phase, 160 ms being phase 2. Removal at end.time +
            // effectMs keeps it below the phase count.
            drawThingAt(effect, view.sx(track.closing.pointX), view.sy(track.closing.pointY), s, 0, 0,
                        whole((t - end.time) / 75.0));
        }
        ++it;
    }
}
