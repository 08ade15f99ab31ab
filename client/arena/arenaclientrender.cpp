// The arena's frame: during a match it draws the whole picture in fixed stages (actor poses,
// map view, HUD), the interface over it and the countdown; outside one only its overlay.
#include <client/arena/arenaclient.h>

#include <algorithm>
#include <cmath>

#include <client/arena/arenaclientmapview.h>
#include <client/arena/arenadraw.h>
#include <client/arena/arenalayout.h>
#include <client/objects/creature.h>
#include <framework/core/logger.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>
#include <framework/platform/platformwindow.h>
#include <framework/ui/uimanager.h>

namespace {

// Both corners belong to the rectangle, so its width is x2 - x1 + 1: from 8 to 65 is 58 pixels,
// and corners(0, 0, -1, -1) is empty.
Rect corners(int x1, int y1, int x2, int y2)
{
    return Rect(Point(x1, y1), Point(x2, y2));
}

// The compact HUD's effect strip: the width of one effect.
int stripEffectWidth(const ArenaPassive& effect, const ArenaNet::MatchPlayer* player, const BitmapFontPtr& font)
{
    std::string label;
    if(effect.kind == ArenaKindSpeed)
        label = "20 s";
    else if(effect.kind == ArenaKindMulti || effect.kind == ArenaKindRicochet || effect.kind == ArenaKindSwift)
        label = arenaCountText(static_cast<uint32_t>(effect.count));
    if(label.empty())
        return 36;
    return 38 + (font ? arenaTextWidth(font, label) : 0);
}

} // namespace

void ArenaClient::render()
{
    if(!inMatch) {
        if(failedUntilLogout)
            return;
        try {
            drawOverlay();
        } catch(...) {
            g_logger.error("Arena native rendering failed at stage=" + renderStage + "; credential details omitted.");
            fail();
        }
        return;
    }
    try {
        renderMatch();
    } catch(...) {
        // Building the message can itself throw, so it has its own try block and fail() runs
        // either way.
        try {
            g_logger.error("Arena native rendering failed at stage=" + renderStage + "; credential details omitted.");
        } catch(...) {}
        fail();
    }
}

// Order matters here: samples are taken, the local one is replaced by the prediction, and only
// then are actors posed, while the layout is recomputed before the drawing steps that read it
// through arenaLayout().
void ArenaClient::renderMatch()
{
    const uint64_t now = elapsedMs();
    const double renderMs = elapsedMsExact();
    std::vector<ArenaActorSample> samples = snapshots.sample(renderMs);
    // Cleared each frame, so that a frame without prediction leaves no old pose behind.
    predictedPose.reset();
    predictLocalPose(samples, renderMs);

    renderStage = "native-actor-poses";
    updateActorPoses(samples, now);
    if(!samples.empty())
        sampledTime = samples.front().renderTimeMs;
    updateHealthBars();

    ArenaLayout& layout = arenaLayout();
    layout = arenaComputeLayout(window().getSize());
    drawBackground();

    renderStage = "native-map-view";
    drawMapView();
    arenaDrawPanel(layout.view.expanded(10), arenaTexture("panel.png"), 12, corners(0, 0, -1, -1), false);

    renderStage = "native-hud";
    if(layout.sidePanels)
        drawHudPanel(now);
    else
        drawCompactHud();
    // The interface is painted over map and HUD, and the countdown and overlay after it, so they
    // end up on top.
    g_ui.render(Fw::BothPanes);
    drawCountdown(now);
    drawOverlay();
}

// Overwrites the living local player's sampled position with the predictor's, in place, so
// updateActorPoses sees the predicted one. The sampled position stands when prediction is off, no
// fight is active, the predictor is frozen or its grid has no cells.
void ArenaClient::predictLocalPose(std::vector<ArenaActorSample>& samples, double renderMs)
{
    if(!predictor.enabled() || !predictor.fightActive() || predictor.frozen() || !predictor.grid().hasCells())
        return;
    for(ArenaActorSample& sample : samples) {
        if(sample.state.slot != localSlot || sample.state.alive != 1)
            continue;
        // The loop has no break, so the last entry with the same stream and revision wins; entries
        // from another stream or revision don't count.
        const std::deque<ArenaNet::TrackOpen>& poses = tracks.poses(localSlot);
        const ArenaNet::TrackOpen* hint = nullptr;
        for(const ArenaNet::TrackOpen& pose : poses) {
            if(pose.streamId == sample.state.streamId && pose.revision == sample.state.revision)
                hint = &pose;
        }
        // Kinds 0 to 3 serve as a facing, and only until the predictor has moved since its seed;
        // after that this hint no longer overrides its facing.
        if(hint && hint->kind <= 3 && !predictor.movedSinceSeed())
            predictor.setFacing(hint->kind);
        const ArenaPredictedPose pose = predictor.advanceTo(renderMs);
        predictedPose = pose;
        sample.x = pose.x;
        sample.y = pose.y;
        sample.interpolated = false;
        sample.blocked = false;
    }
}

