// The pictures of an appearance: phase textures composed from sprites, drawing and export.
#include <client/objects/thingtype.h>

#include <algorithm>

#include <client/map/lightview.h>
#include <client/objects/spritemanager.h>
#include <framework/graphics/image.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/texture.h>

namespace {

constexpr int kTileSize = 32;
// Counted in tiles: 32 tiles of 32 pixels make a side of 1024 pixels at most.
constexpr int kMaxTextureTiles = 32;
// A creature's outfit texture: the base and four colour masks made from layer 1.
constexpr int kCreatureTextureLayers = 5;

// The colour of the outfit part that mask layer 1 to 4 stands for.
const Color& maskColor(int layer)
{
    // Layer 1 takes entry 0 and layer 4 entry 3. Nothing checks the range, so the base layer 0
    // must not be passed.
    static const Color* const colors[] = {&Color::red, &Color::green, &Color::blue, &Color::yellow};
    return *colors[layer - 1];
}

// A side that is a power of two already stays as it is: 3 gives 4, 4 gives 4, and 0 gives 1.
int nextPowerOfTwo(int side)
{
    int power = 1;
    while(power < side)
        power <<= 1;
    return power;
}

// The part of the cell whose pixels are not transparent; the inverted cell when none is.
Rect visibleRect(const ImagePtr& image, const Rect& cell)
{
    // Starting with the sides swapped lets the first opaque pixel set all four through min and
    // max. In a cell from 0 to 31, left starts at 31 and right at 0; a pixel at x = 5 makes both
    // 5.
    Rect visible;
    visible.setCoords(cell.right(), cell.bottom(), cell.left(), cell.top());
    const int width = image->getWidth();
    const uint8* pixels = image->getPixelData();
    for(int y = cell.top(); y <= cell.bottom(); ++y) {
        for(int x = cell.left(); x <= cell.right(); ++x) {
            // Pixels take four bytes each, and the fourth is the alpha.
            if(pixels[(y * width + x) * 4 + 3] == 0)
                continue;
            visible.setLeft(std::min(visible.left(), x));
            visible.setTop(std::min(visible.top(), y));
            visible.setRight(std::max(visible.right(), x));
            visible.setBottom(std::max(visible.bottom(), y));
        }
    }
    return visible;
}

} // namespace

// Sizes are in tiles. The smallest area that holds all frames wins, and among equal areas the one
// nearest to a square. Five frames of 1x1 need 5 tiles: 1x8 is found first, then 2x4 replaces it
// with the same area but a sum of 6 instead of 9. When nothing is large enough the result stays
// 32x32, and composeFrames leaves out the frames that do not fit.
Size ThingType::getBestTextureDimension(int w, int h, int count)
{
    w = nextPowerOfTwo(w);
    h = nextPowerOfTwo(h);
    Size best(kMaxTextureTiles, kMaxTextureTiles);
    if(w > kMaxTextureTiles || h > kMaxTextureTiles)
        return best;
    const int64 needed = static_cast<int64>(count) * w * h;
    for(int tw = w; tw <= kMaxTextureTiles; tw <<= 1) {
        for(int th = h; th <= kMaxTextureTiles; th <<= 1) {
            const int area = tw * th;
            if(area < needed)
                continue;
            const int bestArea = best.width() * best.height();
            if(area < bestArea || (area == bestArea && tw + th < best.width() + best.height()))
                best = Size(tw, th);
        }
    }
    return best;
}

// Builds a phase the first time it is asked for. The result is null for an invalid phase or an
// appearance without frames, so callers must test it. The reference points into m_phaseTextures
// and lasts no longer than that list.
const TexturePtr& ThingType::getTexture(int animationPhase)
{
    static const TexturePtr none;
    if(!isValidPhase(animationPhase))
        return none;
    if(m_phaseTextures.empty())
        createTextureLists();
    if(!m_phaseTextures[animationPhase].texture && hasFrames())
        buildTexture(animationPhase);
    return m_phaseTextures[animationPhase].texture;
}

