#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <client/arena/arenanet.h>
#include <framework/graphics/alignment.h>
#include <framework/graphics/bitmapfont.h>
#include <framework/graphics/declarations.h>
#include <framework/stdext/color.h>
#include <framework/stdext/rect.h>

// The arena's drawing primitives. Every one that changes the painter colour sets it back to
// white, and every one that changes the opacity sets it back to 1.

extern const Color arenaInk, arenaBackdrop, arenaGold, arenaHighlight, arenaText, arenaMuted, arenaViolet,
    arenaDeepViolet, arenaGreen, arenaRed, arenaOrange, arenaBlue, arenaShadow, arenaAmber;

/// Kinds shared by pick-ups, passives and effect icons.
enum ArenaPowerUpKind : uint8_t {
    ArenaKindShield = 1,
    ArenaKindHp = 2,
    ArenaKindMulti = 3,
    ArenaKindSpeed = 4,
    ArenaKindRicochet = 5,
    ArenaKindSwift = 6,
    ArenaKindMystery = 7,
};

struct ArenaPassive
{
    uint8_t kind = 0;
    int count = 0;
};

/// The word in the kind's file names, "" for an unknown kind.
std::string arenaKindWord(uint8_t kind);
/// The HUD's name of the kind, "" for an unknown kind.
std::string arenaKindName(uint8_t kind);
Color arenaAbilityColor(uint8_t kind);
/// The player's shield, speed, ricochet, swift and multi-shot entries that are not zero;
/// empty for no player or a dead one.
std::vector<ArenaPassive> arenaPassiveList(const ArenaNet::MatchPlayer* player);

/// A picture by name: under "/arena-ui/" unless the name is absolute. Cached with the smooth
/// flag of its first request; a picture that failed is cached as null.
TexturePtr arenaTexture(const std::string& name, bool smooth = false);
BitmapFontPtr arenaFont(const std::string& name);
void arenaPreloadTextures();
/// Drops the cached pictures and fonts, so that an arena made later loads them afresh from the
/// texture and font managers of its time (the arena client's end calls it).
void arenaForgetAssets();

void arenaFillRect(const Rect& rect, const Color& color);
void arenaDrawSpinner(const Point& center, uint64_t nowMs, const Color& color);
void arenaDrawText(const std::string& text, const Rect& rect, Fw::AlignmentFlag align, const Color& color,
                   const BitmapFontPtr& font, bool shadow);
void arenaDrawOutlinedText(const std::string& text, const Rect& rect, Fw::AlignmentFlag align, const Color& color,
                           const BitmapFontPtr& font);
void arenaDrawOutlinedTextAt(const std::string& text, const Rect& rect, const Color& color, const BitmapFontPtr& font,
                             float scale);
/// A nine-slice panel; an inverted source means the whole texture.
void arenaDrawPanel(const Rect& dest, const TexturePtr& texture, int border, const Rect& source, bool fillCentre);
void arenaDrawPanel(const Rect& dest, const std::string& name, int border, bool fillCentre);
void arenaDrawTexture(const std::string& name, const Rect& dest, float opacity, bool smooth = false);
/// Text width in the font; 0 without one.
int arenaTextWidth(const BitmapFontPtr& font, const std::string& text);

/// Sees every text the arena draws, in drawing order (for tests of the drawing).
using ArenaTextObserver = std::function<void(const std::string& text, const Rect& rect, const Color& color)>;
void arenaSetTextObserver(ArenaTextObserver observer);

/// The arena's three-state button: normal, hovered (the mouse over it) and pressed (hovered
/// while the left press belongs to the arena), from three bands of "button-<style>.png".
void arenaDrawButton(const Rect& rect, const std::string& label, const std::string& style, const Color& labelColor);
/// One effect icon with its label; answers the x of the next icon.
int arenaDrawEffectIcons(int x, int y, int size, const ArenaPassive& entry, const ArenaNet::MatchPlayer* player,
                         const BitmapFontPtr& font);
