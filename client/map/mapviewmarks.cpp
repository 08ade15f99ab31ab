/*
 * Turns the ability state into what is seen on a creature: the highlight number handed to
 * drawInformation(), and the effects and countdown boxes at its screen point. Both ways in first
 * look up the creature's identity, and a creature without a matching one gets nothing.
 * Presentations are then matched by caster id and stamp. Countdowns compare server times with the
 * server time stored in the frame, while ended marks age on the client clock.
 */
#include <client/map/mapview.h>

#include <algorithm>
#include <cmath>

#include <client/game/abilitystate.h>
#include <client/objects/creature.h>
#include <client/objects/thingtype.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/fontmanager.h>
#include <framework/graphics/painter.h>

namespace {

// How long a presentation goes on being marked after it has ended.
constexpr double kEndedMarkMillis = 1000;
// Distance between neighbouring boxes, which span 22 pixels, so a small gap remains.
constexpr int kMarkSpacing = 26;
const Color kCyanMark(0, 216, 255);
const Color kOrangeMark(255, 180, 40);

// The two effect styles are drawn as sprites, timer and status as boxed text. A cast has no mark
// of its own here: it sets the highlight and holds back status marks.
enum MarkStyle : uint8 { TimerMark = 0, EffectMark = 1, EffectMark2 = 2, StatusMark = 3, CastMark = 4 };

// The creature's identity when it was taken of this very creature object.
const CreatureIdentity* identityOf(Creature* creature)
{
    const auto& identities = abilityState().identities;
    const auto it = identities.find(creature->getId());
    if(it == identities.end() || it->second.serial != creature->getInstanceSerial())
        return nullptr;
    return &it->second;
}

bool castBy(const AbilityPresentation& presentation, Creature* creature, const CreatureIdentity& identity)
{
    // The id alone is not enough, since the stamp must also be the one the identity holds now.
    return presentation.casterId == creature->getId() && presentation.casterStamp == identity.stamp;
}

} // namespace

// Later tests overwrite earlier ones, so a cast (2) wins over statusEndB (1), which wins over
// statusEndA (3). The two timed values need a valid clock offset and a living creature; the cast
// needs neither.
int MapView::creatureHighlight(const Frame& frame, Creature* creature)
{
    const CreatureIdentity* identity = identityOf(creature);
    if(!identity)
        return 0;
    const AbilityState& state = abilityState();
    int highlight = 0;
    if(state.clockOffsetValid && creature->getHealthPercent() > 0) {
        if(serverDiff(identity->statusEndA, frame.serverNow) > 0)
            highlight = 3;
        if(serverDiff(identity->statusEndB, frame.serverNow) > 0)
            highlight = 1;
    }
    for(const auto& [id, presentation] : state.presentations) {
        if(presentation.style == CastMark && castBy(presentation, creature, *identity))
            highlight = 2;
    }
    return highlight;
}

void MapView::drawAbilityMarks(const Frame& frame, Creature* creature, const Point& point)
{
    const CreatureIdentity* identity = identityOf(creature);
    if(!identity)
        return;
    AbilityState& state = abilityState();
    std::vector<AbilityPresentation> entries;
    for(const auto& [id, presentation] : state.presentations) {
        if(castBy(presentation, creature, *identity))
            entries.push_back(presentation);
    }
    // Outdated entries are dropped here whoever cast them, before the caster is compared. The
    // cleaning therefore happens only while a creature with an identity is being marked.
    for(auto it = state.endedPresentations.begin(); it != state.endedPresentations.end();) {
        if(frame.now - it->second.createdAt >= kEndedMarkMillis) {
            it = state.endedPresentations.erase(it);
            continue;
        }
        if(castBy(it->second.presentation, creature, *identity))
            entries.push_back(it->second.presentation);
        ++it;
    }
    const bool casting =
        std::any_of(entries.begin(), entries.end(), [](const auto& entry) { return entry.style == CastMark; });

    const float sx = frame.scale * frame.kx;
    const float sy = frame.scale * frame.ky;
    // Counts text boxes only, so effects and skipped entries leave no hole in the row.
    int index = 0;
    for(const AbilityPresentation& entry : entries) {
        if(entry.style == EffectMark || entry.style == EffectMark2) {
            // An effect is shown only while its end lies ahead, which cannot be told without a
            // valid clock offset.
            if(!state.clockOffsetValid || serverDiff(entry.endTime, frame.serverNow) <= 0)
                continue;
            ThingType* type = g_things.getThingType(entry.effectId, ThingCategoryEffect).get();
            // An effect without phases has to be skipped before the remainder below divides by
            // their number.
            if(!type || type->isNull() || type->getAnimationPhases() <= 0)
                continue;
            // A start that still lies ahead counts as 0. With 4 phases, 400 ms after auxB gives
            // 400 / 75 = 5, and 5 % 4 = phase 1.
            const int phase = std::max(0, serverDiff(frame.serverNow, entry.auxB)) / 75 % type->getAnimationPhases();
            g_painter->saveAndResetState();
            g_painter->setClipRect(frame.dest);
            g_painter->scale(sx, sy);
            // Takes back the 16 across and 2 up that drawCreatureInformation() put into the point,
            // scaled to screen pixels, so the sprite begins at the creature's own corner.
            g_painter->translate(point.x - 16 * sx, point.y + 2 * sy);
            type->draw(Point(0, 0), 1.0f, 0, 0, 0, 0, phase);
            g_painter->restoreSavedState();
            continue;
        }
        if(entry.style != TimerMark && (entry.style != StatusMark || casting))
            continue;
        const bool ended = state.endedPresentations.count(entry.presentationId) != 0;
        // Shown when there is no running countdown, because the entry has no end time or has
        // already ended.
        std::string text = entry.style == StatusMark ? "0" : "*";
        if(entry.endTime != 0 && !ended) {
            const int left = std::max(0, serverDiff(entry.endTime, frame.serverNow));
            // Rounded up, so 2100 ms reads 3 and the last second reads 1 until it is over. At 0 a
            // timer turns into the star while a status shows 0.
            const int seconds = static_cast<int>(std::ceil(left / 1000.0));
            text = seconds == 0 && entry.style == TimerMark ? "*" : std::to_string(seconds);
        }
        drawTextMark(frame, point, index++, text, entry.style == StatusMark);
    }
}

void MapView::drawTextMark(const Frame& frame, const Point& point, int index, const std::string& text, bool cyan)
{
    const BitmapFontPtr& font = g_fonts.getDefaultFont();
    if(!font)
        return;
    // Offsets here are plain screen pixels and do not grow with the zoom. Slot 1 has its text at x
    // + 22 and its box from x + 14 to x + 36.
    const Point textPoint(point.x + kMarkSpacing * index - 4, point.y - 27);
    g_painter->saveAndResetState();
    g_painter->setClipRect(frame.dest);
    if(cyan) {
        // A black outline keeps the status mark readable on any ground.
        g_painter->setColor(Color::black);
        // Draws the text in black at the eight neighbouring pixels; the coloured text then covers
        // the middle.
        for(int dx = -1; dx <= 1; ++dx) {
            for(int dy = -1; dy <= 1; ++dy) {
                if(dx != 0 || dy != 0)
                    font->drawTextAt(text, textPoint + Point(dx, dy));
            }
        }
    }
    g_painter->setColor(cyan ? kCyanMark : kOrangeMark);
    const int left = point.x + kMarkSpacing * index - 12;
    g_painter->drawBoundingRect(Rect(Point(left, point.y - 28), Point(left + 22, point.y - 11)), 1);
    font->drawTextAt(text, textPoint);
    g_painter->restoreSavedState();
}
