#pragma once

#include <tests/graphics/gl/resourcegltest.h>

#include <map>
#include <string>
#include <vector>

#include <client/game/game.h>
#include <client/objects/creature.h>
#include <client/objects/creatureluafunctions.h>
#include <client/objects/localplayer.h>
#include <client/objects/localplayerluafunctions.h>
#include <client/objects/spritemanager.h>
#include <client/objects/thingluafunctions.h>
#include <client/objects/thingtypemanager.h>
#include <framework/graphics/coordsbuffer.h>
#include <framework/graphics/fontmanager.h>
#include <framework/lua/luainterface.h>
#include <tests/support/dispatcherpump.h>
#include <tests/support/manualclock.h>
#include <tests/objects/gl/generatedappearances.h>
#include <tests/support/recordingpainter.h>
#include <tools/dat/datgenerator.h>
#include <tools/objects/sprgenerator.h>

namespace test {

// Writes down composition modes and the box that drawn text covers as well.
class DrawRecorder : public RecordingPainter
{
public:
    using RecordingPainter::take;

    void setCompositionMode(CompositionMode mode) override
    {
        RecordingPainter::setCompositionMode(mode);
        note("mode " + std::to_string(mode));
    }
    void drawTextureCoords(CoordsBuffer& coords, const TexturePtr& texture) override
    {
        const float* vertices = coords.getVertexData();
        Rect box;
        for(uint32 i = 0; i < coords.getVertexCount(); ++i) {
            const Point p(static_cast<int>(vertices[2 * i]), static_cast<int>(vertices[2 * i + 1]));
            box = i == 0 ? Rect(p, p)
                         : Rect(Point(std::min(box.left(), p.x), std::min(box.top(), p.y)),
                                Point(std::max(box.right(), p.x), std::max(box.bottom(), p.y)));
        }
        note("text " + rectText(box));
    }

    // The recorded lines that start with one of the prefixes, and clears the record.
    std::vector<std::string> take(std::initializer_list<const char*> prefixes)
    {
        std::vector<std::string> lines;
        for(const std::string& line : RecordingPainter::take())
            for(const char* prefix : prefixes)
                if(line.rfind(prefix, 0) == 0) {
                    lines.push_back(line);
                    break;
                }
        return lines;
    }
};

inline std::string colorLine(const Color& color)
{
    return "setColor " + stdext::to_string(color);
}

/// Creatures drawn over generated appearances on a real GL context (textures are real), with
/// the painter's calls recorded or the pixels read back, a manual clock and the name font.
class CreatureDrawTest : public ResourceGlTest
{
protected:
    static constexpr uint16 kPlain = 1;     // one layer, 4 directions, 3 phases, all white
    static constexpr uint16 kTemplate = 2;  // a white base and a template layer of four quadrants
    static constexpr uint16 kMount = 3;     // displaced by (8, 8)
    static constexpr uint16 kLit = 4;       // light of intensity 5, colour 100
    static constexpr uint16 kPatterned = 5; // each of its 24 patterns a dot of its own
    static constexpr uint16 kAnimated = 6;  // always animated: phase 0 a dot at (0, 0), phase 1 at (1, 0)
    static constexpr uint16 kNoPhases = 7;  // always animated, without phases
    static constexpr uint16 kInvisible = 13;

    void SetUp() override
    {
        ResourceGlTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(loadGeneratedAppearances(m_dir, sprites(), datFile()));
        registerLocalPlayerLuaFunctions();
        writeFont();
    }
    void TearDown() override
    {
        advanceAndPump(m_clock, 5000, 100);
        releaseGeneratedAppearances();
        ResourceGlTest::TearDown();
    }

    template<typename T = Creature>
    stdext::shared_object_ptr<T> creature(uint16 look)
    {
        stdext::shared_object_ptr<T> result(new T);
        Outfit outfit;
        outfit.setId(look);
        result->setOutfit(outfit);
        return result;
    }

    // The point of a sprite's pixel: a dot at column x, row y.
    static tools::SprSprite dot(int x, int y)
    {
        tools::SprSprite sprite;
        sprite.runs = {{static_cast<uint16_t>(y * 32 + x), {tools::SprPixel{255, 255, 255}}}};
        return sprite;
    }

