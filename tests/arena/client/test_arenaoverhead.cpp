/*
 * Draws the arena's overhead layer into a RecordingPainter and checks which textures, rectangles,
 * colours and calls come out. Most tests fill the match state or the track store by hand, set the
 * time and call drawOverhead() directly; the last one goes through render() to see how a failure
 * is handled. Time has two sources: the shield block follows m_clock, while missile tracks follow
 * sampledTime. drawOverhead() also removes tracks that have ended, so two tests read the store's
 * size after drawing.
 */
#include "arenadrawtest.h"

#include <client/map/mapview.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/texture.h>
#include <tests/support/stdoutcapture.h>

namespace {

class ArenaOverheadTest : public ArenaDrawTest
{
protected:
    void SetUp() override
    {
        ArenaDrawTest::SetUp();
        loadWorld();
        // drawnWith() finds draws by texture, so every name it is asked for in these tests needs a
        // picture of its own here.
        for(const char* name : {"glow-shield.png", "ring.png", "shadow.png", "icon-shield.png", "glow-white.png",
                                "overhead-shield.png", "overhead-haste.png"})
            picture(name, 8, 8, Color::red);
        m_arena = &startArena();
        m_arena->inMatch = true;
    }

    // Returns the recorded draws that used the named picture, in drawing order. The pointers lead
    // into the painter's own records, so use them before clearTextured() or another draw. The
    // texture's address is only compared, never followed.
    std::vector<const RecordingPainter::Textured*> drawnWith(const RecordingPainter& painter, const std::string& name)
    {
        std::vector<const RecordingPainter::Textured*> found;
        const Texture* texture = arenaTexture(name).get();
        for(const RecordingPainter::Textured& drawn : painter.textured()) {
            if(drawn.texture == texture)
                found.push_back(&drawn);
        }
        return found;
    }

    // The id and the point (100, 100) are fixed, so the expected rectangles depend only on the
    // scale and the picture's size.
    static ArenaNet::Pickup pickup(uint8_t kind, bool available, uint32_t respawnMs)
    {
        ArenaNet::Pickup p;
        p.id = 3;
        p.kind = kind;
        p.x = 100;
        p.y = 100;
        p.available = available;
        p.respawnMs = respawnMs;
        return p;
    }

    ArenaClient* m_arena = nullptr;
};

// A missile flying east from (50, 50) at 10 units/s. With closingMs 1000 it has covered 10 units
// and is exactly at its closing point (60, 50); other values only move the closing time. The
// opening's end at 5000 ms matters when a test clears finished.
ArenaTrack impactTrack(double closingMs)
{
    ArenaTrack track;
    track.opening.startMs = 0;
    track.opening.endMs = 5000;
    ArenaTrackSegment first;
    first.timeMs = 0;
    first.sample.x = 50;
    first.sample.y = 50;
    first.sample.vx = 10;
    track.segments = {first};
    track.finished = true;
    track.closing.event = 1;
    // The closing time is kept in microseconds, the opening and the segments in milliseconds: 1000
    // ms becomes 1000000.
    track.closing.timeUs = static_cast<uint64_t>(closingMs * 1000);
    track.closing.pointX = 60;
    track.closing.pointY = 50;
    return track;
}

} // namespace