namespace {

// The texture lists are made with the first texture; until then every phase's list is empty.
template<typename T, typename List>
const std::vector<T>& phaseList(const std::vector<List>& phases, int phase, std::vector<T> List::*list)
{
    static const std::vector<T> none;
    return phase >= 0 && phase < static_cast<int>(phases.size()) ? phases[phase].*list : none;
}

} // namespace

// Asking for the rectangles builds nothing: a phase whose own texture was never requested gives an
// empty list, even if another phase is built already. These are the trimmed, visible parts of the
// frames.
const std::vector<Rect>& ThingType::getTexturesFramesRects(int phase) const
{
    return phaseList(m_phaseTextures, phase, &PhaseTexture::framesRects);
}

// The whole cells, transparent margins included; a frame that got no cell keeps a default
// rectangle.
const std::vector<Rect>& ThingType::getTexturesFramesOriginRects(int phase) const
{
    return phaseList(m_phaseTextures, phase, &PhaseTexture::framesOriginRects);
}

// How far the visible part starts from the top left corner of its cell.
const std::vector<Point>& ThingType::getTexturesFramesOffsets(int phase) const
{
    return phaseList(m_phaseTextures, phase, &PhaseTexture::framesOffsets);
}

void ThingType::createTextureLists()
{
    m_phaseTextures.assign(m_animationPhases, PhaseTexture());
}

// Relies on getTexture having checked the phase and made the lists, since it indexes them
// directly.
void ThingType::buildTexture(int animationPhase)
{
    // An outfit keeps its layers in separate frames, so four x patterns need 5 * 4 = 20 frames.
    // For other appearances the layers are painted over each other in one frame, hence one texture
    // layer but m_layers drawing passes.
    const bool outfit = m_category == ThingCategoryCreature && m_layers > 1;
    const int textureLayers = outfit ? kCreatureTextureLayers : 1;
    const int drawLayers = outfit ? kCreatureTextureLayers : m_layers;
    const int frames = textureLayers * m_numPatternX * m_numPatternY * m_numPatternZ;
    const Size textureSize = getBestTextureDimension(m_size.width(), m_size.height(), frames);

    ImagePtr image;
    bool useCustomImage = animationPhase == 0 && !getCustomImage().empty();
    if(useCustomImage)
        image = Image::load(*m_customImage);
    // A picture that cannot be loaded gives way to the sprites.
    if(!image) {
        // The flag must fall with the failed load, or composeFrames would skip the sprites and
        // leave the new image empty.
        useCustomImage = false;
        image = ImagePtr(new Image(textureSize * kTileSize));
    }

    // The lists get their full length first because composeFrames writes them by frame index and
    // skips frames without a cell.
    PhaseTexture& phase = m_phaseTextures[animationPhase];
    phase.framesRects.assign(frames, Rect());
    phase.framesOriginRects.assign(frames, Rect());
    phase.framesOffsets.assign(frames, Point());
    composeFrames(image, animationPhase, useCustomImage, textureLayers, drawLayers, textureSize);

    const TexturePtr texture(new Texture(image, true, false));
    texture->setSmooth(true);
    // Set last, because getTexture takes a null texture as not yet built: an exception before this
    // point means the next request tries again.
    phase.texture = texture;
}