void ArenaClient::updateHealthBars()
{
    for(const ArenaNet::MatchPlayer& player : lastMatchState.players) {
        auto actor = actors.find(player.slot);
        if(actor == actors.end() || !actor->second.creature)
            continue;
        long percent = 100;
        // The cap counts as at least 2, which rules out division by zero: 3 of 4 gives 75, while 1
        // of 1 gives 50. A dead player skips this and stays at 100.
        if(player.alive)
            percent = std::lround(player.hp * 100.0 / std::max<uint32_t>(player.hpCap, 2));
        percent = std::clamp<long>(percent, 0, 100);
        const CreaturePtr& creature = actor->second.creature;
        if(percent == 0 || percent != creature->getHealthPercent())
            creature->setHealthPercent(static_cast<uint8_t>(percent));
    }
}

void ArenaClient::drawBackground()
{
    const Size size = window().getSize();
    const Rect whole(0, 0, size.width(), size.height());
    arenaFillRect(whole, arenaBackdrop);
    const TexturePtr backdrop = arenaTexture("backdrop.png");
    if(backdrop && backdrop->getWidth() > 0) {
        g_painter->setColor(Color::white);
        g_painter->drawTexturedRect(whole, backdrop, Rect(0, 0, 64, 64));
    }
    arenaDrawTexture("vignette.png", whole, 1.0f, true);
    const Rect& view = arenaLayout().view;
    const int w = view.width();
    const int h = view.height();
    // The glow is a third larger than the view and starts a sixth outside it, which centres it: a
    // 600 wide view gets 800, beginning 100 further left.
    arenaDrawTexture("glow-double.png", Rect(view.left() - w / 6, view.top() - h / 6, w * 4 / 3, h * 4 / 3), 0.1f);
}

void ArenaClient::drawMapView()
{
    const ArenaLayout& layout = arenaLayout();
    arenaDrawView(mapView, layout.view, layout.pixelScale, !layout.integralScale);
}

void ArenaClient::drawCompactHud()
{
    const Rect& view = arenaLayout().view;
    const int half = view.width() / 2;
    // Card width, which the effect strip shares: half a view of 240 gives 224, and from 277 up it
    // stays 260. The step is seamless, since 276 - 16 is also 260.
    const int stripX = half < 277 ? half - 16 : 260;
    drawPlayerCard(corners(view.left() + 8, view.top() + 8, view.left() + stripX + 7, view.top() + 65), localSlot, true,
                   true);
    drawPlayerCard(corners(view.right() - stripX - 8, view.top() + 8, view.right() - 9, view.top() + 65),
                   opponentSlot(), false, true);

    const ArenaNet::MatchPlayer* player = matchPlayer(localSlot);
    const std::vector<ArenaPassive> effects = arenaPassiveList(player);
    if(effects.empty())
        return;
    const BitmapFontPtr font = arenaFont("verdana-11px-rounded");
    int w = 12;
    for(const ArenaPassive& effect : effects)
        w += stripEffectWidth(effect, player, font);
    // Rounds up: effects 300 wide in a 224 strip need (300 + 223) / 224 = 2 rows, each 36 high.
    const int rows = (w + stripX - 1) / stripX;
    arenaDrawPanel(corners(view.left() + 8, view.top() + 68, view.left() + 7 + std::min(w, stripX),
                           view.top() + 71 + 36 * std::max(rows, 1)),
                   arenaTexture("panel-compact.png"), 8, corners(0, 0, -1, -1), true);
    int x = view.left() + 14;
    int y = view.top() + 72;
    for(const ArenaPassive& effect : effects) {
        if(x + stripEffectWidth(effect, player, font) > view.left() + 8 + stripX) {
            x = view.left() + 14;
            y += 36;
        }
        x = arenaDrawEffectIcons(x, y, 30, effect, player, font);
    }
}