TEST_F(ArenaOverheadTest, PickUpsShowOnlyWhileTheLocalPlayerLives)
{
    pushLocalSnapshot(*m_arena, true, 100, 100, 1000);
    // The second entry is unavailable with 0 ms to wait, so it does not even get the faint respawn
    // icon.
    m_arena->lastMatchState.pickups = {pickup(1, true, 0), pickup(1, false, 0), pickup(9, true, 0)};
    RecordingPainter painter;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    // One available shield: glow, ring, shadow and its icon; the other two draw nothing.
    EXPECT_EQ(drawnWith(painter, "glow-shield.png").size(), 1u);
    EXPECT_EQ(drawnWith(painter, "ring.png").size(), 1u);
    EXPECT_EQ(drawnWith(painter, "shadow.png").size(), 1u);
    ASSERT_EQ(drawnWith(painter, "icon-shield.png").size(), 1u);
    EXPECT_EQ(drawnWith(painter, "icon-shield.png")[0]->dest.size(), Size(32, 32));
    // 52 pixels centred on the pick-up's point: 74 + 26 = 100 on both axes.
    EXPECT_EQ(drawnWith(painter, "glow-shield.png")[0]->dest, Rect(74, 74, 52, 52));
    // The layer must hand the painter back with plain colour and full opacity, or later drawing
    // would be tinted or faded.
    EXPECT_EQ(painter.getColor(), Color::white);
    EXPECT_EQ(painter.getOpacity(), 1.0f);

    // Respawning: a faint icon and the seconds.
    painter.clearTextured();
    m_arena->lastMatchState.pickups = {pickup(1, false, 1500)};
    m_arena->drawOverhead(0, 0, 0, 0, 2.0f);
    ASSERT_EQ(drawnWith(painter, "icon-shield.png").size(), 1u);
    // At scale 2 the point (100, 100) lands on (200, 200). The icon is 48 pixels wide, centred on
    // x 200 and 12 pixels above the point: 164 + 24 = 188.
    EXPECT_EQ(drawnWith(painter, "icon-shield.png")[0]->dest, Rect(176, 164, 48, 48));
    EXPECT_TRUE(drew("2 s", arenaMuted));

    // A dead local player sees no pick-ups; the marks over the players stay.
    painter.clearTextured();
    pushLocalSnapshot(*m_arena, false, 100, 100, 1000);
    m_arena->lastMatchState.pickups = {pickup(1, true, 0)};
    ArenaNet::MatchPlayer player;
    player.slot = 1;
    // Effects is a bit set: 3 holds both the shield bit 1 and the haste bit 2, so one mark of each
    // is expected.
    player.effects = 3;
    m_arena->lastMatchState.players = {player};
    m_arena->actors[1].placed = true;
    // Actor positions are kept in 256ths of a map unit, so this is the point (100, 100).
    m_arena->actors[1].lastX = 100 * 256;
    m_arena->actors[1].lastY = 100 * 256;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    EXPECT_TRUE(drawnWith(painter, "icon-shield.png").empty());
    EXPECT_EQ(drawnWith(painter, "overhead-haste.png").size(), 1u);
    EXPECT_EQ(drawnWith(painter, "overhead-shield.png").size(), 1u);
}

TEST_F(ArenaOverheadTest, AShieldBlockWidensItsRingWhileFading)
{
    pushLocalSnapshot(*m_arena, true, 100, 100, 1000);
    ArenaNet::MatchPlayer player;
    player.slot = 1;
    m_arena->lastMatchState.players = {player};
    m_arena->actors[1].placed = true;
    m_arena->actors[1].lastX = 100 * 256;
    m_arena->actors[1].lastY = 100 * 256;
    m_clock->setMillis(1000);
    // 225 ms remain of a 450 ms effect, which gives the opacity 0.5 expected below. The ring's
    // centre (116, 63) is 16 right of and 37 above the actor's point.
    m_arena->shieldBlockUntilMs[1] = 1225;
    RecordingPainter painter;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    const auto rings = drawnWith(painter, "ring.png");
    ASSERT_EQ(rings.size(), 1u);
    // Half way: radius 17 around (116, 63).
    EXPECT_EQ(rings[0]->dest, Rect(116 - 17, 63 - 17, 34, 34));
    const std::vector<std::string> calls = painter.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "setOpacity 0.5"), calls.end());
    EXPECT_TRUE(drew("BLOCKED!", Color(140, 200, 255, 255)));
    // Only the presence of an outline is checked, not its place or size.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& call) { return call.rfind("drawBoundingRect ", 0) == 0; }),
              calls.end());
}

TEST_F(ArenaOverheadTest, AnImpactStaysForTheEffectsTimeAndThenLeavesTheStore)
{
    pushLocalSnapshot(*m_arena, true, 100, 100, 5000);
    m_arena->tracks.tracks()[1] = impactTrack(1000);
    RecordingPainter painter;
    // The effect has 4 phases of 75 ms: 300 ms after the end.
    m_arena->sampledTime = 1299;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    EXPECT_EQ(m_arena->tracks.tracks().size(), 1u);
    const std::vector<std::string> calls = painter.take();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "pushTransformMatrix"), calls.end());
    m_arena->sampledTime = 1300;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    EXPECT_TRUE(m_arena->tracks.tracks().empty());
    // An unfinished track leaves at its opening's end.
    ArenaTrack flying = impactTrack(0);
    flying.finished = false;
    m_arena->tracks.tracks()[2] = flying;
    m_arena->sampledTime = 4999;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    EXPECT_EQ(m_arena->tracks.tracks().size(), 1u);
    m_arena->sampledTime = 5000;
    m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
    EXPECT_TRUE(m_arena->tracks.tracks().empty());
}