    ManualClock m_clock{100000};

private:
    void writeFont()
    {
        // A glyph sheet of one 8 x 10 cell per code from 32; 'a' is opaque white over 5 columns.
        const int width = 128, height = 140;
        std::vector<uint8> pixels(size_t(width) * height * 4, 0);
        const int cellX = ('a' - 32) % 16 * 8, cellY = ('a' - 32) / 16 * 10;
        for(int y = cellY; y < cellY + 10; ++y)
            for(int x = cellX; x < cellX + 5; ++x)
                std::fill_n(&pixels[(size_t(y) * width + x) * 4], 4, uint8(255));
        write("fonts/sheet.png", pngBytes(width, height, pixels));
        write("fonts/names.qzfont", "Font\n  name: verdana-11px-rounded\n  texture: sheet\n  height: 10\n"
                                    "  glyph-size: 8 10\n  spacing: 1 0\n");
        ASSERT_TRUE(g_fonts.importFont("/fonts/names"));
    }

    static std::vector<tools::SprSprite> sprites()
    {
        const tools::SprPixel white{255, 255, 255}, yellow{255, 255, 0}, red{255, 0, 0}, green{0, 255, 0},
            blue{0, 0, 255};
        std::vector<tools::SprSprite> list(2);
        list[0].runs = {{0, std::vector<tools::SprPixel>(1024, white)}};
        // Head top left, body top right, legs bottom left, feet bottom right.
        std::vector<tools::SprPixel> quadrants;
        for(int y = 0; y < 32; ++y)
            for(int x = 0; x < 32; ++x)
                quadrants.push_back(y < 16 ? (x < 16 ? yellow : red) : (x < 16 ? green : blue));
        list[1].runs = {{0, quadrants}};
        // Sprites 3 to 26: the dot of pattern (x, y, z) at column 4 y + x, row z.
        for(int z = 0; z < 2; ++z)
            for(int y = 0; y < 3; ++y)
                for(int x = 0; x < 4; ++x)
                    list.push_back(dot(4 * y + x, z));
        return list;
    }

    static datgen::DatFile datFile()
    {
        datgen::DatFile file;
        file.counts[0] = 100;
        file.counts[1] = kNoPhases;
        file.counts[2] = kInvisible;
        auto directions = [](datgen::FrameGroup& group, int phases) {
            group.patternX = 4;
            group.phases = phases;
            group.sprites.assign(4 * phases, 1);
        };
        directions(file.at(1, kPlain).group(), 3);
        datgen::FrameGroup& outfit = file.at(1, kTemplate).group();
        outfit.layers = 2;
        outfit.patternX = 4;
        outfit.patternY = 3;
        outfit.patternZ = 2;
        for(int i = 0; i < 48; ++i)
            outfit.sprites.push_back(i % 2 == 0 ? 1 : 2);
        directions(file.at(1, kMount).point(24, 8, 8).group(), 1);
        directions(file.at(1, kLit).light(21, 5, 100).group(), 1);
        datgen::FrameGroup& patterned = file.at(1, kPatterned).group();
        patterned.patternX = 4;
        patterned.patternY = 3;
        patterned.patternZ = 2;
        for(int i = 0; i < 24; ++i)
            patterned.sprites.push_back(3 + i);
        constexpr uint8_t kAnimateAlways = 27;
        datgen::FrameGroup& animated = file.at(1, kAnimated).flag(kAnimateAlways).group();
        animated.patternX = 4;
        animated.phases = 2;
        animated.sprites = {3, 3, 3, 3, 4, 4, 4, 4};
        datgen::FrameGroup& noPhases = file.at(1, kNoPhases).flag(kAnimateAlways).group();
        noPhases.phases = 0;
        noPhases.sprites.clear();
        datgen::FrameGroup& effect = file.at(2, kInvisible).group();
        effect.phases = 4;
        effect.sprites.assign(4, 1);
        return file;
    }
};

} // namespace test