// The cell grid comes from textureSize even for a custom image, so that picture must follow the
// layout the sprites would have had.
void ThingType::composeFrames(const ImagePtr& image, int animationPhase, bool useCustomImage, int textureLayers,
                              int drawLayers, const Size& textureSize)
{
    const int width = m_size.width();
    const int height = m_size.height();
    const int framesPerRow = textureSize.width() / width;
    // Frames wider than the largest texture have no cell.
    if(framesPerRow == 0)
        return;
    const Rect picture(0, 0, image->getWidth(), image->getHeight());
    PhaseTexture& phase = m_phaseTextures[animationPhase];

    for(int z = 0; z < m_numPatternZ; ++z) {
        for(int y = 0; y < m_numPatternY; ++y) {
            for(int x = 0; x < m_numPatternX; ++x) {
                for(int l = 0; l < drawLayers; ++l) {
                    const bool mask = m_category == ThingCategoryCreature && l > 0;
                    // With one texture layer the remainder is 0 for each pass, which puts all
                    // layers into the same frame, later ones on top.
                    const int frameIndex = getTextureIndex(l % textureLayers, x, y, z);
                    // Frames fill the texture row by row. With 1x1 frames, four to a row, frame 6
                    // lies in column 2 of row 1, at pixel (64, 32).
                    const Point cellTopLeft((frameIndex % framesPerRow) * width * kTileSize,
                                            (frameIndex / framesPerRow) * height * kTileSize);
                    const Rect cell(cellTopLeft, Size(width * kTileSize, height * kTileSize));
                    // Cells past the picture (too many frames, or a smaller custom image) stay empty.
                    if(!picture.contains(cell))
                        continue;

                    if(!useCustomImage) {
                        for(int r = 0; r < height; ++r) {
                            for(int c = 0; c < width; ++c) {
                                // All four mask passes read sprite layer 1 again and differ only
                                // in the colour they pick from it.
                                const int index = getSpriteIndex(c, r, mask ? 1 : l, x, y, z, animationPhase);
                                const ImagePtr sprite = g_sprites.getSpriteImage(getSpriteId(index));
                                if(!sprite)
                                    continue;
                                if(mask)
                                    sprite->overwriteMask(maskColor(l), Color::white, Color::alpha);
                                // Sprites are counted from the bottom right corner: in a 2x2
                                // frame, column 0 and row 0 go to (32, 32), column 1 and row 1 to
                                // (0, 0).
                                image->blit(cellTopLeft +
                                                Point((width - c - 1) * kTileSize, (height - r - 1) * kTileSize),
                                            sprite);
                            }
                        }
                    }

                    // Measured after each pass, so for layers sharing a frame the last measurement
                    // covers them all. A fully transparent 32 pixel cell yields an inverted
                    // rectangle and the offset (31, 31).
                    const Rect visible = visibleRect(image, cell);
                    phase.framesRects[frameIndex] = visible;
                    phase.framesOriginRects[frameIndex] = cell;
                    phase.framesOffsets[frameIndex] = visible.topLeft() - cell.topLeft();
                }
            }
        }
    }
}

void ThingType::draw(const Point& dest, float scaleFactor, int layer, int xPattern, int yPattern, int zPattern,
                     int animationPhase, LightView* lightView)
{
    // Must come before m_phaseTextures is read, as this call may create and fill the lists.
    const TexturePtr& texture = getTexture(animationPhase);
    if(!texture)
        return;
    const int frameIndex = getTextureIndex(layer, xPattern, yPattern, zPattern);
    const PhaseTexture& phase = m_phaseTextures[animationPhase];
    const std::vector<Rect>& originRects = phase.framesOriginRects;
    if(frameIndex < 0 || frameIndex >= static_cast<int>(phase.framesRects.size()) || !originRects[frameIndex].isValid())
        return;

    // Unscaled drawing uses just the visible part, shifted by its offset so the pixels land where
    // the whole cell would put them. At other scales the whole cell is drawn with no offset.
    Rect textureRect = originRects[frameIndex];
    Point offset;
    if(scaleFactor == 1.0f) {
        textureRect = phase.framesRects[frameIndex];
        offset = phase.framesOffsets[frameIndex];
    }

    // The destination is the tile of the bottom right sprite, so larger appearances reach left and
    // up. Two tiles wide with a displacement of 8, no offset and scale 1, a dest.x of 100 gives
    // 100 - 8 - 32 = 60.
    const int left =
        dest.x + static_cast<int>((offset.x - m_displacement.x - static_cast<int>((m_size.width() - 1) * kTileSize)) *
                                  scaleFactor);
    const int top =
        dest.y + static_cast<int>((offset.y - m_displacement.y - static_cast<int>((m_size.height() - 1) * kTileSize)) *
                                  scaleFactor);
    // Rectangle edges are inclusive, hence the 1 taken off: a left of 60 and a width of 64 end at
    // 123.
    const int right = left + static_cast<int>(textureRect.width() * scaleFactor) - 1;
    const int bottom = top + static_cast<int>(textureRect.height() * scaleFactor) - 1;
    Rect screenRect;
    screenRect.setCoords(left, top, right, bottom);

    // Afterwards the painter is set to white, not to the colour it had before. An opaque
    // appearance is drawn in whatever colour the caller has set.
    const bool translucent = m_opacity < 1.0f;
    if(translucent)
        g_painter->setColor(Color(1.0f, 1.0f, 1.0f, m_opacity));
    g_painter->drawTexturedRect(screenRect, texture, textureRect);
    if(translucent)
        g_painter->setColor(Color::white);

    // The light sits at the centre of the rectangle just drawn, which at scale 1 is the visible
    // part and not the cell.
    if(lightView && hasLight()) {
        const Light light = getLight();
        if(light.intensity > 0)
            lightView->addLightSource(Point((left + right) / 2, (top + bottom) / 2), scaleFactor, light);
    }
}