// For event 4 the end is the newest segment's arrival at the closing point, held between that
// segment's start and the closing time.
TEST_F(ArenaOverheadTest, AMissileClosedByEvent4EndsWhereItsFlightReachesTheClosingPoint)
{
    pushLocalSnapshot(*m_arena, true, 100, 100, 5000);
    struct Case
    {
        const char* name;
        double vx;
        double pointX;
        double endMs;
    };
    // Flying east from x 30 at 10 units/s, then from x 50 after a bounce at 500 ms; closed at 3000 ms.
    const std::vector<Case> cases = {
        {"reached before the closing", 10, 60, 1500},
        {"reached after the closing", 10, 100, 3000},
        {"behind the newest segment", 10, 40, 500},
        {"no velocity", 0, 60, 3000},
    };
    for(const Case& c : cases) {
        ArenaTrack track = impactTrack(3000);
        track.closing.event = 4;
        track.closing.pointX = c.pointX;
        track.segments[0].sample.x = 30;
        ArenaTrackSegment bounce = track.segments[0];
        bounce.timeMs = 500;
        // The sample's own start has to match the segment's time, because positions are reckoned
        // from it.
        bounce.sample.startMs = 500;
        bounce.sample.x = 50;
        bounce.sample.vx = c.vx;
        track.segments.push_back(bounce);
        m_arena->tracks.tracks()[1] = track;
        RecordingPainter painter;
        // sampledTime is set directly, so it may jump back from one case to the next.
        m_arena->sampledTime = c.endMs - 1;
        m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
        EXPECT_EQ(m_arena->tracks.tracks().size(), 1u) << c.name;
        std::vector<std::string> calls = painter.take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "pushTransformMatrix"), 1) << c.name << ": still flying";
        // At its end it leaves at once: no impact effect.
        m_arena->sampledTime = c.endMs;
        m_arena->drawOverhead(0, 0, 0, 0, 1.0f);
        EXPECT_TRUE(m_arena->tracks.tracks().empty()) << c.name;
        calls = painter.take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "pushTransformMatrix"), 0) << c.name;
        m_arena->tracks.tracks().clear();
    }
}

// A larger scale makes each spark dot bigger but leaves their number alone.
TEST_F(ArenaOverheadTest, BounceSparksArePixelsAtScaleOneAndPairsAtTwo)
{
    pushLocalSnapshot(*m_arena, true, 100, 100, 5000);
    for(const auto& [scale, side] : std::vector<std::pair<float, int>>{{1.0f, 1}, {2.0f, 2}}) {
        ArenaTrack track = impactTrack(4000);
        ArenaTrackSegment bounce = track.segments[0];
        bounce.timeMs = 1000;
        bounce.sample.startMs = 1000;
        bounce.sample.pointX = 70;
        bounce.sample.pointY = 50;
        track.segments.push_back(bounce);
        m_arena->tracks.tracks()[1] = track;
        // 100 ms after the bounce: past the core, sparks still out.
        m_arena->sampledTime = 1100;
        RecordingPainter painter;
        m_arena->drawOverhead(0, 0, 0, 0, scale);
        int dots = 0;
        for(const std::string& call : painter.take()) {
            // Other recorded calls are skipped; the prefix with its space is 15 characters long,
            // which is where the coordinates begin.
            if(call.rfind("drawFilledRect ", 0) != 0)
                continue;
            ++dots;
            const std::string text = call.substr(15);
            int x1, y1, x2, y2;
            ASSERT_EQ(std::sscanf(text.c_str(), "%d,%d,%d,%d", &x1, &y1, &x2, &y2), 4);
            // The recorded corners are both inside the rectangle, hence the + 1: a single pixel
            // has x1 equal to x2.
            EXPECT_EQ(x2 - x1 + 1, side) << scale;
            EXPECT_EQ(y2 - y1 + 1, side) << scale;
        }
        // Four rays of 4.8 dots and four of 3.2: 4 + 3 each.
        EXPECT_EQ(dots, 4 * 4 + 4 * 3) << scale;
        EXPECT_EQ(drawnWith(painter, "glow-white.png").size(), 1u);
    }
}

TEST_F(ArenaOverheadTest, AThrowInTheMapViewIsReportedWithItsStage)
{
    pushLocalSnapshot(*m_arena, true, 1000 * 32 + 16, 1000 * 32 + 16, 1000);
    m_clock->advance(500);
    // The exception starts inside the map view's own drawing, so render() has to undo whatever
    // that drawing had bound.
    MapView::setOverheadLayer([](int, int, int, int, float) { throw std::runtime_error("layer"); });
    test::StdoutCapture log;
    m_arena->render();
    EXPECT_EQ(log.count("Arena native rendering failed at stage=native-map-view; credential details omitted."), 1u)
        << log.text();
    EXPECT_TRUE(m_arena->failedUntilLogout);
    // The order counts too: the arena is switched off before the error is shown.
    EXPECT_EQ(arenaui::calls(),
              "setArena false|showError The arena view failed and you were logged out safely. Your character "
              "returns to where the match started. Please log in again.");
    // The frames after the failed one draw to the screen again, with the usual sampler.
    EXPECT_EQ(FrameBuffer::getBoundFbo(), 0u);
    EXPECT_FALSE(MapView::isNearestSamplerBound());
    // The layer is static and outlives this test. Left in place, the throwing one would break
    // later tests that draw the map.
    MapView::setOverheadLayer(&ArenaClient::drawOverheadLayer);
}
