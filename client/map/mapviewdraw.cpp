/*
 * Draws one frame of the map. draw() brings the tile cache up to date, then gathers the camera,
 * source rectangle, scales and clock readings in a Frame that the drawing steps share. Tiles and
 * missiles are painted floor by floor into an off-screen frame buffer, which is then stretched
 * onto the destination, through the map shader when one applies. Presentations, creature
 * information, light and texts follow directly on the screen in that order, so each lies above the
 * ones before. The tile size may differ from 32, so positions pass through frame.scale first and
 * through kx and ky last.
 */
#include <client/map/mapview.h>

#include <algorithm>
#include <cmath>

#include <GL/glew.h>

#include <client/game/abilitystate.h>
#include <client/map/map.h>
#include <client/objects/creature.h>
#include <framework/core/clock.h>
#include <framework/graphics/framebuffer.h>
#include <framework/graphics/graphics.h>
#include <framework/graphics/painter.h>
#include <framework/graphics/shadermanager.h>

namespace {

constexpr int kGroundFlags = Qzc::DrawGround | Qzc::DrawGroundBorders;
constexpr int kNearViewFlags = 255;
constexpr int kFarViewFlags =
    Qzc::DrawGround | Qzc::DrawGroundBorders | Qzc::DrawOnBottom | Qzc::DrawOnTop | Qzc::DrawItems;
// Stands in for the map's own light below floor 7 and while the camera position is invalid.
constexpr Light kUndergroundLight{0, 215};

GLuint s_nearestSampler = 0;
bool s_nearestSamplerBound = false;

} // namespace

void MapView::draw(const Rect& destRect)
{
    if(destRect.width() <= 0 || destRect.height() <= 0)
        return;
    // A stale cache is scanned again from the start; otherwise a scan that stopped part way goes
    // on from where it was.
    if(m_mustUpdateVisibleTilesCache)
        updateVisibleThingsCache(0);
    else if(m_scanProgress > 0)
        updateVisibleThingsCache(m_scanProgress);

    Frame frame;
    frame.camera = getCameraPosition();
    frame.dest = destRect;
    frame.source = calcFramebufferSource(destRect.size());
    frame.tileSize = m_tileSize;
    frame.scale = m_tileSize / 32.0f;
    // Screen pixels per frame buffer pixel: a destination 960 wide over a source 480 wide gives 2.
    frame.kx = static_cast<float>(destRect.width()) / frame.source.width();
    frame.ky = static_cast<float>(destRect.height()) / frame.source.height();
    frame.now = AbilityState::clientNow();
    frame.serverNow = abilityState().serverNow(frame.now);
    frame.smoothFollow = isSmoothFollowing();
    if(frame.smoothFollow)
        frame.subpixel = calcCameraSubpixelOffset(destRect.size(), frame.source);

    const int flags = Qzc::DrawAnimations | (m_viewMode == NearView ? kNearViewFlags : kFarViewFlags);
    drawFramebuffer(frame, flags);
    // The fade is advanced before the body of the call reads m_shader, so a switch that completes
    // in this frame already draws with the new shader.
    drawFramebufferToScreen(frame, updateShaderFade());
    drawPresentations(frame);
    if(!frame.camera.isValid())
        return;

    // Rebuilt with each drawn frame for getCreatureAt. Outside the near view the list stays empty,
    // so no creature can be picked there.
    m_creatureHitBoxes.clear();
    if(m_viewMode == NearView)
        drawCreatureInformation(frame);
    if(m_lightView)
        m_lightView->draw(destRect, frame.source, frame.subpixel);
    if(m_viewMode == NearView && m_drawTexts)
        drawTexts(frame);
}

// Frame buffer pixel of a tile's upper left corner. Each floor above the camera moves the tile one
// step left and up: with an offset of 9, tiles of 32 and the camera at z 7, the tile at the
// camera's x on z 6 starts at (0 + 9 - 1) * 32 = 256.
Point MapView::tileOrigin(const Position& pos, const Position& camera) const
{
    const int floors = camera.z - pos.z;
    return Point((pos.x - camera.x + m_virtualCenterOffset.x - floors) * m_tileSize,
                 (pos.y - camera.y + m_virtualCenterOffset.y - floors) * m_tileSize);
}