// In phase 1 phaseUntilMs ends the countdown; in any other phase it ends the fight title, and
// nothing is drawn once it has passed.
void ArenaClient::drawCountdown(uint64_t now)
{
    std::string picture;
    double t = 0;
    float opacity = 1.0f;
    if(phase == 1) {
        const uint64_t remaining = phaseUntilMs > now ? phaseUntilMs - now : 0;
        // Rounds up, so 2001 to 3000 ms left show 3 and 2000 shows 2; the clamp keeps 1 on screen
        // at zero and 3 for longer waits.
        const uint64_t n = std::clamp<uint64_t>((remaining + 999) / 1000, 1, 3);
        picture = "count-" + std::to_string(n) + ".png";
        // t is the age of the current number: with 2300 ms left it is 1000 - 300 = 700, and at
        // exactly 2000 a new number starts at 0.
        const uint64_t inSecond = remaining % 1000;
        t = inSecond != 0 ? 1000.0 - static_cast<double>(inSecond) : 0.0;
    } else {
        // Must come before the opacity below, whose unsigned subtraction would wrap once now
        // passes phaseUntilMs.
        if(now >= phaseUntilMs)
            return;
        picture = "title-fight.png";
        t = static_cast<double>(now) - static_cast<double>(phaseUntilMs) + 800.0;
        // Fades over the last 300 ms: 150 left gives 0.5.
        opacity = std::min(1.0f, static_cast<float>(phaseUntilMs - now) / 300.0f);
    }
    const TexturePtr texture = arenaTexture(picture, true);
    if(!texture || texture->getWidth() <= 0 || texture->getHeight() <= 0)
        return;
    // The picture is 30 percent larger at t = 0 and shrinks to its own size by 180 ms; at 90 ms
    // the factor is 1.15.
    const double grow = 1.0 + 0.3 * std::max(0.0, 1.0 - t / 180.0);
    const int w = static_cast<int>(texture->getWidth() * grow);
    const int h = static_cast<int>(texture->getHeight() * grow);
    const Rect& view = arenaLayout().view;
    const int x = view.left() + (view.width() - w) / 2;
    const int y = view.top() + (24 * view.height()) / 100 - h / 2;
    arenaDrawTexture(picture, Rect(x, y, w, h), opacity, true);
}

// Uses the four slots in two ways: while the player is alive they show the passive effects,
// otherwise the ability icons with number, rank and "Ready". The bar must supply slot1 to slot4
// with the named children.
void ArenaClient::updateAbilityBar(const ArenaNet::MatchPlayer* player)
{
    if(!abilityBar)
        return;
    // Indexed by effect kind, as is kKindNames, so both tables must keep the same order and eight
    // entries.
    static const char* const kKindPictures[] = {"",
                                                "/images/game/states/magic_shield",
                                                "/images/rune-original-art/cinderheart",
                                                "/arena-ui/icon-multi",
                                                "/images/game/states/haste",
                                                "/arena-ui/icon-ricochet",
                                                "/arena-ui/icon-swift",
                                                "/arena-ui/icon-mystery"};
    static const char* const kKindNames[] = {"",         "Shield",    "+1 HP",  "Multi Shot", "Speed Boost",
                                             "Ricochet", "Swift ZAZ", "Mystery"};
    static const char* const kLocalOneIcons[] = {"bolt", "root", "chain", "overcharge"};
    static const char* const kOtherIcons[] = {"brand_bolt", "brand_blast", "brand_conflagration", "brand_pyroclasm"};

    const bool live = player && player->alive;
    const std::vector<ArenaPassive> effects = arenaPassiveList(player);
    for(int n = 1; n <= 4; ++n) {
        const UIWidgetPtr slot = abilityBar->getChildById("slot" + std::to_string(n));
        const UIWidgetPtr button = slot->getChildById("button");
        // Kind 0 marks an empty slot; the size test guards the index, and effects after the fourth
        // aren't shown.
        const uint8_t kind = live && n <= static_cast<int>(effects.size()) ? effects[n - 1].kind : 0;
        const uint8_t shown = kind <= 7 ? kind : 0;

        const UIWidgetPtr icon = button->getChildById("icon");
        const bool iconVisible = !live || kind != 0;
        icon->setVisible(iconVisible);
        if(iconVisible) {
            icon->setImageSource(live ? kKindPictures[shown]
                                      : std::string("/arena-hud/icons/") +
                                            (localSlot == 1 ? kLocalOneIcons[n - 1] : kOtherIcons[n - 1]));
            const int side = !live ? 48 : kind == ArenaKindShield ? 24 : 32;
            icon->setRect(Rect(icon->getRect().topLeft(), Size(side, side)));
            icon->setMarginTop(live ? 9 : 1);
            icon->updateParentLayout();
        }
        button->setEnabled(!live);
        button->setOpacity(1.0f);
        button->getChildById("sweep")->setVisible(false);
        button->getChildById("number")->setText(live ? "" : std::to_string(n));
        const UIWidgetPtr state = button->getChildById("state");
        state->setText(live ? kKindNames[shown] : "Ready");
        state->setColor(Color(230, 230, 230, 255));
        slot->getChildById("rank")->setVisible(!live);
        slot->getChildById("upgrade")->setVisible(!live);
        slot->getChildById("rank")->setText(std::string("Rank ") + (localSlot == 1 ? "1" : "5"));
    }
}

// Turns a point in the view's render size into the same fraction of the view on screen: with a
// render width of 608, a view 912 wide starting at 100 puts 304 at 556. Needs the layout computed
// first, and points outside the view aren't clamped.
PointF ArenaClient::mapToScreen(const PointF& mapPoint) const
{
    const ArenaLayout& layout = arenaLayout();
    const Size& size = layout.renderSize;
    const PointF q = arenaViewMapToScreen(mapView, mapPoint, Rect(0, 0, size.width(), size.height()));
    return PointF(layout.view.left() + layout.view.width() * q.x / size.width(),
                  layout.view.top() + layout.view.height() * q.y / size.height());
}