// The longer side left once the top and left margins are taken off; the right and bottom margins
// still count. A 64x64 cell with offset (20, 10) leaves 44x54, so the result is 54. Patterns are
// clamped into range but the layer is not: an index past the lists gives 0.
int ThingType::getExactSize(int layer, int xPattern, int yPattern, int zPattern, int animationPhase)
{
    if(!getTexture(animationPhase))
        return 0;
    xPattern = std::clamp(xPattern, 0, m_numPatternX - 1);
    yPattern = std::clamp(yPattern, 0, m_numPatternY - 1);
    zPattern = std::clamp(zPattern, 0, m_numPatternZ - 1);
    const int frameIndex = getTextureIndex(layer, xPattern, yPattern, zPattern);
    const std::vector<Rect>& originRects = m_phaseTextures[animationPhase].framesOriginRects;
    const std::vector<Point>& offsets = m_phaseTextures[animationPhase].framesOffsets;
    if(frameIndex < 0 || frameIndex >= static_cast<int>(originRects.size()) ||
       frameIndex >= static_cast<int>(offsets.size()))
        return 0;
    const Size size = originRects[frameIndex].size() - Size(offsets[frameIndex].x, offsets[frameIndex].y);
    return std::max(size.width(), size.height());
}

// Works from the sprites directly, not from the built textures, so the sheet has no 1024 pixel
// limit and shows mask layers as stored. Failed preconditions throw before any image is made.
void ThingType::exportImage(const std::string& fileName)
{
    if(m_null)
        stdext::throw_exception("cannot export null thingtype");
    if(m_spritesIndex.empty() || !hasFrames())
        stdext::throw_exception("cannot export thingtype without sprites");

    const int width = m_size.width();
    const int height = m_size.height();
    const ImagePtr image(new Image(Size(m_layers * width * m_numPatternX * kTileSize,
                                        m_animationPhases * height * m_numPatternY * m_numPatternZ * kTileSize)));
    for(int z = 0; z < m_numPatternZ; ++z)
        for(int y = 0; y < m_numPatternY; ++y)
            for(int x = 0; x < m_numPatternX; ++x)
                for(int l = 0; l < m_layers; ++l)
                    for(int p = 0; p < m_animationPhases; ++p)
                        for(int c = 0; c < width; ++c)
                            for(int r = 0; r < height; ++r) {
                                const ImagePtr sprite =
                                    g_sprites.getSpriteImage(getSpriteId(getSpriteIndex(c, r, l, x, y, z, p)));
                                if(!sprite)
                                    continue;
                                // Layers stand side by side, each a block of x patterns; downwards
                                // come z blocks, then phases, then y patterns. For 1x1 frames with
                                // four x patterns, x = 2 in layer 1 is column 2 + 4 * 1 = 6, or
                                // pixel 192.
                                const Point at(
                                    (width * (x + m_numPatternX * l) + width - c - 1) * kTileSize,
                                    (height * (y + m_numPatternY * (p + m_animationPhases * z)) + height - r - 1) *
                                        kTileSize);
                                image->blit(at, sprite);
                            }
    image->savePNG(fileName);
}