void MapView::drawFramebuffer(const Frame& frame, int flags)
{
    m_framebuffer->resize(m_framebufferSize);
    m_framebuffer->bind();
    const bool nearest = frame.smoothFollow && frame.tileSize > 32;
    if(nearest)
        bindNearestSampler(true);
    // A drawing step that throws must not leave the frame buffer and the sampler bound for
    // every later frame of the screen.
    struct Unbind
    {
        // Only a reference to the member, so m_framebuffer must not be replaced while the floors
        // are drawn.
        const FrameBufferPtr& framebuffer;
        bool nearest;
        ~Unbind()
        {
            if(nearest)
                bindNearestSampler(false);
            framebuffer->release();
        }
    } unbind{m_framebuffer, nearest};

    // The light view is reset only together with the clearing, so lights gathered from the tiles
    // start afresh just when the picture does.
    if(m_mustCleanFramebuffer) {
        g_painter->setColor(Color::black);
        g_painter->drawFilledRect(
            Rect(0, 0, m_drawDimension.width() * frame.tileSize, m_drawDimension.height() * frame.tileSize));
        if(m_lightView)
            resetLightView();
    }

    g_painter->setColor(Color::white);
    // Without a light view there is nothing to hand on, so the floors above go unasked.
    const auto lightFor = [&](const TilePtr& tile) -> LightView* {
        if(!m_lightView || g_map.isCovered(tile->getPosition(), m_cachedFirstVisibleFloor))
            return nullptr;
        return m_lightView.get();
    };
    size_t begin = 0;
    // Each run holds the index one past its floor's last tile, and the next run begins there. Runs
    // of {7, 40} and {6, 55} give floor 7 the tiles 0 to 39 and floor 6 the tiles 40 to 54, so the
    // order of the cache must match the runs.
    for(const auto& [floor, end] : m_floorRuns) {
        // While following smoothly, the ground of the whole floor goes down first. Otherwise the
        // ground of a later tile would cover whatever an earlier tile drew across its border. The
        // second pass then leaves the ground flags out.
        if(frame.smoothFollow) {
            for(size_t i = begin; i < end; ++i) {
                const TilePtr& tile = m_cachedVisibleTiles[i];
                tile->draw(tileOrigin(tile->getPosition(), frame.camera), frame.scale,
                           flags & (kGroundFlags | Qzc::DrawAnimations), lightFor(tile));
            }
        }
        const int mainFlags = frame.smoothFollow ? flags & ~kGroundFlags : flags;
        for(size_t i = begin; i < end; ++i) {
            const TilePtr& tile = m_cachedVisibleTiles[i];
            tile->draw(tileOrigin(tile->getPosition(), frame.camera), frame.scale, mainFlags, lightFor(tile));
        }
        // Missiles come after their own floor's tiles and before the next run, whose tiles may
        // therefore cover them.
        if(flags & Qzc::DrawMissiles) {
            for(const ThingPtr& missile : g_map.getFloorMissiles(floor))
                missile->draw(tileOrigin(missile->getPosition(), frame.camera), frame.scale,
                              (flags & Qzc::DrawAnimations) != 0, m_lightView.get());
        }
        begin = end;
    }

    // The optional overhead hook runs while the frame buffer is still bound, so what it paints
    // lands above the floors and is stretched with them.
    if(frame.smoothFollow && s_overheadLayer)
        s_overheadLayer(frame.camera.x, frame.camera.y, m_virtualCenterOffset.x * frame.tileSize,
                        m_virtualCenterOffset.y * frame.tileSize, frame.scale);

    m_mustDrawVisibleTilesCache = false;
}

// Needs an existing light view; the caller checks for it. The global light is raised to the
// ambient minimum but not lowered: a setting of 0.5 gives 127, which lifts an intensity of 100 and
// leaves 200 alone.
void MapView::resetLightView()
{
    m_lightView->reset();
    m_lightView->resize(m_framebuffer->getSize());
    const Position cam = getCameraPosition();
    Light light = cam.isValid() && cam.z <= 7 ? g_map.getLight() : kUndergroundLight;
    const int minimum = static_cast<int>(255 * m_minimumAmbientLight);
    // The cap at 255 keeps a setting above 1 from wrapping in the cast to uint8.
    if(minimum > light.intensity)
        light.intensity = static_cast<uint8>(std::min(minimum, 255));
    m_lightView->setGlobalLight(light);
}

void MapView::setMapShader(const PainterShaderProgramPtr& shader, float fadeIn, float fadeOut)
{
    // Asking again for the shader that is shown, or already waited for, must not restart the
    // running fade.
    if((shader == m_shader && m_shaderSwitchDone) || (shader == m_nextShader && !m_shaderSwitchDone))
        return;
    // With a fade-out the new shader waits in m_nextShader until updateShaderFade() has faded the
    // old one; without one, or with no shader to fade, it takes over at once.
    if(fadeOut > 0 && m_shader) {
        m_nextShader = shader;
        m_shaderSwitchDone = false;
    } else {
        m_shader = shader;
        m_nextShader = nullptr;
        m_shaderSwitchDone = true;
    }
    m_fadeTimer.restart();
    m_fadeInTime = fadeIn;
    m_fadeOutTime = fadeOut;
}

// Opacity falls linearly while the old shader fades out: 0.25 s into a fade of 0.5 s gives 0.5.
// Once it would drop below 0 the waiting shader moves in and the timer restarts for the fade-in.
float MapView::updateShaderFade()
{
    float opacity = 1.0f;
    const auto elapsedSeconds = [this] { return m_fadeTimer.elapsedMillis() / 1000.0f; };
    if(!m_shaderSwitchDone && m_fadeOutTime > 0) {
        opacity = 1.0f - elapsedSeconds() / m_fadeOutTime;
        if(opacity < 0) {
            m_shader = m_nextShader;
            m_nextShader = nullptr;
            m_shaderSwitchDone = true;
            m_fadeTimer.restart();
        }
    }
    if(m_shaderSwitchDone && m_shader && m_fadeInTime > 0)
        opacity = std::min(1.0f, elapsedSeconds() / m_fadeInTime);
    return opacity;
}

void MapView::drawFramebufferToScreen(const Frame& frame, float opacity)
{
    const bool useShader = m_shader && g_graphics.getPainterEngine() == Graphics::PainterEngineOpenGL2 &&
                           g_graphics.shouldUseShaders() && m_viewMode == NearView;
    if(useShader) {
        // The program has to be current before setupShaderUniforms(), because glUniform calls
        // write to the program in use.
        m_shader->bind();
        setupShaderUniforms(frame);
        g_painter->setShaderProgram(m_shader.get());
    }
    g_painter->setColor(Color::white);
    g_painter->setOpacity(opacity);
    // Blending is off so that the map picture replaces what lies beneath it, and must be on again
    // for the sprites and texts that follow.
    glDisable(GL_BLEND);
    if(frame.subpixel.x != 0 || frame.subpixel.y != 0)
        m_framebuffer->drawWithOffset(frame.dest, frame.source, frame.subpixel.x, frame.subpixel.y);
    else
        m_framebuffer->draw(frame.dest, frame.source);
    g_painter->setShaderProgram(nullptr);
    g_painter->setOpacity(1.0f);
    glEnable(GL_BLEND);
}

void MapView::setupShaderUniforms(const Frame& frame)
{
    const Rect& r = frame.source;
    const int w = m_drawDimension.width();
    const int h = m_drawDimension.height();
    const float fbW = static_cast<float>(w * frame.tileSize);
    const float fbH = static_cast<float>(h * frame.tileSize);
    const float cx = (r.left() + r.right()) / 2 + frame.subpixel.x;
    const float cy = (r.top() + r.bottom()) / 2 + frame.subpixel.y;
    const float centerX = cx / fbW;
    // Turned over because OpenGL counts texture rows from the bottom: 160 pixels down a buffer 480
    // high gives about 0.67.
    const float centerY = 1.0f - cy / fbH;
    // Both axes are divided by the height, so a step of one tile has the same length in x and y.
    // With camera x 100, 20 tiles across, tiles of 32 and a height of 480, x is 90 * 32 / 480 = 6.
    const float globalX = static_cast<int>((frame.camera.x - w / 2) * frame.tileSize) / fbH;
    const float globalY = static_cast<int>((h / 2 - frame.camera.y) * frame.tileSize) / fbH;
    // By name: a program that keeps no map locations (the default one) has its transform at the
    // first map index, and a value written there by index would be refused.
    const GLuint program = m_shader->getProgramId();
    // A shader that lacks one of these names gets location -1, which glUniform ignores without an
    // error.
    glUniform2f(glGetUniformLocation(program, "u_MapCenterCoord"), centerX, centerY);
    glUniform2f(glGetUniformLocation(program, "u_MapGlobalCoord"), globalX, globalY);
    glUniform1f(glGetUniformLocation(program, "u_MapZoom"), frame.scale);
}

void MapView::bindNearestSampler(bool on)
{
    // Names of an earlier context mean nothing in this one.
    if(s_nearestSampler && (!glIsSampler || !glIsSampler(s_nearestSampler)))
        s_nearestSampler = 0;
    if(!s_nearestSampler) {
        // Without sampler objects nothing is bound and the flag stays false, so
        // isNearestSamplerBound() keeps telling the truth.
        if(!GLEW_ARB_sampler_objects && !GLEW_VERSION_3_3)
            return;
        glGenSamplers(1, &s_nearestSampler);
        glSamplerParameteri(s_nearestSampler, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glSamplerParameteri(s_nearestSampler, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glSamplerParameteri(s_nearestSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(s_nearestSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    // A sampler bound to unit 0 overrides the filters of whatever texture is used there; binding 0
    // gives the textures their own settings back.
    glBindSampler(0, on ? s_nearestSampler : 0);
    s_nearestSamplerBound = on;
}

bool MapView::isNearestSamplerBound()
{
    return s_nearestSamplerBound;
}

PointF MapView::fbToScreen(const Frame& frame, double fbX, double fbY) const
{
    return PointF(static_cast<float>((fbX - frame.source.left() - frame.subpixel.x) * frame.kx + frame.dest.left()),
                  static_cast<float>((fbY - frame.source.top() - frame.subpixel.y) * frame.ky + frame.dest.top()));
}

// World coordinates count 32 units per tile on the camera's floor. With tiles of 48, camera x 100
// and an offset of 9, world x 3216 gives 4824 - 4368 = 456, which is 9.5 tiles into the buffer.
PointF MapView::worldToScreen(const Frame& frame, double worldX, double worldY) const
{
    const double fbX =
        worldX * frame.scale + static_cast<double>(m_virtualCenterOffset.x - frame.camera.x) * frame.tileSize;
    const double fbY =
        worldY * frame.scale + static_cast<double>(m_virtualCenterOffset.y - frame.camera.y) * frame.tileSize;
    return fbToScreen(frame, fbX, fbY);
}
